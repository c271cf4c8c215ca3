// Bitmaps as images: monochrome and 32-bit colour bitmaps, made from bits, like a DC, or from an image.
#include "win/Bitmap.h"

#include "win/detail/Bitmap_p.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/GdiObject_p.h"

namespace tlv::win::detail {

namespace {

// Makes bitmap handles over QImage pixels in two forms: 1-bit images with a black and white colour
// table, and RGB32 for colour. The creation functions check their input, build an image and pass
// it to Register, which hands a BitmapObject to the object registry. ImageFromBitmap goes the
// other way and returns a deep copy, so drawing on the result leaves the bitmap unchanged.
HBITMAP Register(QImage image)
{
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->image = std::move(image);
    return static_cast<HBITMAP>(RegisterObject(std::move(bitmap)));
}

QImage FromBits(int width, int height, int bitCount, int stride, const BYTE* bits)
{
    if (bitCount == 1) {
        QImage image = MakeMonoImage(width, height);
        // Without bits the image stays as MakeMonoImage filled it, all black.
        if (bits) {
            for (int y = 0; y < height; ++y) {
                const BYTE* row = bits + ptrdiff_t(y) * stride;
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
                // right by 5.
                for (int x = 0; x < width; ++x)
                    SetMonoBit(image, x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
            }
        }
        return image;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (bits) {
        // 3 or 4 bytes a pixel, in the order blue, green, red; the fourth byte of a 32-bit pixel
        // is not read.
        const int bytes = bitCount / 8;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = bits + ptrdiff_t(y) * stride;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const BYTE* px = row + x * bytes;
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return image;
}

} // namespace

QImage MakeMonoImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    // Index 0 is black and 1 is white. The fill is needed because a new QImage holds uninitialised
    // pixels.
    image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    image.fill(0);
    return image;
}

HBITMAP CreateBitmapFromImage(const QImage& source)
{
    if (source.isNull())
        return nullptr;
    if (source.depth() == 1) {
        QImage image = MakeMonoImage(source.width(), source.height());
        if (image.isNull())
            return nullptr;
        // A 1-bit source may have other colours in its table, so each pixel is judged by the
        // colour it shows, not by its index.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                SetMonoBit(image, x, y, IsLightColour(source.pixel(x, y)));
        return Register(std::move(image));
    }
    return Register(source.convertToFormat(QImage::Format_RGB32));
}

QImage ImageFromBitmap(HBITMAP hbm)
{
    // An unknown handle gives a null image.
    auto* bitmap = LookupAs<BitmapObject>(hbm);
    return bitmap ? bitmap->image.copy() : QImage();
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || cx < 0 || cy < 0)
        return nullptr;
    // A zero size gives the 1x1 monochrome bitmap, as a DC cannot hold an empty one.
    if (cx == 0 || cy == 0)
        return Register(MakeMonoImage(1, 1));
    if (dc->IsMono()) {
        QImage mono = MakeMonoImage(cx, cy);
        return mono.isNull() ? nullptr : Register(std::move(mono));
    }
    QImage image(cx, cy, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(Qt::black);
    return Register(std::move(image));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1)
        return nullptr;
    if (nBitCount != 1 && nBitCount != 24 && nBitCount != 32)
        return nullptr;
    // Rows are padded to 16 bits: 10 pixels at 1 bit take 2 bytes, 3 pixels at 24 bits take 10
    // rather than 9.
    const int stride = ((nWidth * int(nBitCount) + 15) / 16) * 2;
    QImage image = FromBits(nWidth, nHeight, int(nBitCount), stride, static_cast<const BYTE*>(lpBits));
    return image.isNull() ? nullptr : Register(std::move(image));
}

HBITMAP CreateBitmapIndirect(const BITMAP* pbm)
{
    if (!pbm || pbm->bmWidth <= 0 || pbm->bmHeight <= 0 || pbm->bmPlanes != 1)
        return nullptr;
    const int bitCount = pbm->bmBitsPixel;
    if (bitCount != 1 && bitCount != 24 && bitCount != 32)
        return nullptr;
    // The caller states its own row length here, so it need only cover the pixels, rounded up to
    // whole bytes: 3 pixels at 24 bits need 9. Without bits the length is not used and not
    // checked.
    const int minStride = (pbm->bmWidth * bitCount + 7) / 8;
    if (pbm->bmBits && pbm->bmWidthBytes < minStride)
        return nullptr;
    QImage image = FromBits(
        pbm->bmWidth, pbm->bmHeight, bitCount, pbm->bmWidthBytes, static_cast<const BYTE*>(pbm->bmBits));
    return image.isNull() ? nullptr : Register(std::move(image));
}
