// Keyboard focus, window activation and mouse capture, kept by the layer and mirrored to the
// toolkit; changes the toolkit makes itself (a click into a built-in widget, the window system
// activating a window) come back here and become the same messages.
#include "win/Input.h"

#include "win/Messages.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/Focus_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QApplication>

namespace tlv::win::detail {
namespace {

struct State {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND pendingActivation = nullptr; // asked the toolkit to activate it; older toolkit news is stale
    int staleBudget = 0; // how many toolkit reports about other windows to drop meanwhile
    bool mirroring = false; // the layer itself is moving the toolkit's focus
};

State& S()
{
    static State s;
    return s;
}

HWND TopLevelOf(HWND h)
{
    Window* w = Lookup(h);
    while (w && !IsTopLevel(*w))
        w = Lookup(w->parent);
    return w ? w->handle : nullptr;
}

void MirrorFocus(Window& w)
{
    QWidget* target = w.content ? static_cast<QWidget*>(w.content) : static_cast<QWidget*>(w.widget);
    if (!target || target->hasFocus())
        return;
    S().mirroring = true;
    target->setFocus(Qt::OtherFocusReason);
    // The desktop styles draw focus frames only after keyboard navigation; the program moves
    // the focus itself as the keyboard asks, so its controls always show where the focus is.
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
    S().mirroring = false;
}

bool InTree(HWND root, HWND h)
{
    return h && (h == root || IsChild(root, h));
}

} // namespace

void OnToolkitFocusIn(Window& w)
{
    if (!S().mirroring && S().focus != w.handle)
        SetFocus(w.handle);
}

void OnToolkitActivation(Window& w, bool active)
{
    State& s = S();
    if (s.pendingActivation) {
        // News older than the layer's own request is dropped, but only a little of it: a window
        // system that never confirms the request must not freeze activation.
        if (s.pendingActivation != w.handle && s.staleBudget-- > 0)
            return;
        s.pendingActivation = nullptr;
    }
    if (active) {
        if (s.active != w.handle)
            SetActiveWindow(w.handle);
    } else if (s.active == w.handle && !QApplication::activeWindow()) {
        // The whole program lost activation to another application.
        HWND old = s.active;
        s.active = nullptr;
        Send(w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), 0);
        if (InTree(old, s.focus))
            SetFocus(nullptr);
    }
}

void RestoreFocus(HWND h)
{
    Window* w = Lookup(h);
    if (!w)
        return;
    if (HWND top = TopLevelOf(h)) {
        Window* t = Lookup(top);
        if (S().active != top)
            SetActiveWindow(top);
        else if (t && t->widget && t->widget->isVisible() && QApplication::activeWindow() != t->widget)
            t->widget->activateWindow(); // the layer never saw the toolkit's dialog take it
    }
    if (S().focus != h)
        SetFocus(h);
    else if ((w = Lookup(h)))
        MirrorFocus(*w);
}

void ForgetFocusState(Window& w)
{
    State& s = S();
    HWND h = w.handle;
    if (InTree(h, s.focus)) {
        HWND old = s.focus;
        s.focus = nullptr;
        if (Window* f = Lookup(old))
            Send(*f, WM_KILLFOCUS, 0, 0);
    }
    if (InTree(h, s.capture))
        ::ReleaseCapture();
    if (s.pendingActivation == h)
        s.pendingActivation = nullptr;
    if (s.active == h) {
        s.active = nullptr;
        Send(w, WM_ACTIVATE, WA_INACTIVE, 0);
        // Closing an owned window (a dialog) gives activation back to its owner.
        if (Window* owner = Lookup(w.owner); owner && owner->widget && owner->widget->isVisible())
            SetActiveWindow(owner->handle);
    }
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HWND SetFocus(HWND hWnd)
{
    State& s = S();
    if (hWnd && !Lookup(hWnd))
        return nullptr;
    if (hWnd) {
        HWND top = TopLevelOf(hWnd);
        if (top && top != s.active)
            SetActiveWindow(top);
        if (!Lookup(hWnd))
            return nullptr;
    }
    HWND old = s.focus;
    if (old == hWnd)
        return old;
    if (Window* o = Lookup(old)) {
        Send(*o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        if (!hWnd && o->widget && o->widget->hasFocus()) {
            s.mirroring = true;
            o->widget->clearFocus();
            s.mirroring = false;
        }
    }
    s.focus = hWnd;
    if (Window* w = Lookup(hWnd)) {
        MirrorFocus(*w);
        Send(*w, WM_SETFOCUS, reinterpret_cast<WPARAM>(Lookup(old) ? old : nullptr), 0);
    }
    return Lookup(old) ? old : nullptr;
}

HWND GetFocus()
{
    return Lookup(S().focus) ? S().focus : nullptr;
}

HWND SetActiveWindow(HWND hWnd)
{
    State& s = S();
    hWnd = TopLevelOf(hWnd);
    HWND old = Lookup(s.active) ? s.active : nullptr;
    if (!hWnd || old == hWnd)
        return old;
    s.active = hWnd;
    if (Window* o = Lookup(old))
        Send(*o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hWnd));
    Window* w = Lookup(hWnd);
    if (!w || s.active != hWnd)
        return old;
    if (w->widget && w->widget->isVisible() && QApplication::activeWindow() != w->widget) {
        s.pendingActivation = hWnd;
        s.staleBudget = 2;
        w->widget->activateWindow();
    }
    Send(*w, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hWnd)), reinterpret_cast<LPARAM>(old));
    return old;
}

HWND GetActiveWindow()
{
    return Lookup(S().active) ? S().active : nullptr;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hWnd)
{
    if (!Lookup(hWnd))
        return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

HWND SetCapture(HWND hWnd)
{
    State& s = S();
    HWND old = Lookup(s.capture) ? s.capture : nullptr;
    Window* w = Lookup(hWnd);
    if (!w)
        return old;
    s.capture = hWnd;
    if (Window* o = Lookup(old); o && old != hWnd) {
        if (o->widget)
            o->widget->releaseMouse();
        Send(*o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    // The offscreen platform of the tests cannot grab; routing to the capture works without it.
    if (w->widget && w->widget->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->widget->grabMouse();
    return old;
}

BOOL ReleaseCapture()
{
    State& s = S();
    HWND old = s.capture;
    s.capture = nullptr;
    if (Window* o = Lookup(old)) {
        if (o->widget)
            o->widget->releaseMouse();
        Send(*o, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    return Lookup(S().capture) ? S().capture : nullptr;
}
