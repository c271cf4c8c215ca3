// One cursor over every window of the application, whatever each window asks for: what a mode
// of the whole program shows (the help mode's pointer).
#pragma once

#include "win/Types.h"

namespace tlv::win {

// Shows hCursor over every window (the menus too) until called with NULL, which gives each window
// its own cursor back. Returns the override before, NULL when there was none.
HCURSOR SetOverrideCursor(HCURSOR hCursor);
HCURSOR GetOverrideCursor();

} // namespace tlv::win
