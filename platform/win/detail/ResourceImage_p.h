// Decoding of bitmap and cursor resources (the forms of win/ResourceFormat.h) into images.
#pragma once

#include "win/Types.h"

#include <QImage>
#include <QPoint>
#include <cstddef>

namespace tlv::win::detail {

// The pixels of a bitmap resource: a 1-bit resource in the layer's monochrome format (index 0 black,
// index 1 white), a 32-bit one as QImage::Format_RGB32. A null image when the bytes are malformed.
QImage DecodeBitmapResource(const BYTE* data, std::size_t size);

// The pixels (QImage::Format_ARGB32) and hot spot of a cursor resource; false when malformed.
bool DecodeCursorResource(const BYTE* data, std::size_t size, QImage& image, QPoint& hotSpot);

// A new cursor from cursor resource lpCursorName of module hInstance; NULL when missing or malformed.
HCURSOR LoadResourceCursor(HINSTANCE hInstance, LPCSTR lpCursorName);

} // namespace tlv::win::detail
