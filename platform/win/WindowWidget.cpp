// The toolkit widget behind every layer window, turning the toolkit's events into messages.
#include "win/detail/WindowWidget_p.h"

#include "win/Messages.h"
#include "win/Paint.h"
#include "win/Styles.h"
#include "win/WindowTree.h"
#include "win/detail/Focus_p.h"
#include "win/detail/Input_p.h"
#include "win/detail/Paint_p.h"
#include "win/detail/Window_p.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPaintEvent>

namespace tlv::win::detail {
namespace {

// Toolkit events arrive through event() for the widget itself, eventFilter() for child widgets
// given to WatchChild(), and paintEvent() for drawing. Each looks the window up by handle first,
// and a window that is gone or being destroyed gets no messages from here. Otherwise geometry,
// state, focus, palette, close and input events update the Window or are sent on as messages. This
// counter is shared by the widgets and is above zero while event() or eventFilter() is on the
// stack, which InEvent() reports; it is a count because handlers can nest.
int eventDepth = 0;

// The destructor lowers the count on every return path, early returns included.
struct DepthGuard {
    DepthGuard() { ++eventDepth; }
    ~DepthGuard() { --eventDepth; }
};

bool IsInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

void SyncWindowState(Window& w, Qt::WindowStates states)
{
    // Both bits go first, so a restored window ends with neither. Minimized is tested before
    // maximized: a maximized window that is then minimized carries both toolkit flags and gets
    // WS_MINIMIZE alone.
    w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (states & Qt::WindowMinimized)
        w.style |= WS_MINIMIZE;
    else if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        w.style |= WS_MAXIMIZE;
}

// Invalidates the window and every descendant, client areas and frames.
void RepaintAll(HWND h)
{
    std::vector<HWND> all { h };
    EnumChildWindows(
        h,
        [](HWND child, LPARAM l) {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    for (HWND each : all) {
        InvalidateRect(each, nullptr, TRUE);
        if (Window* w = Lookup(each); w && w->widget)
            w->widget->update();
    }
}

} // namespace

WindowWidget::WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , hwnd_(hwnd)
{
    // Without tracking, the toolkit reports mouse moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
}

bool WindowWidget::InEvent()
{
    return eventDepth > 0;
}

void WindowWidget::WatchChild(QWidget* child)
{
    // The filter sees the child's events before the child does.
    child->installEventFilter(this);
    child->setMouseTracking(true);
}

bool WindowWidget::event(QEvent* e)
{
    DepthGuard guard;
    Window* w = Lookup(hwnd_);
    if (!w || w->destroying)
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        SyncGeometry(*w);
        break;
    case QEvent::WindowStateChange:
        if (IsTopLevel(*w)) {
            SyncWindowState(*w, windowState());
            SyncGeometry(*w);
        }
        break;
    case QEvent::FocusIn:
        OnToolkitFocusIn(*w);
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (IsTopLevel(*w))
            OnToolkitActivation(*w, e->type() == QEvent::WindowActivate);
        break;
    case QEvent::ApplicationPaletteChange:
        // The desktop's colours changed (light to dark, say): the system colours follow the palette,
        // so the window and its children repaint, frames and all; the top-level window is told, as
        // on the classic system.
        if (IsTopLevel(*w)) {
            // The WM_SYSCOLORCHANGE handler may destroy the window, so the handle is kept in a
            // local and looked up again before repainting.
            const HWND h = hwnd_;
            Send(*w, WM_SYSCOLORCHANGE, 0, 0);
            if (Lookup(h))
                RepaintAll(h);
        }
        break;
    case QEvent::Close:
        // The window decides: WM_CLOSE's default destroys it, a handler may refuse.
        e->ignore();
        Send(*w, WM_CLOSE, 0, 0);
        // Returning here skips QWidget's own close handling, which would accept the event and let
        // the widget be hidden.
        return true;
    default:
        if (IsInput(e->type())) {
            if (TranslateInput(*w, *e, *this)) {
                e->accept();
                return true;
            }
        }
        break;
    }
    return QWidget::event(e);
}

void WindowWidget::paintEvent(QPaintEvent* e)
{
    if (Window* w = Lookup(hwnd_); w && !w->destroying)
        PaintWindow(*w, *this, *e);
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* e)
{
    DepthGuard guard;
    Window* w = Lookup(hwnd_);
    auto* child = qobject_cast<QWidget*>(watched);
    if (!w || w->destroying || !child)
        return false;
    // A focus change is noted and still reaches the child, while input that TranslateInput reports
    // as handled stops here.
    if (e->type() == QEvent::FocusIn)
        OnToolkitFocusIn(*w);
    else if (IsInput(e->type()))
        return TranslateInput(*w, *e, *child);
    return false;
}

} // namespace tlv::win::detail
