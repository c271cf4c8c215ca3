// Brushes: creation, and their realisation as toolkit brushes and pattern samplers for a DC.
#include "win/Brush.h"

#include "win/DcAttributes.h"
#include "win/SysColor.h"
#include "win/detail/Bitmap_p.h"
#include "win/detail/Brush_p.h"
#include "win/detail/Color_p.h"

namespace tlv::win::detail {

namespace {

// Ownership moves into RegisterObject; the creating function keeps nothing but the handle.
HBRUSH Register(std::unique_ptr<BrushObject> brush)
{
    return static_cast<HBRUSH>(RegisterObject(std::move(brush)));
}

// Tells whether a pixel of the 8 by 8 cell is ink, with x and y from 0 to 7. For HS_BDIAGONAL, row
// 2 has its ink at x = 5. An unknown hatch has no ink at all.
bool HatchBit(int hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 7;
    case HS_VERTICAL:
        return x == 7;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x == 7 - y;
    case HS_CROSS:
        return x == 7 || y == 7;
    case HS_DIAGCROSS:
        return x == y || x == 7 - y;
    default:
        return false;
    }
}

// The 32-bit tile of a pattern or hatch brush with the DC's colours; background pixels get
// background (which may be transparent).
QImage Tile(DeviceContext& dc, const BrushObject& brush, QRgb background)
{
    // Only this branch uses the background argument. A 1-bit pattern takes both of its colours
    // from the DC, and a colour pattern keeps its own.
    if (brush.style == BS_HATCHED) {
        QImage tile(8, 8, QImage::Format_ARGB32);
        const QRgb ink = ToRgb(brush.color);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, HatchBit(brush.hatch, x, y) ? ink : background);
        return tile;
    }
    if (brush.pattern.depth() == 1) {
        QImage tile(brush.pattern.size(), QImage::Format_ARGB32);
        const QRgb zero = ToRgb(dc.state.textColor);
        const QRgb one = ToRgb(dc.state.bkColor);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                tile.setPixel(x, y, MonoBit(brush.pattern, x, y) ? one : zero);
        return tile;
    }
    return brush.pattern.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// An index of 0 or more overrides the stored colour and is resolved at each call, so such a brush
// follows GetSysColor instead of a value fixed at creation.
COLORREF BrushColour(const BrushObject& brush)
{
    return brush.sysColorIndex >= 0 ? GetSysColor(brush.sysColorIndex) : brush.color;
}

QBrush ToolkitBrush(DeviceContext& dc, BrushObject* brush)
{
    if (!brush || brush->style == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (brush->style == BS_SOLID)
        return QBrush(ToQColor(BrushColour(*brush)));
    // In TRANSPARENT mode the gaps between hatch lines get zero alpha, so what lies beneath shows
    // through.
    const QRgb background = dc.state.bkMode == TRANSPARENT ? qRgba(0, 0, 0, 0) : ToRgb(dc.state.bkColor);
    return QBrush(Tile(dc, *brush, background));
}

// Ends in one of three states: null, one solid colour, or a tile. Colours are read from the DC
// now, so a sampler reflects the DC as it was at construction and serves for a single drawing
// operation.
PatternSampler::PatternSampler(DeviceContext& dc, BrushObject* brush)
{
    if (!brush || brush->style == BS_NULL) {
        m_null = true;
        return;
    }
    m_origin = QPoint(dc.state.brushOrg.x, dc.state.brushOrg.y);
    if (brush->style == BS_SOLID)
        m_solid = ToRgb(BrushColour(*brush));
    else
        m_tile = Tile(dc, *brush, ToRgb(dc.state.bkColor)).convertToFormat(QImage::Format_RGB32);
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_SOLID;
    // Drops the top byte, so 0xFF0000FF is stored as 0x000000FF.
    brush->color = color & 0x00FFFFFF;
    return Register(std::move(brush));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    // Rejecting other values here means HatchBit gets a known style from brushes made by this
    // function.
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return nullptr;
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_HATCHED;
    brush->hatch = iHatch;
    brush->color = color & 0x00FFFFFF;
    return Register(std::move(brush));
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    auto* bitmap = LookupAs<BitmapObject>(hbm);
    if (!bitmap || bitmap->image.isNull())
        return nullptr;
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_PATTERN;
    // A deep copy, so drawing into the bitmap later does not change the brush.
    brush->pattern = bitmap->image.copy();
    brush->patternHandle = hbm;
    return Register(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plb)
{
    if (!plb)
        return nullptr;
    // lbHatch is read according to the style: a small number for a hatch, a handle for a pattern,
    // and ignored for the other two. The called functions do their own checks and may still return
    // NULL.
    switch (plb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(plb->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(int(plb->lbHatch), plb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(plb->lbHatch));
    case BS_NULL: {
        auto brush = std::make_unique<BrushObject>();
        brush->style = BS_NULL;
        return Register(std::move(brush));
    }
    default:
        return nullptr;
    }
}
