// Device contexts over any paint device drawn through a painter the caller owns, such as a printer
// page: the device's pixels and resolution are the DC's device units. Raster operations that need
// to read pixels are unavailable there; plain copies, fills, text and shapes work.
#pragma once

#include "win/Types.h"

class QPaintDevice;
class QPainter;

namespace tlv::win::detail {

// A DC drawing on device through painter, which must be active and outlive the DC. The DC leaves the
// painter's own state as it found it after each drawing call.
HDC CreatePainterDC(QPaintDevice* device, QPainter* painter);
void DestroyPainterDC(HDC hdc);

} // namespace tlv::win::detail
