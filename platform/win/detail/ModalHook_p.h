// The modal loops' side of the test hook: each loop calls this once its window is shown. Private.
#pragma once

#include "win/WindowTypes.h"

namespace tlv::win::detail {

// Runs the installed modal hook for hwnd from a zero timer, that is from inside the modal loop
// that is about to wait for input; nothing when no hook is installed or the window is gone by then.
void ScheduleModalHook(HWND hwnd);

} // namespace tlv::win::detail
