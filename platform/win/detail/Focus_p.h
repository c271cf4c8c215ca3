// Focus, activation and capture bookkeeping the window widget and destruction call into. Private.
#pragma once

#include "win/detail/Window_p.h"

namespace tlv::win::detail {

// The toolkit moved its focus into w's widget (a click on a built-in control, window activation).
void OnToolkitFocusIn(Window& w);
// The toolkit activated or deactivated a top-level window.
void OnToolkitActivation(Window& w, bool active);
// After a window of the toolkit's own (a dialog) held the toolkit's focus: activates h's top-level
// window and gives h the focus of the layer and of the toolkit again, with the messages of a focus
// change only when the layer's focus had moved meanwhile.
void RestoreFocus(HWND h);
// Before a window is destroyed: focus leaves it (WM_KILLFOCUS), capture and activation are cleared.
void ForgetFocusState(Window& w);

} // namespace tlv::win::detail
