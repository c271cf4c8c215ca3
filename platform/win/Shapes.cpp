// Rectangles, ellipses and polygons through the toolkit, in device pixels, with the DC's ROP2.
#include "win/Shapes.h"

#include "win/DcAttributes.h"
#include "win/detail/Brush_p.h"
#include "win/detail/Draw_p.h"

#include <QPolygonF>

using namespace tlv::win::detail;

namespace {

enum class Kind { Rectangle, Ellipse };

BOOL Shape(HDC hdc, int left, int top, int right, int bottom, Kind kind)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The box is in device pixels from here on, so the pen width and the half-pixel offsets below
    // are not scaled again.
    const QRect box = dc->ToDeviceRect(RECT { left, top, right, bottom });
    // An empty box counts as success with nothing drawn; only an unknown DC or failed painting
    // gives FALSE.
    if (box.width() < 1 || box.height() < 1)
        return TRUE;
    const DevicePen pen = CurrentPen(*dc);
    const QBrush brush = ToolkitBrush(*dc, dc->state.brush.As<BrushObject>());
    // The painted area is wider than the box because a thick pen spills over its edge: a 3-pixel
    // outline reaches about 1.5 pixels to either side of its centre line.
    const QRect bounds = box.adjusted(-pen.width, -pen.width, pen.width, pen.width);
    return PaintShape(*dc, bounds,
               [&](QPainter& painter) {
                   if (pen.null) {
                       // The interior alone: one pixel narrower and shorter than the box.
                       painter.setPen(Qt::NoPen);
                       painter.setBrush(brush);
                       const QRect inner(box.topLeft(), QSize(box.width() - 1, box.height() - 1));
                       if (kind == Kind::Rectangle)
                           painter.fillRect(inner, brush);
                       else
                           painter.drawEllipse(inner);
                       return;
                   }
                   // The pen's centre runs through the centres of the box's outer pixels.
                   const QRectF path(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
                   // For a box 5 pixels wide starting at x = 10, the path runs from 10.5 to 14.5,
                   // so a one-pixel pen covers pixels 10 to 14.
                   painter.setPen(ToolkitPen(pen));
                   painter.setBrush(brush);
                   if (kind == Kind::Rectangle)
                       painter.drawRect(path);
                   else
                       painter.drawEllipse(path);
               })
        ? TRUE
        : FALSE;
}

} // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return Shape(hdc, left, top, right, bottom, Kind::Rectangle);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return Shape(hdc, left, top, right, bottom, Kind::Ellipse);
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    DeviceContext* dc = LookupDC(hdc);
    // Two points are enough and give a line with no interior.
    if (!dc || !apt || cpt < 2)
        return FALSE;
    QPolygonF polygon;
    QRect bounds;
    for (int i = 0; i < cpt; ++i) {
        // Each point is converted by itself and moved to the centre of its pixel. The bounds
        // gather a 1 x 1 square per point, so a flat polygon still has an area: (0,0) and (9,0)
        // give 10 x 1, and a one-pixel pen widens that to 12 x 3.
        const POINT p = dc->ToDevice(apt[i]);
        polygon << QPointF(p.x + 0.5, p.y + 0.5);
        bounds |= QRect(p.x, p.y, 1, 1);
    }
    const DevicePen pen = CurrentPen(*dc);
    const QBrush brush = ToolkitBrush(*dc, dc->state.brush.As<BrushObject>());
    // Any mode other than WINDING fills by the odd-even rule. The two differ where outlines cross:
    // the middle of a five-pointed star drawn in one stroke is filled by winding and left empty by
    // odd-even.
    const Qt::FillRule rule = dc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    return PaintShape(*dc, bounds.adjusted(-pen.width, -pen.width, pen.width, pen.width),
               [&](QPainter& painter) {
                   painter.setPen(ToolkitPen(pen));
                   painter.setBrush(brush);
                   painter.drawPolygon(polygon, rule);
               })
        ? TRUE
        : FALSE;
}
