// Lines: one-pixel pens plotted per pixel on images (end point excluded, dashes, ROP2); wide pens
// and other devices through the toolkit.
#include "win/Lines.h"

#include "win/detail/DcFields_p.h"
#include "win/detail/Draw_p.h"

#include <cmath>

using namespace tlv::win::detail;

namespace {

// Converts logical points to device points and draws the segment in one of two ways: one-pixel
// pens on an image are plotted pixel by pixel, while wider pens, other devices and very long lines
// go through a QPainter. LineTo and Polyline both end here. LineTo starts from the DC's current
// position, which MoveToEx sets; Polyline neither reads nor moves it.
bool DrawLine(DeviceContext& dc, POINT from, POINT to)
{
    const DevicePen pen = CurrentPen(dc);
    if (pen.null)
        return true;
    const POINT a = dc.ToDevice(from);
    const POINT b = dc.ToDevice(to);
    // Lines reaching far beyond the image go through the toolkit, which clips them first.
    const QImage* image = dc.Image();
    // On a 100 by 100 image the limit is 4 * 200 + 4096 = 4896 pixels of horizontal plus vertical
    // travel. Working in double keeps the differences from overflowing.
    const bool bounded = image
        && std::abs(double(b.x) - a.x) + std::abs(double(b.y) - a.y)
            <= 4.0 * (image->width() + image->height()) + 4096;
    if (pen.width == 1 && bounded) {
        PixelPlotter plotter(dc);
        PlotLine(dc, plotter, pen, QPoint(a.x, a.y), QPoint(b.x, b.y));
        return true;
    }
    const QRect bounds = QRect(
        QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)))
                             .adjusted(-pen.width, -pen.width, pen.width, pen.width);
    return PaintShape(dc, bounds, [&](QPainter& painter) {
        painter.setPen(ToolkitPen(pen));
        painter.drawLine(QPointF(a.x + 0.5, a.y + 0.5), QPointF(b.x + 0.5, b.y + 0.5));
    });
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPointField(hdc, &DcState::currentPos, x, y, lppt, false);
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    return GetPointField(hdc, &DcState::currentPos, lppt);
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    const bool drawn = DrawLine(*dc, dc->state.currentPos, POINT { x, y });
    // The position moves even when the drawing failed.
    dc->state.currentPos = POINT { x, y };
    return drawn;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    bool drawn = true;
    // DrawLine stands before the &&, so a failed segment doesn't stop the later ones.
    for (int i = 1; i < cpt; ++i)
        drawn = DrawLine(*dc, apt[i - 1], apt[i]) && drawn;
    return drawn;
}
