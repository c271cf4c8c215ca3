// Bitmap and cursor resources: checks their headers and sizes, turns their pixels into images, and hands
// those to the bitmap and cursor objects of the layer.
#include "win/ResourceImage.h"

#include "win/Resource.h"
#include "win/detail/Bitmap_p.h"
#include "win/detail/Cursor_p.h"
#include "win/ResourceFormat.h"
#include "win/detail/ResourceImage_p.h"

namespace {

namespace fmt = tlv::win::resfmt;

// Builds the value byte by byte, lowest byte first, so p needs no alignment and the host's byte
// order does not matter: bytes 01 02 00 00 give 0x0201, which is 513.
DWORD Dword(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// Larger images than this are refused as malformed rather than allocated.
constexpr DWORD kMaxSide = 4096;

// On success data points into the resource itself, not at a copy, so callers must neither write to
// it nor free it.
bool Resource(HINSTANCE hInstance, LPCSTR name, LPCSTR type, const BYTE*& data, std::size_t& size)
{
    // FindResource accepts NULL as the program's own module, so without this test a NULL instance
    // would find the program's resources.
    if (!hInstance)
        return false;
    HRSRC res = FindResource(hInstance, name, type);
    if (!res)
        return false;
    data = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, res)));
    size = SizeofResource(hInstance, res);
    return data != nullptr;
}

} // namespace

namespace tlv::win::detail {

QImage DecodeBitmapResource(const BYTE* data, std::size_t size)
{
    if (!data || size < fmt::kBitmapHeaderSize)
        return {};
    const DWORD width = Dword(data), height = Dword(data + 4);
    const unsigned bits = data[8] | data[9] << 8;
    // The side limit also bounds the arithmetic below: at most 4096 * 4096 * 4 bytes of pixels,
    // which fits 32 bits, and both sides convert to int without loss.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || (bits != 1 && bits != 32))
        return {};
    const std::size_t rowBytes = bits == 1 ? (width + 7) / 8 : std::size_t(width) * 4;
    // The size must match exactly, which keeps the unchecked reads in the loops below inside the
    // data. A 10 x 3 one-bit image has 2-byte rows and needs 12 + 2 * 3 = 18 bytes.
    if (size != fmt::kBitmapHeaderSize + rowBytes * height)
        return {};
    const BYTE* pixels = data + fmt::kBitmapHeaderSize;
    if (bits == 1) {
        QImage image = MakeMonoImage(int(width), int(height));
        // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the row, shifted
        // right by 7 - 2 = 5.
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = 0; x < width; ++x)
                SetMonoBit(image, int(x), int(y), (pixels[y * rowBytes + x / 8] >> (7 - x % 8)) & 1);
        return image;
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (DWORD y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        // Format_RGB32 expects 0xFF in the top byte, so whatever the resource holds there is
        // masked off and replaced.
        for (DWORD x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (Dword(pixels + y * rowBytes + 4 * x) & 0x00FFFFFFu);
    }
    return image;
}

// Writes image and hotSpot only after every check has passed; on false both keep their earlier
// values.
bool DecodeCursorResource(const BYTE* data, std::size_t size, QImage& image, QPoint& hotSpot)
{
    if (!data || size < fmt::kCursorHeaderSize)
        return false;
    const DWORD width = Dword(data), height = Dword(data + 4), hotX = Dword(data + 8),
                hotY = Dword(data + 12);
    // The hot spot must lie on a pixel of the image. A 32 x 32 cursor needs exactly 16 + 32 * 32 *
    // 4 = 4112 bytes.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || hotX >= width || hotY >= height
        || size != fmt::kCursorHeaderSize + std::size_t(width) * height * 4)
        return false;
    image = QImage(int(width), int(height), QImage::Format_ARGB32);
    const BYTE* pixels = data + fmt::kCursorHeaderSize;
    for (DWORD y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        // Alpha is kept here, unlike in bitmaps; Format_ARGB32 takes colours not multiplied by it.
        for (DWORD x = 0; x < width; ++x)
            row[x] = Dword(pixels + (std::size_t(y) * width + x) * 4);
    }
    hotSpot = QPoint(int(hotX), int(hotY));
    return true;
}

HCURSOR LoadResourceCursor(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    const BYTE* data = nullptr;
    std::size_t size = 0;
    QImage image;
    QPoint hotSpot;
    if (!Resource(hInstance, lpCursorName, RT_CURSOR, data, size)
        || !DecodeCursorResource(data, size, image, hotSpot))
        return nullptr;
    return CreateCursorFromImage(image, hotSpot);
}

} // namespace tlv::win::detail

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    const BYTE* data = nullptr;
    std::size_t size = 0;
    if (!Resource(hInstance, lpBitmapName, RT_BITMAP, data, size))
        return nullptr;
    QImage image = tlv::win::detail::DecodeBitmapResource(data, size);
    // A null image is how the decoder reports malformed data, so it must not reach the bitmap
    // object.
    return image.isNull() ? nullptr : tlv::win::detail::CreateBitmapFromImage(image);
}
