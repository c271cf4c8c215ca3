// The window scroll bars: toolkit scroll bars at the right and bottom edges of WS_VSCROLL and
// WS_HSCROLL windows. The user's actions become WM_VSCROLL/WM_HSCROLL codes; as on the classic
// system, the thumb only moves when the window calls SetScrollPos (or while it is dragged).
#include "win/ScrollBar.h"

#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/ScrollBarControl.h"
#include "win/Styles.h"
#include "win/Window.h"
#include "win/detail/BarActions_p.h"
#include "win/detail/ScrollBar_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <utility>

namespace tlv::win::detail {
namespace {

// Only the two single bars have a state, so SB_BOTH and SB_CTL give null. The pointer leads into
// the Window itself and must not outlive it.
ScrollState* StateOf(Window& w, int bar)
{
    if (bar == SB_VERT)
        return &w.vscroll;
    if (bar == SB_HORZ)
        return &w.hscroll;
    return nullptr;
}

DWORD StyleBit(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// The position travels in the high 16 bits of wParam, so larger values wrap: 70000 arrives as
// 4464. A window that needs the full value has to get it some other way.
void Notify(HWND hwnd, int bar, int code, int pos)
{
    if (Window* w = Lookup(hwnd))
        Send(*w, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// Puts the thumb back where the window last set it.
void ShowPosition(HWND hwnd, int bar)
{
    Window* w = Lookup(hwnd);
    ScrollState* s = w ? StateOf(*w, bar) : nullptr;
    if (s && s->bar) {
        // Signals stay blocked while the thumb is put back, or the change would look like another
        // action on the bar. Slider position and value are both set because in Qt the two can
        // differ during a drag.
        QSignalBlocker block(s->bar);
        s->bar->setSliderPosition(s->pos);
        s->bar->setValue(s->pos);
    }
}

// The bar starts with an empty range, and LayoutScrollBars calls Apply straight afterwards to load
// the real state. The hooks capture the handle, not the Window reference, so one that runs after
// the window is gone finds nothing and does nothing.
QScrollBar* MakeBar(Window& w, int bar)
{
    auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, w.widget);
    sb->setFocusPolicy(Qt::NoFocus);
    sb->setRange(0, 0);
    sb->setPageStep(1);
    HWND h = w.handle;
    BarHooks hooks;
    // Hands out the address of the flag inside the window's state, or null once the window cannot
    // be found.
    hooks.dragging = [h, bar]() -> bool* {
        Window* win = Lookup(h);
        ScrollState* s = win ? StateOf(*win, bar) : nullptr;
        return s ? &s->dragging : nullptr;
    };
    hooks.notify = [h, bar](int code, int pos) { Notify(h, bar, code, pos); };
    // The window's own SetScrollPos decides where the thumb stands.
    hooks.restoreThumb = [h, bar] {
        if (Window* win = Lookup(h)) {
            if (ScrollState* s = StateOf(*win, bar); s && s->bar)
                s->bar->setSliderPosition(s->pos);
        }
    };
    hooks.showPosition = [h, bar] { ShowPosition(h, bar); };
    ConnectBarActions(sb, std::move(hooks));
    return sb;
}

void Apply(ScrollState& s)
{
    if (!s.bar)
        return;
    // The range goes in before the value because QScrollBar clamps a value to its current range.
    // Going from 0..10 to 0..100 with position 50, the reverse order would leave the thumb at 10.
    QSignalBlocker block(s.bar);
    s.bar->setRange(s.min, s.max);
    s.bar->setValue(s.pos);
    s.bar->setEnabled(s.enabled);
}

} // namespace

int ScrollBarExtent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Carves the bars out of inner and returns what is left as the client area. With inner 200 x 100
// at the origin, both bars shown and an extent of 16, the client is 184 x 84. The vertical bar
// stands at x = 184 and is 84 high, the horizontal one at y = 84 and is 184 wide, and the 16 x 16
// corner belongs to neither.
QRect LayoutScrollBars(Window& w, QRect inner)
{
    int extent = ScrollBarExtent();
    bool v = w.style & WS_VSCROLL;
    bool h = w.style & WS_HSCROLL;
    QRect client = inner;
    if (v)
        client.setRight(client.right() - extent);
    if (h)
        client.setBottom(client.bottom() - extent);
    // A window narrower or lower than a bar would give a negative size, so the client stops at
    // zero.
    client.setWidth(std::max(0, client.width()));
    client.setHeight(std::max(0, client.height()));
    for (int bar : { SB_VERT, SB_HORZ }) {
        ScrollState& s = *StateOf(w, bar);
        bool shown = bar == SB_VERT ? v : h;
        // A bar is made the first time it is shown. Range, position and enabled flag may have been
        // set long before that, and Apply carries them over from the state.
        if (shown && !s.bar && w.widget) {
            s.bar = MakeBar(w, bar);
            Apply(s);
        }
        if (!s.bar)
            continue;
        if (shown) {
            s.bar->setGeometry(bar == SB_VERT
                    ? QRect(client.right() + 1, inner.top(), extent, client.height())
                    : QRect(inner.left(), client.bottom() + 1, client.width(), extent));
            s.bar->raise();
        }
        // A bar whose style bit has gone is hidden, not deleted, and serves again when the bit
        // returns.
        s.bar->setVisible(shown);
    }
    return client;
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL)
{
    if (nBar == SB_CTL) {
        if (!IsWindow(hWnd))
            return FALSE;
        SendMessage(hWnd, SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
        return TRUE;
    }
    Window* w = Lookup(hWnd);
    ScrollState* s = w ? StateOf(*w, nBar) : nullptr;
    if (!s)
        return FALSE;
    // The state must keep min <= pos <= max, which std::clamp also relies on. A maximum below the
    // minimum collapses to the minimum, and position 80 in 0..100 becomes 50 when the range
    // shrinks to 0..50. A range that is not empty also turns on the style bit, even for a window
    // created without it.
    s->min = nMinPos;
    s->max = std::max(nMinPos, nMaxPos);
    s->pos = std::clamp(s->pos, s->min, s->max);
    Apply(*s);
    // A classic window scroll bar with nothing to scroll disappears.
    ShowScrollBar(hWnd, nBar, s->min != s->max);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos)
{
    if (nBar == SB_CTL) {
        if (!IsWindow(hWnd) || !lpMinPos || !lpMaxPos)
            return FALSE;
        SendMessage(
            hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
        return TRUE;
    }
    Window* w = Lookup(hWnd);
    ScrollState* s = w ? StateOf(*w, nBar) : nullptr;
    if (!s || !lpMinPos || !lpMaxPos)
        return FALSE;
    *lpMinPos = s->min;
    *lpMaxPos = s->max;
    return TRUE;
}

// Returns 0 for an unknown window or bar as well, which a caller cannot tell from a previous
// position of 0.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL)
{
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessage(hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), TRUE));
    Window* w = Lookup(hWnd);
    ScrollState* s = w ? StateOf(*w, nBar) : nullptr;
    if (!s)
        return 0;
    int old = s->pos;
    s->pos = std::clamp(nPos, s->min, s->max);
    Apply(*s);
    return old;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessage(hWnd, SBM_GETPOS, 0, 0));
    Window* w = Lookup(hWnd);
    ScrollState* s = w ? StateOf(*w, nBar) : nullptr;
    return s ? s->pos : 0;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    Window* w = Lookup(hWnd);
    // SB_HORZ, SB_VERT, SB_CTL and SB_BOTH are 0 to 3, so the range test admits all four and
    // SB_CTL is then excluded by itself.
    if (!w || wBar < SB_HORZ || wBar > SB_BOTH || wBar == SB_CTL)
        return FALSE;
    DWORD bits = wBar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : StyleBit(wBar);
    DWORD style = bShow ? (w->style | bits) : (w->style & ~bits);
    // Geometry and painting are touched only when a style bit really changes, so a repeated
    // SetScrollRange with a non-empty range does not lay the window out again.
    if (style != w->style) {
        w->style = style;
        SyncGeometry(*w);
        if (w->widget)
            w->widget->update();
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
    if (wSBflags == SB_CTL)
        return static_cast<BOOL>(SendMessage(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    for (int bar : { SB_VERT, SB_HORZ }) {
        if (wSBflags == static_cast<UINT>(bar) || wSBflags == SB_BOTH) {
            // The flag is kept in the state as well, so a bar that does not exist yet comes up
            // disabled when it is made.
            ScrollState& s = *StateOf(*w, bar);
            // The toolkit bar cannot disable one arrow; any disabled arrow disables the bar.
            s.enabled = wArrows == ESB_ENABLE_BOTH;
            Apply(s);
        }
    }
    return TRUE;
}
