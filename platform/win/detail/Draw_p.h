// The drawing shared by lines, shapes and pixels: the DC's pen as the toolkit draws it, the binary
// raster operation (ROP2) applied per pixel on image targets, and shapes painted through it.
#pragma once

#include "win/detail/DeviceContext_p.h"
#include "win/detail/RasterOp_p.h"

#include <QPen>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <vector>

namespace tlv::win::detail {

// The ternary table of a binary raster operation, which ignores the source.
std::uint8_t Rop2Table(int rop2);

// The selected pen: null, its width in device pixels (at least 1), colour and on/off dash lengths in
// pixels (empty for solid).
struct DevicePen {
    bool null = true;
    int width = 1;
    QRgb colour = 0;
    std::vector<int> dashes;
};
DevicePen CurrentPen(DeviceContext& dc);
QPen ToolkitPen(const DevicePen& pen);

// Plots pixels on an image target with a colour through the DC's ROP2 and clip: device pixels
// (every image pixel they cover) or single image pixels.
class PixelPlotter {
public:
    explicit PixelPlotter(DeviceContext& dc);
    bool IsActive() const { return m_image != nullptr; }
    void Plot(int x, int y, QRgb colour);
    void PlotImagePixel(int x, int y, QRgb colour);

private:
    QImage* m_image = nullptr;
    double m_ratio = 1.0;
    QRegion m_clip; // image pixels
    std::uint8_t m_table;
};

// Paints with the toolkit through the DC's ROP2: directly for R2_COPYPEN or a target without pixels,
// else into a layer whose painted pixels are then combined with the image. bounds limits the layer.
bool PaintShape(DeviceContext& dc, const QRect& bounds, const std::function<void(QPainter&)>& paint);

// A one-pixel line from a to b without b, dashed by the pen, gaps in the background colour when the
// background mode is OPAQUE.
void PlotLine(DeviceContext& dc, PixelPlotter& plotter, const DevicePen& pen, QPoint a, QPoint b);

} // namespace tlv::win::detail
