// Single pixels: read and written directly on image targets, painted on other devices.
#include "win/Pixel.h"

#include "win/DcAttributes.h"
#include "win/detail/Color_p.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/Pixels_p.h"

using namespace tlv::win::detail;

// Handles one pixel of a DC: the logical point becomes a device point, is tested against the
// effective clip, and then the image behind the DC is accessed directly. Without an image, writing
// falls back to a one-pixel fill through a painter, while reading has no fallback and returns
// CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    const POINT d = dc->ToDevice(POINT { x, y });
    if (!dc->EffectiveClip().contains(QPoint(d.x, d.y)))
        return CLR_INVALID;
    if (QImage* image = dc->Image()) {
        // Every image pixel of the device pixel, on a surface with several per unit.
        const QRect block = ToImagePixels(QRect(d.x, d.y, 1, 1), dc->PixelRatio()) & image->rect();
        PixelView view(*image);
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                view.Set(x, y, ToRgb(color) & 0x00FFFFFFu);
        // Read back instead of echoing color, since the image may store a different one than was
        // asked for.
        return FromRgb(view.Get(block.left(), block.top()));
    }
    DeviceContext::PaintScope painter(*dc);
    if (!painter.IsActive())
        return CLR_INVALID;
    painter->fillRect(QRect(d.x, d.y, 1, 1), ToQColor(color));
    return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !dc->Image())
        return CLR_INVALID;
    const POINT d = dc->ToDevice(POINT { x, y });
    if (!dc->EffectiveClip().contains(QPoint(d.x, d.y)))
        return CLR_INVALID;
    // At a ratio of 2, several image pixels make up the device pixel; one of them answers for all.
    const double ratio = dc->PixelRatio();
    return FromRgb(PixelView(*dc->Image()).Get(ToImagePixel(d.x, ratio), ToImagePixel(d.y, ratio)));
}
