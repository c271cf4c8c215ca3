// Timer bookkeeping that window destruction calls into. Private.
#pragma once

#include "win/Types.h"

namespace tlv::win::detail {

// Stops every timer of a window being destroyed.
void KillWindowTimers(HWND hwnd);

} // namespace tlv::win::detail
