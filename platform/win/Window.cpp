// Window objects: the handle registry, creation and destruction, window data and procedures.
#include "win/Window.h"

#include "win/Application.h"
#include "win/CreateHook.h"
#include "win/MenuBar.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/detail/Focus_p.h"
#include "win/detail/MessageQueue_p.h"
#include "win/detail/Paint_p.h"
#include "win/detail/Timer_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace tlv::win::detail {
namespace {

// Owns every Window. The unique_ptr keeps each object at a fixed address when the map grows, so a
// Window& stays good while other windows are created, until its own entry is erased.
std::unordered_map<HWND, std::unique_ptr<Window>>& Registry()
{
    static std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    return windows;
}

// Handles are never reused, so a stale handle stays invalid instead of naming a new window.
HWND NewHandle()
{
    // The step comes before the return, so the first handle is 0x10004, the next 0x10008.
    static UINT_PTR next = 0x10000;
    next += 4;
    return reinterpret_cast<HWND>(next);
}

// Counts the top-level windows placed by CW_USEDEFAULT; DefaultTopLevelRect turns it into a
// cascade step.
int defaultSlot = 0;

} // namespace

// Returns null for null, unknown and destroyed handles. Code that has sent a message calls this
// again to learn whether the window survived.
Window* Lookup(HWND hwnd)
{
    auto it = Registry().find(hwnd);
    return it == Registry().end() ? nullptr : it->second.get();
}

// Climbs from any Qt widget, such as the content inside a control, to the nearest WindowWidget and
// returns the window that one stands for.
Window* FromWidget(const QWidget* widget)
{
    for (const QWidget* p = widget; p; p = p->parentWidget()) {
        if (auto* ww = dynamic_cast<const WindowWidget*>(p))
            return Lookup(ww->Handle());
    }
    return nullptr;
}

// Newest first: CreateWindowEx inserts at the front and Unlink removes. Callers get the live list,
// so a loop that may create or destroy windows must walk a copy.
std::vector<HWND>& TopLevelWindows()
{
    static std::vector<HWND> list;
    return list;
}

bool IsTopLevel(const Window& w)
{
    return !(w.style & WS_CHILD);
}

// The procedure may destroy the window, which frees w. Callers that go on afterwards must keep the
// handle and check it with Lookup before touching w.
LRESULT Send(Window& w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DispatchScope scope;
    return w.proc ? w.proc(w.handle, msg, wParam, lParam) : DefWindowProc(w.handle, msg, wParam, lParam);
}

// RECT excludes its right and bottom edges while QRect's corner constructor includes them, hence
// the minus one. RECT {0, 0, 10, 5} gives corners (0, 0) and (9, 4), which is 10 wide and 5 high.
QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

RECT ToRECT(const QRect& r)
{
    // Adds width and height because QRect::right() and bottom() are one less than the exclusive
    // edges RECT needs.
    return RECT { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

namespace {

Qt::WindowFlags FlagsFor(DWORD style, DWORD exStyle)
{
    if (style & WS_CHILD)
        return Qt::Widget;
    Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    // WS_CAPTION consists of two bits, so the whole mask is compared; a pop-up with only one of
    // them, such as a plain border, still loses the system frame.
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// CW_USEDEFAULT places top-level windows in a cascade and sizes them to most of the screen.
QRect DefaultTopLevelRect(int x, int y, int cx, int cy)
{
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                    : QRect(0, 0, 1024, 768);
    if (x == CW_USEDEFAULT) {
        // Slots repeat after eight windows: slot 3 is offset by 78 pixels, slot 7 by 182, and slot
        // 8 starts again at 0. The y argument is ignored when x is CW_USEDEFAULT.
        int step = 26 * (defaultSlot++ % 8);
        x = screen.left() + step;
        y = screen.top() + step;
    }
    // A default width also replaces the height. On the 1024 by 768 fallback the window becomes 768
    // by 576.
    if (cx == CW_USEDEFAULT) {
        cx = screen.width() * 3 / 4;
        cy = screen.height() * 3 / 4;
    }
    return QRect(x, y, cx, cy);
}

void DeleteWidget(Window& w)
{
    WindowWidget* widget = w.widget;
    if (!widget)
        return;
    widget->Detach();
    widget->hide();
    // Inside a widget event the widget may still be on the call stack, so its deletion waits for
    // the event loop. It can thus outlive its Window, which is why Detach comes first.
    if (WindowWidget::InEvent())
        widget->deleteLater();
    else
        delete widget;
}

// Takes the handle out of both places that may list it; removing it from a list that lacks it does
// nothing.
void Unlink(Window& w)
{
    auto remove = [&](std::vector<HWND>& list) { std::erase(list, w.handle); };
    if (Window* parent = Lookup(w.parent))
        remove(parent->children);
    remove(TopLevelWindows());
}

void DestroyTree(Window& w)
{
    // Set before any message goes out, so a DestroyWindow call from a handler does not start a
    // second teardown of the same window.
    w.destroying = true;
    // A copy is needed because the Registry erase at the end frees w together with its handle
    // field.
    HWND h = w.handle;
    // Walks a copy, since destroying one owned window changes the list and may take others with
    // it; Lookup skips those already gone.
    for (HWND other : std::vector<HWND>(TopLevelWindows())) {
        if (Window* o = Lookup(other); o && o->owner == h)
            DestroyWindow(other);
    }
    ForgetFocusState(w);
    Send(w, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may have removed children itself, so the copy is taken after it and
    // each handle is looked up again.
    for (HWND child : std::vector<HWND>(w.children)) {
        if (Window* c = Lookup(child); c && !c->destroying)
            DestroyTree(*c);
    }
    Send(w, WM_NCDESTROY, 0, 0);
    KillWindowTimers(h);
    ForgetPaintState(h);
    Unlink(w);
    DeleteWidget(w);
    // Frees w, so this has to stay the last step.
    Registry().erase(h);
}

// The window's extra bytes at nIndex, read or written as a T; false when they would run past the end.
template<typename T> bool FitsExtra(const Window& w, int nIndex)
{
    // The sign is tested before the cast, which would turn a negative index into a huge offset.
    // With 8 extra bytes a 4-byte LONG fits at offsets 0 to 4; at 5 it would need 9.
    return nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(T) <= w.extra.size();
}

template<typename T> bool ReadExtra(const Window& w, int nIndex, T& value)
{
    if (!FitsExtra<T>(w, nIndex))
        return false;
    // Copied bytewise because the offset need not be aligned for T.
    std::memcpy(&value, w.extra.data() + nIndex, sizeof value);
    return true;
}

template<typename T> bool WriteExtra(Window& w, int nIndex, T value)
{
    if (!FitsExtra<T>(w, nIndex))
        return false;
    std::memcpy(w.extra.data() + nIndex, &value, sizeof value);
    return true;
}

} // namespace
} // namespace tlv::win::detail

using namespace tlv::win::detail;

// Builds the Window and its widget, registers them, and only then runs the create hook and sends
// messages. Each of those may destroy the window, so the handle is looked up after every one.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    WindowClass* cls = FindClass(lpClassName);
    if (!cls)
        return nullptr;
    bool child = dwStyle & WS_CHILD;
    Window* parent = Lookup(hWndParent);
    // A child must have a living parent. Other windows may have no owner, but a handle given for
    // one must be valid.
    if ((child && !parent) || (!child && hWndParent && !parent))
        return nullptr;

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.handle = NewHandle();
    w.cls = cls;
    w.proc = cls->proc;
    // The show state is not taken from the creation style: visibility is read from the widget, and
    // ShowWindow applies these bits at the end.
    w.style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w.exStyle = dwExStyle;
    w.instance = hInstance ? hInstance : tlv::win::AppInstance();
    w.extra.assign(std::max(0, cls->cbWndExtra), 0);
    if (child) {
        w.parent = hWndParent;
        // For a child, hMenu carries the control id and is not a menu handle.
        w.id = reinterpret_cast<UINT_PTR>(hMenu);
    } else {
        w.owner = hWndParent;
        w.menu = hMenu;
    }

    QWidget* hostWidget = nullptr;
    // A child's widget nests in its parent's widget, while an owned window is attached to the Qt
    // top-level window that contains the owner.
    if (parent)
        hostWidget = child ? static_cast<QWidget*>(parent->widget) : parent->widget->window();
    auto* widget = new WindowWidget(w.handle, hostWidget, FlagsFor(dwStyle, dwExStyle));
    w.widget = widget;
    widget->hide(); // children too start hidden; only ShowWindow or WS_VISIBLE shows them
    if (dwStyle & WS_DISABLED)
        widget->setEnabled(false);
    // Moving the pointer does not move the object, so w stays valid. The entry must exist before
    // the steps below that find the window by its handle.
    Registry().emplace(w.handle, std::move(owned));

    if (child) {
        // New children go to the bottom of the z-order, so creation order is tab order.
        parent->children.push_back(w.handle);
        // Qt puts a new sibling on top; lowering it matches its place at the end of the children
        // list.
        widget->lower();
        if (X == CW_USEDEFAULT)
            X = Y = 0;
        if (nWidth == CW_USEDEFAULT)
            nWidth = nHeight = 0;
        // X and Y count from the parent's client area, so its offset inside the parent widget is
        // added. Negative sizes become 0.
        widget->setGeometry(QRect(QPoint(X, Y) + ClientRectInWidget(*parent).topLeft(),
            QSize(std::max(0, nWidth), std::max(0, nHeight))));
    } else {
        TopLevelWindows().insert(TopLevelWindows().begin(), w.handle);
        QRect r = DefaultTopLevelRect(X, Y, nWidth, nHeight);
        widget->move(r.topLeft());
        widget->resize(std::max(0, r.width()), std::max(0, r.height()));
    }
    if (cls->factory) {
        w.content = cls->factory(w.handle, widget);
        if (w.content)
            widget->WatchChild(w.content);
    }
    // The class menu is a fallback, used only for a top-level window created without a menu of its
    // own.
    if (!child && !hMenu && !cls->menuName.empty())
        hMenu = LoadMenu(w.instance, cls->menuName.c_str());
    if (!child && hMenu)
        SetMenu(w.handle, hMenu);
    SyncGeometry(w);

    HWND h = w.handle;
    // The style passed here is the caller's full dwStyle, including the show bits left out of
    // w.style.
    CREATESTRUCT cs { lpParam, w.instance, hMenu, hWndParent, nHeight, nWidth, Y, X,
        static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle };
    tlv::win::detail::RunCreateHook(h, &cs);
    if (!Lookup(h))
        return nullptr;
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    // The Lookup must come first: if the WM_NCCREATE handler destroyed the window, w is already
    // freed. DestroyWindow then merely returns FALSE for the dead handle.
    if (Lookup(h) == nullptr || Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Lookup(h))
        return nullptr;
    w.created = true;
    SyncGeometry(w);
    if (dwStyle & WS_VISIBLE) {
        // When both bits are given, WS_MAXIMIZE wins over WS_MINIMIZE.
        int cmd = (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
            : (dwStyle & WS_MINIMIZE)     ? SW_SHOWMINIMIZED
                                          : SW_SHOW;
        ShowWindow(h, cmd);
    }
    // Showing the window runs its handlers too, so it may be gone by now.
    return Lookup(h) ? h : nullptr;
}

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
    int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    return CreateWindowEx(
        0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu, hInstance, lpParam);
}

// Also returns TRUE for a window whose teardown is already running, without starting it again.
BOOL DestroyWindow(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    if (!w->destroying)
        DestroyTree(*w);
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return Lookup(hWnd) != nullptr;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // Only one of the two is set at creation: parent for children, owner for the others.
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: {
        DWORD style = w->style;
        // WS_VISIBLE is computed from the widget's own hidden flag, so a shown child reports it
        // even while its parent is hidden.
        if (w->widget && !w->widget->isHidden())
            style |= WS_VISIBLE;
        return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default: {
        LONG_PTR value = 0;
        // Unknown negative indices also end here, and the range check turns them into 0.
        return ReadExtra(*w, nIndex, value) ? value : 0;
    }
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return 0;
    // Read before the change, through the getter, so an old style includes the computed WS_VISIBLE
    // bit.
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        break;
    case GWLP_HWNDPARENT:
        // A child ignores this index; its parent stays as it is.
        if (IsTopLevel(*w))
            w->owner = reinterpret_cast<HWND>(dwNewLong);
        break;
    case GWLP_ID:
        w->id = static_cast<UINT_PTR>(dwNewLong);
        break;
    case GWL_STYLE: {
        // Visibility changes only through ShowWindow, as with the real call.
        DWORD style = static_cast<DWORD>(dwNewLong) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        // The minimize and maximize bits come from the current state, so a caller writing back an
        // older style cannot alter them.
        w->style = style | (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
        if (w->widget)
            w->widget->setEnabled(!(style & WS_DISABLED));
        SyncGeometry(*w);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(dwNewLong);
        SyncGeometry(*w);
        break;
    case GWLP_USERDATA:
        w->userData = dwNewLong;
        break;
    default:
        if (!WriteExtra(*w, nIndex, dwNewLong))
            return 0;
    }
    return old;
}

LONG GetWindowLong(HWND hWnd, int nIndex)
{
    Window* w = Lookup(hWnd);
    if (w && nIndex >= 0) {
        // Offsets into the extra bytes are read at LONG width, so the last LONG slot works even
        // where a LONG_PTR would run past the end.
        LONG value = 0;
        return ReadExtra(*w, nIndex, value) ? value : 0;
    }
    return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex));
}

LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    Window* w = Lookup(hWnd);
    if (w && nIndex >= 0) {
        LONG old = 0;
        // Reading first yields the return value and also proves the range, so the write below
        // cannot fail.
        if (!ReadExtra(*w, nIndex, old))
            return 0;
        WriteExtra(*w, nIndex, dwNewLong);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, dwNewLong));
}

// Calls the procedure directly, without the DispatchScope that Send opens. A null procedure means
// the default handling.
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!lpPrevWndFunc)
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
