// Pens, per-pixel plotting through binary raster operations, and shapes painted through them.
#include "win/detail/Draw_p.h"

#include "win/DcAttributes.h"
#include "win/Pen.h"
#include "win/detail/Color_p.h"
#include "win/detail/Pixels_p.h"

#include <cmath>
#include <cstdlib>

namespace tlv::win::detail {

// Spreads the four result bits over eight, indexed by pen in bit 2 and destination in bit 0; bit
// 1, the source, is skipped, so both its values give the same result. R2_XORPEN is 7: the four
// bits are 0110, which sets entries 1, 3, 4 and 6 and gives 0x5A.
std::uint8_t Rop2Table(int rop2)
{
    // The four bits of rop2 - 1 give the result for (pen, destination) = 00, 01, 10, 11.
    const int table4 = (rop2 - 1) & 0x0F;
    std::uint8_t table = 0;
    for (int i = 0; i < 8; ++i) {
        const int pen = (i >> 2) & 1;
        const int dest = i & 1;
        if (table4 & (1 << (pen * 2 + dest)))
            table = std::uint8_t(table | (1 << i));
    }
    return table;
}

DevicePen CurrentPen(DeviceContext& dc)
{
    DevicePen result;
    auto* pen = dc.state.pen.As<PenObject>();
    // The default DevicePen is a null pen, so both early returns mean that nothing is stroked.
    if (!pen)
        return result;
    const UINT style = pen->pen.lopnStyle & PS_STYLE_MASK;
    if (style == PS_NULL)
        return result;
    result.null = false;
    result.colour = ToRgb(pen->pen.lopnColor);
    // A width of 0, or one that the mapping rounds down to 0, still draws one pixel.
    result.width = std::max(1, int(std::lround(dc.LengthToDeviceX(pen->pen.lopnWidth.x))));
    // Styles apply to thin pens only; wide pens draw solid.
    if (result.width == 1) {
        // Lengths alternate on and off, starting with on; other styles leave the list empty, which
        // means solid.
        switch (style) {
        case PS_DASH:
            result.dashes = { 18, 6 };
            break;
        case PS_DOT:
            result.dashes = { 3, 3 };
            break;
        case PS_DASHDOT:
            result.dashes = { 9, 6, 3, 6 };
            break;
        case PS_DASHDOTDOT:
            result.dashes = { 9, 3, 3, 3, 3, 3 };
            break;
        default:
            break;
        }
    }
    return result;
}

QPen ToolkitPen(const DevicePen& pen)
{
    if (pen.null)
        return QPen(Qt::NoPen);
    QPen qpen(QColor::fromRgb(pen.colour));
    qpen.setWidth(pen.width);
    // Flat caps keep thin dashes at their listed length, since other caps would extend into the
    // gaps.
    qpen.setCapStyle(pen.width > 1 ? Qt::RoundCap : Qt::FlatCap);
    qpen.setJoinStyle(pen.width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    if (!pen.dashes.empty()) {
        QList<qreal> pattern;
        for (int d : pen.dashes)
            pattern << d;
        // The toolkit counts dashes in pen widths; these equal pixels because only pens of width 1
        // have dashes.
        qpen.setDashPattern(pattern);
    }
    return qpen;
}

// Clip and raster operation are taken once here, so later changes to the DC do not reach an
// existing plotter.
PixelPlotter::PixelPlotter(DeviceContext& dc)
    : m_image(dc.Image())
    , m_ratio(dc.PixelRatio())
    , m_clip(dc.ImageClip())
    , m_table(Rop2Table(dc.state.rop2))
{
}

void PixelPlotter::Plot(int x, int y, QRgb colour)
{
    if (m_ratio == 1.0) {
        PlotImagePixel(x, y, colour);
        return;
    }
    const QRect block = ToImagePixels(QRect(x, y, 1, 1), m_ratio);
    for (int py = block.top(); py <= block.bottom(); ++py)
        for (int px = block.left(); px <= block.right(); ++px)
            PlotImagePixel(px, py, colour);
}

void PixelPlotter::PlotImagePixel(int x, int y, QRgb colour)
{
    if (!m_image || !m_clip.contains(QPoint(x, y)))
        return;
    PixelView view(*m_image);
    std::uint32_t p = colour & 0x00FFFFFFu;
    // A mono target reduces the pen to black or white before the operation combines it with the
    // destination.
    if (view.IsMono())
        p = IsLightColour(p) ? 0x00FFFFFFu : 0u;
    // The source argument is 0 because the table ignores it.
    view.Set(x, y, ApplyRop(m_table, p, 0, view.Get(x, y)));
}

bool PaintShape(DeviceContext& dc, const QRect& bounds, const std::function<void(QPainter&)>& paint)
{
    QImage* image = dc.Image();
    if (dc.state.rop2 == R2_COPYPEN || !image) {
        DeviceContext::PaintScope painter(dc);
        if (!painter.IsActive())
            return false;
        paint(*painter);
        return true;
    }
    const QRect area = bounds & QRect(QPoint(0, 0), dc.DeviceSize());
    // A shape wholly off the device counts as painted.
    if (area.isEmpty())
        return true;
    // The layer has the image's pixels per unit, so that the shape is as sharp as painted directly.
    const double ratio = dc.PixelRatio();
    const QRect pixels = ToImagePixels(area, ratio);
    QImage layer(pixels.size(), QImage::Format_ARGB32);
    layer.setDevicePixelRatio(ratio);
    // Zero alpha marks the pixels that paint leaves untouched, which the loop below skips.
    layer.fill(0);
    {
        QPainter painter(&layer);
        // Lets paint use the same device coordinates as when it draws directly.
        painter.translate(-area.topLeft());
        paint(painter);
    }
    PixelPlotter plotter(dc);
    for (int y = 0; y < layer.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            // Alpha decides only whether a pixel is combined; PlotImagePixel then drops it and
            // uses the full colour.
            if (qAlpha(row[x]) != 0)
                plotter.PlotImagePixel(pixels.left() + x, pixels.top() + y, row[x]);
        }
    }
    return true;
}

// Steps by Bresenham's method: from (0,0) to (3,1) it plots (0,0), (1,0) and (2,1). Nothing is
// plotted when a equals b, and each call starts the dash pattern afresh.
void PlotLine(DeviceContext& dc, PixelPlotter& plotter, const DevicePen& pen, QPoint a, QPoint b)
{
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    int x = a.x();
    int y = a.y();
    int dashIndex = 0;
    int dashLeft = pen.dashes.empty() ? 0 : pen.dashes[0];
    const bool opaqueGaps = dc.state.bkMode == OPAQUE;
    const QRgb gap = ToRgb(dc.state.bkColor);
    while (x != b.x() || y != b.y()) {
        const bool on = pen.dashes.empty() || dashIndex % 2 == 0;
        if (on)
            plotter.Plot(x, y, pen.colour);
        else if (opaqueGaps)
            plotter.Plot(x, y, gap);
        if (!pen.dashes.empty() && --dashLeft == 0) {
            dashIndex = (dashIndex + 1) % int(pen.dashes.size());
            dashLeft = pen.dashes[size_t(dashIndex)];
        }
        // Both tests need the error from before this step, as the first one changes err.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace tlv::win::detail
