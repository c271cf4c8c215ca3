// The "ScrollBar" class over QScrollBar: the user's actions on the bar become WM_VSCROLL or
// WM_HSCROLL codes for the parent, and the thumb is put back where the program last set it.
#include "win/ScrollBarControl.h"

#include "win/MessageQueue.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/detail/BarActions_p.h"
#include "win/detail/Control_p.h"
#include "win/detail/Input_p.h"
#include "win/detail/StandardClasses_p.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <utility>

namespace tlv::win::detail {
namespace {

// What the program last set, kept apart from the QScrollBar because the toolkit moves its own
// thumb as the user works it. Show copies these values back over the widget. The code keeps min <=
// pos <= max, and a new control runs from 0 to 100.
struct BarState {
    int min = 0;
    int max = 100;
    int pos = 0;
    bool dragging = false;
};

constexpr auto States = &StateTable<BarState>::Instance;

QScrollBar* BarOf(HWND hwnd)
{
    return ContentAs<QScrollBar>(hwnd);
}

// A control without a parent reports nothing. The position is cut to 16 bits, and lParam carries
// the control's handle so the parent can tell its bars apart.
void Notify(HWND hwnd, int code, int pos)
{
    Window* w = Lookup(hwnd);
    if (!w || !w->parent)
        return;
    const UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(w->parent, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// The scroll code a key sends while it is down, or -1 for a key the bar does not take.
int ScrollCodeOfKey(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        return SB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return -1;
    }
}

void Show(HWND hwnd)
{
    QScrollBar* bar = BarOf(hwnd);
    BarState* s = States().Find(hwnd);
    if (!bar || !s)
        return;
    // Blocking signals keeps this update from coming back as a user action. The range is set
    // first, since the toolkit would clamp the new position to the old one.
    QSignalBlocker block(bar);
    bar->setRange(s->min, s->max);
    bar->setSliderPosition(s->pos);
    bar->setValue(s->pos);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QScrollBar* bar = BarOf(hwnd);
    if (!bar)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    BarState& s = States().Of(hwnd);
    switch (msg) {
    case WM_NCDESTROY:
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        // The classic control's keys, whatever the toolkit bar would make of them.
        if (const int code = ScrollCodeOfKey(wParam); code >= 0) {
            Notify(hwnd, code, 0);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (ScrollCodeOfKey(wParam) >= 0) {
            Notify(hwnd, SB_ENDSCROLL, 0);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        return 0;
    case SBM_SETPOS: {
        const int old = s.pos;
        s.pos = std::clamp(static_cast<int>(wParam), s.min, s.max);
        Show(hwnd);
        return old;
    }
    case SBM_GETPOS:
        return s.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int old = s.pos;
        s.min = static_cast<int>(wParam);
        s.max = std::max(s.min, static_cast<int>(lParam));
        s.pos = std::clamp(s.pos, s.min, s.max);
        Show(hwnd);
        return old;
    }
    case SBM_GETRANGE:
        if (auto* p = reinterpret_cast<int*>(wParam))
            *p = s.min;
        if (auto* p = reinterpret_cast<int*>(lParam))
            *p = s.max;
        return 0;
    case SBM_ENABLE_ARROWS:
        // The toolkit bar cannot disable one arrow; any disabled arrow disables the bar.
        bar->setEnabled(wParam == ESB_ENABLE_BOTH);
        return TRUE;
    default:
        return DefWidgetProc(hwnd, msg, wParam, lParam);
    }
}

QWidget* MakeBar(HWND hwnd, QWidget* host)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    auto* bar = new QScrollBar((w->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, host);
    bar->setFocusPolicy(Qt::NoFocus);
    BarState& s = States().Of(hwnd);
    bar->setRange(s.min, s.max);
    bar->setPageStep(1);
    BarHooks hooks;
    // The hooks look the state up by handle on every call, so they do nothing once WM_NCDESTROY
    // has dropped it.
    hooks.dragging = [hwnd]() -> bool* {
        BarState* st = States().Find(hwnd);
        return st ? &st->dragging : nullptr;
    };
    hooks.notify = [hwnd](int code, int pos) { Notify(hwnd, code, pos); };
    // The program's SBM_SETPOS decides where the thumb stands.
    hooks.restoreThumb = [hwnd, bar] {
        if (BarState* st = States().Find(hwnd))
            bar->setSliderPosition(st->pos);
    };
    hooks.showPosition = [hwnd] { Show(hwnd); };
    ConnectBarActions(bar, std::move(hooks));
    return bar;
}

} // namespace

void RegisterScrollBarClass()
{
    RegisterBuiltinClass(WC_SCROLLBAR, 0, ScrollBarProc, MakeBar);
}

} // namespace tlv::win::detail
