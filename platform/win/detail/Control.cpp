// Helpers the standard controls share.
#include "win/detail/Control_p.h"

#include "win/DcAttributes.h"
#include "win/DeviceContext.h"
#include "win/GdiObjects.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Paint.h"
#include "win/SysColor.h"
#include "win/Window.h"
#include "win/detail/Color_p.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/Font_p.h"
#include "win/detail/GdiObject_p.h"

#include <QApplication>
#include <cstring>

namespace tlv::win::detail {

// Links a control to its parent window: commands go up through SendMessage, and the parent's
// answer to a colour message comes back as toolkit colours. The font and colour helpers borrow a
// DC, let GDI calls or the parent's handler set its state, read the result and then give the DC
// up. A missing window or parent is no error: nothing is sent, and the default colours are
// returned.
void NotifyParent(HWND hwnd, WORD code)
{
    Window* w = Lookup(hwnd);
    if (!w || !w->parent)
        return;
    SendMessage(
        w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(hwnd));
}

QFont ToolkitFont(HFONT font)
{
    if (!font || !LookupAs<FontObject>(font))
        return QApplication::font();
    // DeviceFont works from a DC, not from a font handle, so the font is selected into the screen
    // DC for the lookup and the old one is put back before the release.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    QFont result = QApplication::font();
    if (DeviceContext* d = LookupDC(dc))
        result = DeviceFont(*d);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return result;
}

ControlColors ParentColors(HWND hwnd, UINT msg)
{
    ControlColors colors { ToQColor(GetSysColor(COLOR_WINDOWTEXT)), ToQColor(GetSysColor(COLOR_BTNFACE)) };
    Window* w = Lookup(hwnd);
    if (!w || !w->parent)
        return colors;
    HDC dc = CreateCompatibleDC(nullptr);
    // The DC starts with the default colours, so a handler that returns a brush but never calls
    // SetTextColor still gives the window text colour.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(w->parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // Without a valid brush in the answer, colours the handler set in the DC are ignored.
    if (BrushObject* b = LookupBrush(brush)) {
        colors.text = ToQColor(GetTextColor(dc));
        colors.background = ToQColor(b->sysColorIndex >= 0 ? GetSysColor(b->sysColorIndex) : b->color);
    }
    DeleteDC(dc);
    return colors;
}

LRESULT CopyText(const std::string& text, WPARAM cch, LPSTR buffer)
{
    if (!buffer || cch == 0)
        return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
    // A continuation byte at the cut means the cut is inside a character, so n moves back to its
    // lead byte. For "aé" (3 bytes) and cch 3, n starts at 2, text[2] is a continuation byte, and
    // n becomes 1: only "a" is copied.
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

} // namespace tlv::win::detail
