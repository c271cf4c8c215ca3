// Rectangle fills, frames, inversion and the dotted focus rectangle.
#include "win/Fill.h"

#include "win/Blit.h"
#include "win/detail/Brush_p.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/Pixels_p.h"

using namespace tlv::win::detail;

namespace {

// Fills a device rectangle of dc with a brush through the toolkit, within the DC's clip.
bool FillDevice(DeviceContext& dc, const QRect& rect, BrushObject* brush)
{
    if (rect.isEmpty())
        return true;
    DeviceContext::PaintScope painter(dc);
    if (!painter.IsActive())
        return false;
    painter->fillRect(rect, ToolkitBrush(dc, brush));
    return true;
}

} // namespace

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = LookupDC(hdc);
    BrushObject* brush = LookupBrush(hbr);
    if (!dc || !lprc || !brush)
        return 0;
    return FillDevice(*dc, dc->ToDeviceRect(*lprc), brush) ? 1 : 0;
}

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = LookupDC(hdc);
    BrushObject* brush = LookupBrush(hbr);
    if (!dc || !lprc || !brush)
        return 0;
    const QRect r = dc->ToDeviceRect(*lprc);
    if (r.isEmpty())
        return 1;
    const QRect edges[] = {
        QRect(r.left(), r.top(), r.width(), 1),
        QRect(r.left(), r.bottom(), r.width(), 1),
        QRect(r.left(), r.top(), 1, r.height()),
        QRect(r.right(), r.top(), 1, r.height()),
    };
    DeviceContext::PaintScope painter(*dc);
    if (!painter.IsActive())
        return 0;
    const QBrush qbrush = ToolkitBrush(*dc, brush);
    for (const QRect& edge : edges)
        painter->fillRect(edge, qbrush);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* lprc)
{
    if (!lprc)
        return FALSE;
    return PatBlt(hdc, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* lprc)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lprc)
        return FALSE;
    QImage* image = dc->Image();
    if (!image)
        return FALSE;
    const QRect r = dc->ToDeviceRect(*lprc);
    if (r.isEmpty())
        return TRUE;
    // Every other pixel of the border is inverted, each exactly once, so a second call undoes the first.
    const QRegion clip = dc->ImageClip();
    const double ratio = dc->PixelRatio();
    const QSize size = dc->DeviceSize();
    PixelView view(*image);
    // A dot covers every image pixel of its device pixel.
    const auto invert = [&](int x, int y) {
        if ((x + y) % 2 != 0)
            return;
        const QRect block = ToImagePixels(QRect(x, y, 1, 1), ratio);
        for (int py = block.top(); py <= block.bottom(); ++py)
            for (int px = block.left(); px <= block.right(); ++px)
                if (clip.contains(QPoint(px, py)))
                    view.Set(px, py, ~view.Get(px, py) & 0x00FFFFFFu);
    };
    // Only the part of the border on the image is walked; the dot phase depends on the position alone.
    const int firstX = std::max(r.left(), 0);
    const int lastX = std::min(r.right(), size.width() - 1);
    for (int x = firstX; x <= lastX; ++x) {
        invert(x, r.top());
        if (r.bottom() != r.top())
            invert(x, r.bottom());
    }
    const int firstY = std::max(r.top() + 1, 0);
    const int lastY = std::min(r.bottom() - 1, size.height() - 1);
    for (int y = firstY; y <= lastY; ++y) {
        invert(r.left(), y);
        if (r.right() != r.left())
            invert(r.right(), y);
    }
    return TRUE;
}
