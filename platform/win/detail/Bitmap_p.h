// Bitmaps for the layer's own use: making an HBITMAP from an image (resource bitmaps), reading one back
// as an image, and the monochrome image format every mono bitmap uses (index 0 black, index 1 white).
#pragma once

#include "win/Types.h"

#include <QImage>

namespace tlv::win::detail {

// A new bitmap holding a copy of image: a 1-bit image stays monochrome (its colours matched to black
// and white), anything else becomes a 32-bit colour bitmap with alpha dropped. NULL for a null image.
HBITMAP CreateBitmapFromImage(const QImage& image);

// A copy of the bitmap's pixels; a null image for a bad handle.
QImage ImageFromBitmap(HBITMAP hbm);

// A white-on-black 1-bit image in the layer's monochrome format, all bits 0 (black).
QImage MakeMonoImage(int width, int height);

inline bool MonoBit(const QImage& image, int x, int y)
{
    return (image.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

inline void SetMonoBit(QImage& image, int x, int y, bool on)
{
    uchar* byte = image.scanLine(y) + (x >> 3);
    const uchar bit = uchar(0x80 >> (x & 7));
    *byte = on ? uchar(*byte | bit) : uchar(*byte & ~bit);
}

// A colour is white on a monochrome target when it is nearer white than black.
inline bool IsLightColour(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c) >= 3 * 128;
}

} // namespace tlv::win::detail
