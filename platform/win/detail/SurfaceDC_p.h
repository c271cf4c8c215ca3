// Device contexts over a window's backing image, for BeginPaint and GetDC: device pixels are the
// image's logical pixels (its pixels divided by its device pixel ratio) with the origin at its
// top-left corner.
#pragma once

#include "win/Types.h"

class QImage;
class QRegion;

namespace tlv::win::detail {

// A DC drawing on *surface, clipped to clip (device pixels; an empty region clips everything away),
// belonging to hwnd (may be NULL). Its resolution (dots per metre) gives the DC's pixels per inch. The
// surface must outlive the DC; the caller destroys the DC with DestroySurfaceDC, which also deselects and
// releases everything selected into it.
HDC CreateSurfaceDC(QImage* surface, const QRegion& clip, HWND hwnd);
void DestroySurfaceDC(HDC hdc);

// The screen DC (GetDC(NULL)): for measuring text and asking device capabilities, which describe the
// primary screen. Drawing on it shows nowhere. Destroyed with DestroySurfaceDC.
HDC CreateScreenDC();

} // namespace tlv::win::detail
