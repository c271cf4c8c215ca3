// Brushes as a DC uses them: a toolkit brush for painting, and a sampler that gives the pattern
// colour at a device pixel for per-pixel raster operations. Monochrome patterns take the DC's text
// (0 bits) and background (1 bits) colours; hatches draw on the background colour.
#pragma once

#include "win/detail/DeviceContext_p.h"
#include "win/detail/GdiObject_p.h"

#include <QBrush>
#include <QImage>

namespace tlv::win::detail {

// The brush's colour now (a system colour brush follows the palette).
COLORREF BrushColour(const BrushObject& brush);

// Qt::NoBrush for a null brush or nullptr. A hatch brush leaves the background transparent when the
// DC's background mode is TRANSPARENT.
QBrush ToolkitBrush(DeviceContext& dc, BrushObject* brush);

class PatternSampler {
public:
    PatternSampler(DeviceContext& dc, BrushObject* brush);
    bool IsNull() const { return m_null; }
    QRgb At(int x, int y) const
    {
        if (m_tile.isNull())
            return m_solid;
        const int w = m_tile.width();
        const int h = m_tile.height();
        const int tx = ((x - m_origin.x()) % w + w) % w;
        const int ty = ((y - m_origin.y()) % h + h) % h;
        return reinterpret_cast<const QRgb*>(m_tile.constScanLine(ty))[tx];
    }

private:
    bool m_null = false;
    QRgb m_solid = 0;
    QImage m_tile; // 32-bit pattern tile; null for a solid brush
    QPoint m_origin;
};

} // namespace tlv::win::detail
