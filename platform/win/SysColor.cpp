// System colours from the application palette (the toolkit's style), with fixed classic colours when
// no GUI application exists.
#include "win/SysColor.h"

#include "win/detail/Color_p.h"
#include "win/detail/GdiObject_p.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace {

// Describes where one system colour comes from: a palette group and role, or the fixed value.
struct SysColourSource {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    COLORREF fallback; // used without a GUI application
};

// The count relies on COLOR_INFOBK being the highest index. A colour added after it needs both
// this constant and a new row in kSources.
constexpr int kColourCount = COLOR_INFOBK + 1;

// Must follow the COLOR_ index order.
const std::array<SysColourSource, kColourCount> kSources { {
    { QPalette::Active, QPalette::Mid, RGB(192, 192, 192) }, // COLOR_SCROLLBAR
    { QPalette::Active, QPalette::Dark, RGB(0, 128, 128) }, // COLOR_BACKGROUND
    { QPalette::Active, QPalette::Highlight, RGB(0, 0, 128) }, // COLOR_ACTIVECAPTION
    { QPalette::Inactive, QPalette::Mid, RGB(128, 128, 128) }, // COLOR_INACTIVECAPTION
    { QPalette::Active, QPalette::Window, RGB(192, 192, 192) }, // COLOR_MENU
    { QPalette::Active, QPalette::Base, RGB(255, 255, 255) }, // COLOR_WINDOW
    { QPalette::Active, QPalette::Shadow, RGB(0, 0, 0) }, // COLOR_WINDOWFRAME
    { QPalette::Active, QPalette::WindowText, RGB(0, 0, 0) }, // COLOR_MENUTEXT
    { QPalette::Active, QPalette::Text, RGB(0, 0, 0) }, // COLOR_WINDOWTEXT
    { QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255) }, // COLOR_CAPTIONTEXT
    { QPalette::Active, QPalette::Window, RGB(192, 192, 192) }, // COLOR_ACTIVEBORDER
    { QPalette::Inactive, QPalette::Window, RGB(192, 192, 192) }, // COLOR_INACTIVEBORDER
    { QPalette::Active, QPalette::Mid, RGB(128, 128, 128) }, // COLOR_APPWORKSPACE
    { QPalette::Active, QPalette::Highlight, RGB(0, 0, 128) }, // COLOR_HIGHLIGHT
    { QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255) }, // COLOR_HIGHLIGHTTEXT
    { QPalette::Active, QPalette::Button, RGB(192, 192, 192) }, // COLOR_BTNFACE
    { QPalette::Active, QPalette::Dark, RGB(128, 128, 128) }, // COLOR_BTNSHADOW
    { QPalette::Disabled, QPalette::Text, RGB(128, 128, 128) }, // COLOR_GRAYTEXT
    { QPalette::Active, QPalette::ButtonText, RGB(0, 0, 0) }, // COLOR_BTNTEXT
    { QPalette::Inactive, QPalette::PlaceholderText, RGB(192, 192, 192) }, // COLOR_INACTIVECAPTIONTEXT
    { QPalette::Active, QPalette::Light, RGB(255, 255, 255) }, // COLOR_BTNHIGHLIGHT
    { QPalette::Active, QPalette::Shadow, RGB(0, 0, 0) }, // COLOR_3DDKSHADOW
    { QPalette::Active, QPalette::Midlight, RGB(223, 223, 223) }, // COLOR_3DLIGHT
    { QPalette::Active, QPalette::ToolTipText, RGB(0, 0, 0) }, // COLOR_INFOTEXT
    { QPalette::Active, QPalette::ToolTipBase, RGB(255, 255, 225) }, // COLOR_INFOBK
} };

} // namespace

// Looks the colour up in the palette on each call, so a changed application palette shows at the
// next call without any cache to refresh.
DWORD GetSysColor(int nIndex)
{
    // An index out of range gives 0, which is also the value of black, so callers cannot tell the
    // two apart.
    if (nIndex < 0 || nIndex >= kColourCount)
        return 0;
    const SysColourSource& source = kSources[size_t(nIndex)];
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication; a palette needs the GUI one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return source.fallback;
    // Converts the QColor to a COLORREF, the same form as the fallback, so callers see one format
    // from both paths.
    return tlv::win::detail::FromQColor(QGuiApplication::palette().color(source.group, source.role));
}

// Gives one shared brush per index, made on first request; repeated calls with the same index
// return the same handle.
HBRUSH GetSysColorBrush(int nIndex)
{
    using namespace tlv::win::detail;
    if (nIndex < 0 || nIndex >= kColourCount)
        return nullptr;
    // Kept for the life of the process, one slot per colour; null means not made yet.
    static std::array<HBRUSH, kColourCount> brushes {};
    HBRUSH& h = brushes[size_t(nIndex)];
    if (!h) {
        auto brush = std::make_unique<BrushObject>();
        // Marks the brush as layer-owned, as StockObject does for its objects; the handle is
        // shared between callers.
        brush->stock = true;
        // The brush records the index and is given no colour here, so the colour is not frozen at
        // the moment of creation.
        brush->sysColorIndex = nIndex;
        h = static_cast<HBRUSH>(RegisterObject(std::move(brush)));
    }
    return h;
}
