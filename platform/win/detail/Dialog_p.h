// The dialog manager's side of the window calls: where the focus goes when a control is disabled.
// Private.
#pragma once

#include "win/WindowTypes.h"

namespace tlv::win::detail {

// hwnd, which has the focus, is being disabled: when it is a control of a dialog, the focus moves
// to the next tab stop of the dialog and the result is true; false leaves the focus to the caller.
bool MoveFocusFromDisabledControl(HWND hwnd);

} // namespace tlv::win::detail
