// The backing surface of layer windows and the paint cycle the window widget runs. Private.
#pragma once

#include "win/detail/Window_p.h"

class QPaintEvent;

namespace tlv::win::detail {

// Resizes the surface to the client size, keeping old pixels; invalidates what is new, or all of
// it when the class redraws on resizing (CS_HREDRAW/CS_VREDRAW).
void ResizeSurface(Window& w, QSize clientSize);
// The widget's paint event: WM_ERASEBKGND/WM_PAINT for the pending update region, then the
// surface and the layer-drawn frame on the widget.
void PaintWindow(Window& w, QWidget& widget, QPaintEvent& e);
// Drops paint state that names a destroyed window (the window update lock).
void ForgetPaintState(HWND hwnd);

} // namespace tlv::win::detail

namespace tlv::win::detail {

// WM_ERASEBKGND's default: fills the DC's clip area with the class background; false without one.
bool EraseWithClassBrush(Window& w, HDC hdc);

} // namespace tlv::win::detail
