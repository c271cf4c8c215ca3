// The toolkit scroll bars of WS_VSCROLL/WS_HSCROLL windows, laid out at the window's edges. Private.
#pragma once

#include "win/detail/Window_p.h"

namespace tlv::win::detail {

// Width of a vertical bar (and height of a horizontal one) in pixels.
int ScrollBarExtent();
// Creates, shows or hides the bars the style and state ask for and places them inside inner
// (the widget rectangle within the frame). Returns the client rectangle that is left.
QRect LayoutScrollBars(Window& w, QRect inner);

} // namespace tlv::win::detail
