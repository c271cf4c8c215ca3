// The default window procedure: what a window does with the messages its procedure passes on.
#include "win/Window.h"

#include "win/Coordinates.h"
#include "win/Cursor.h"
#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Paint.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/detail/Input_p.h"
#include "win/detail/MenuBar_p.h"
#include "win/detail/Paint_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QScrollBar>
#include <cstring>

using namespace tlv::win::detail;

namespace {

// The length of the longest prefix of text within limit bytes that does not split a UTF-8 character.
size_t Utf8Prefix(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void StoreText(Window& w, LPCSTR text)
{
    w.text = text ? text : "";
    if (IsTopLevel(w) && w.widget)
        w.widget->setWindowTitle(QString::fromStdString(w.text));
}

LRESULT HitTest(Window& w, LPARAM lParam)
{
    if (!w.widget)
        return HTNOWHERE;
    QPoint p = w.widget->mapFromGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    if (!w.widget->rect().contains(p))
        return HTNOWHERE;
    if (ClientRectInWidget(w).contains(p))
        return HTCLIENT;
    if (w.vscroll.bar && w.vscroll.bar->isVisible() && w.vscroll.bar->geometry().contains(p))
        return HTVSCROLL;
    if (w.hscroll.bar && w.hscroll.bar->isVisible() && w.hscroll.bar->geometry().contains(p))
        return HTHSCROLL;
    return HTBORDER;
}

// The top-level window whose menu bar a key of hWnd works.
HWND MenuOwner(HWND hWnd)
{
    HWND top = hWnd;
    for (Window* t = Lookup(top); t && t->parent; t = Lookup(top))
        top = t->parent;
    return top;
}

} // namespace

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        StoreText(*w, cs ? cs->lpszName : nullptr);
        return TRUE;
    }
    case WM_SETTEXT:
        StoreText(*w, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        size_t n = Utf8Prefix(w->text, wParam - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_ERASEBKGND:
        return EraseWithClassBrush(*w, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps))
            EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(*w, lParam);
    case WM_SETCURSOR: {
        // The parent decides first, so a frame can show one cursor over all its children.
        if (w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // Only the window under the pointer shows its class cursor; a parent asked on behalf
        // of a child leaves the choice to the child.
        if (reinterpret_cast<HWND>(wParam) != hWnd)
            return FALSE;
        if (static_cast<SHORT>(LOWORD(lParam)) == HTCLIENT) {
            if (w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (w->parent) {
            if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hWnd);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        if (w->parent)
            return SendMessage(w->parent, Msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // A right click asks for the context menu, in screen coordinates.
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(hWnd, &p);
        SendMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Shift+F10 and the menu key ask for the context menu at the keyboard's place (-1, -1).
        if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
            SendMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), static_cast<LPARAM>(-1));
        else if (Msg == WM_SYSKEYDOWN && wParam == VK_F4 && IsTopLevel(*w))
            SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (Msg == WM_SYSKEYDOWN && wParam == VK_F10)
            SendMessage(MenuOwner(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYUP:
        // F10 and a bare Alt work the menu bar of the top-level window, whichever of its windows
        // has the focus.
        if (wParam == VK_MENU && IsBareAltRelease())
            SendMessage(MenuOwner(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            break;
        case SC_KEYMENU:
            OpenMenuBar(hWnd);
            break;
        default:
            break;
        }
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hWnd)
            ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;
    default:
        return 0;
    }
}
