// The stock brushes, pens, fonts and the default bitmap, made on first use and owned by the layer.
#include "win/detail/StockObjects_p.h"

#include "win/Brush.h"
#include "win/Font.h"
#include "win/Pen.h"
#include "win/detail/Bitmap_p.h"
#include "win/detail/GdiObject_p.h"

#include <array>
#include <cstring>

namespace tlv::win::detail {

namespace {

// Builds an unregistered brush; Make's caller marks it as stock and registers it.
std::unique_ptr<GdiObject> Brush(UINT style, COLORREF color)
{
    auto brush = std::make_unique<BrushObject>();
    brush->style = style;
    brush->color = color;
    return brush;
}

std::unique_ptr<GdiObject> Pen(UINT style, COLORREF color)
{
    auto pen = std::make_unique<PenObject>();
    // The POINT holds the pen width; 0 is the GDI value for a line one pixel wide whatever the
    // mapping.
    pen->pen = LOGPEN { style, POINT { 0, 0 }, color };
    return pen;
}

std::unique_ptr<GdiObject> Font(LONG height, LONG weight, BYTE pitchAndFamily, const char* face)
{
    auto font = std::make_unique<FontObject>();
    font->font.lfHeight = height;
    font->font.lfWeight = weight;
    font->font.lfPitchAndFamily = pitchAndFamily;
    // The faces passed by Make are shorter than this limit, so strncpy also writes the NUL and
    // pads the rest with zeros.
    std::strncpy(font->font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// Gives a fresh object for each call; keeping one object per index is the job of StockObject.
std::unique_ptr<GdiObject> Make(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return Brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return Brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH:
        return Brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return Brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH:
        return Brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH:
        return Brush(BS_NULL, 0);
    case WHITE_PEN:
        return Pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN:
        return Pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN:
        return Pen(PS_NULL, 0);
    case OEM_FIXED_FONT:
        return Font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
    case ANSI_FIXED_FONT:
        return Font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
    case ANSI_VAR_FONT:
        return Font(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    // Both indices share a description, but StockObject caches by index, so each gets its own
    // object and handle.
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        return Font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    case SYSTEM_FIXED_FONT:
        return Font(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
    case DEFAULT_GUI_FONT:
        // A negative height asks for the character height, while the positive ones above give the
        // cell height, which includes internal leading.
        return Font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    case kDefaultBitmap: {
        auto bitmap = std::make_unique<BitmapObject>();
        bitmap->image = MakeMonoImage(1, 1);
        return bitmap;
    }
    // Indices in range that have no object here end as a null handle in StockObject.
    default:
        return nullptr;
    }
}

} // namespace

HGDIOBJ StockObject(int index)
{
    // Indexed directly by the stock index, with kDefaultBitmap as the highest slot; empty slots
    // are null.
    static std::array<HGDIOBJ, kDefaultBitmap + 1> objects {};
    if (index < 0 || index > kDefaultBitmap)
        return nullptr;
    HGDIOBJ& h = objects[size_t(index)];
    if (!h) {
        std::unique_ptr<GdiObject> object = Make(index);
        // The slot stays null, so a later call with this index tries Make again.
        if (!object)
            return nullptr;
        // Must be set before the next line, which moves the object away.
        object->stock = true;
        h = RegisterObject(std::move(object));
    }
    return h;
}

} // namespace tlv::win::detail
