// Translation of toolkit mouse, wheel and key events into window messages (client coordinates,
// MK_ flags, double clicks for CS_DBLCLKS classes, virtual keys and typed characters), and the
// record of the toolkit events behind the messages, for typed text and built-in widgets.
#include "win/detail/Input_p.h"

#include "win/Input.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/detail/Cursor_p.h"
#include "win/detail/MessageQueue_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <deque>
#include <memory>

namespace tlv::win::detail {
namespace {

// The toolkit event behind an input message, kept until the message has been dispatched.
struct Recorded {
    MSG msg;
    std::u32string text; // key presses: the characters they type
    std::unique_ptr<QEvent> event; // events of a built-in widget, to hand on later
    QPointer<QWidget> target;
    KeyStateTable keys {}; // the key state as of this input
};

constexpr size_t MaxRecorded = 128;
std::deque<Recorded> recorded;
Recorded* current = nullptr;
bool passing = false;

bool SameKey(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.lParam == b.lParam && a.time == b.time;
}

Recorded* Find(const MSG& msg)
{
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
        const MSG& m = it->msg;
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            // Keys pressed within the same millisecond differ only in what they type.
            if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && SameKey(m, msg)
                && it->text.find(static_cast<char32_t>(msg.wParam)) != std::u32string::npos)
                return &*it;
        } else if (m.message == msg.message && m.wParam == msg.wParam && SameKey(m, msg)) {
            return &*it;
        }
    }
    return nullptr;
}

void Record(const MSG& msg, std::u32string text, QEvent* e, QWidget* source, bool builtin)
{
    while (recorded.size() >= MaxRecorded && &recorded.front() != current)
        recorded.pop_front();
    Recorded r { msg, std::move(text), nullptr, nullptr, SaveKeyState() };
    if (builtin) {
        r.event.reset(e->clone());
        r.target = source;
    }
    recorded.push_back(std::move(r));
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

UINT ButtonMessage(Qt::MouseButton button, QEvent::Type type, bool dblclks)
{
    int index;
    switch (button) {
    case Qt::LeftButton:
        index = 0;
        break;
    case Qt::RightButton:
        index = 1;
        break;
    case Qt::MiddleButton:
        index = 2;
        break;
    default:
        return 0;
    }
    static const UINT table[3][3] = {
        { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK },
        { WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK },
        { WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK },
    };
    if (type == QEvent::MouseButtonRelease)
        return table[index][1];
    if (type == QEvent::MouseButtonDblClick && dblclks)
        return table[index][2];
    return table[index][0];
}

// The characters a key press types, as the character messages carry them: control characters
// for Ctrl+letter, none for keys that type nothing on the classic system (Delete, arrows).
std::u32string TypedText(const QKeyEvent& e, UINT vk)
{
    std::u32string text;
    for (char32_t c : e.text().toStdU32String()) {
        if (c == 0x7F
            || (c < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\b' && c != 0x1B
                && !(e.modifiers() & Qt::ControlModifier)))
            continue;
        text += (c == '\n') ? U'\r' : c;
    }
    if (text.empty() && (e.modifiers() & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z')
        text += static_cast<char32_t>(vk - 'A' + 1);
    if (text.empty()) {
        switch (vk) {
        case VK_RETURN:
            text = U"\r";
            break;
        case VK_BACK:
            text = U"\b";
            break;
        case VK_ESCAPE:
            text = U"\x1b";
            break;
        case VK_TAB:
            text = U"\t";
            break;
        default:
            break;
        }
    }
    return text;
}

bool TranslateMouse(Window& w, QMouseEvent& e, QWidget& source, bool builtin)
{
    NoteButtons(e.buttons());
    NoteModifiers(e.modifiers());
    Window* target = &w;
    Window* capture = Lookup(GetCapture());
    if (capture)
        target = capture;
    if (!target->widget)
        return true;
    if (!capture) {
        // A disabled window, or one inside a disabled window (the owner of a modal dialog), takes
        // no mouse input.
        for (Window* a = target; a; a = Lookup(a->parent)) {
            if (a->style & WS_DISABLED)
                return true;
        }
    }
    QPoint global = source.mapToGlobal(e.position().toPoint());
    if (e.type() == QEvent::MouseMove && ClampToClipCursor(global))
        QCursor::setPos(global);
    QPoint client = target->widget->mapFromGlobal(global) - ClientRectInWidget(*target).topLeft();

    UINT message = e.type() == QEvent::MouseMove
        ? WM_MOUSEMOVE
        : ButtonMessage(e.button(), e.type(), target->cls->style & CS_DBLCLKS);
    if (message == 0)
        return true;
    HWND h = target->handle;
    if (!capture) {
        // Without capture the window under the pointer chooses the cursor first.
        SetCursorWidget(&source);
        LRESULT hit = Send(*target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        if (!Lookup(h))
            return true;
        Send(*target, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(static_cast<WORD>(hit), message));
        if (!Lookup(h) || hit != HTCLIENT)
            return true;
        // A press in a child window asks it (and through DefWindowProc its parents) whether the
        // click activates: the class library's views become their frame's active view this way.
        // The answers that eat the click drop it.
        if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
            && (target->style & WS_CHILD)) {
            Window* top = target;
            while (top->parent && (top->style & WS_CHILD))
                if (Window* up = Lookup(top->parent))
                    top = up;
                else
                    break;
            LRESULT ma = Send(*target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                MAKELPARAM(static_cast<WORD>(hit), message));
            if (!Lookup(h) || ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return true;
        }
    }
    MSG msg
        = MakeMessage(h, message, MouseKeys(e.buttons(), e.modifiers()), MAKELPARAM(client.x(), client.y()));
    msg.pt = POINT { global.x(), global.y() };
    Record(msg, {}, &e, &source, builtin);
    DeliverInput(msg);
    return true;
}

bool TranslateWheel(Window& w, QWheelEvent& e, QWidget& source, bool builtin)
{
    NoteModifiers(e.modifiers());
    int delta = e.angleDelta().y();
    if (delta == 0)
        return true;
    QPoint global = source.mapToGlobal(e.position().toPoint());
    WPARAM keys = MouseKeys(e.buttons(), e.modifiers());
    MSG msg = MakeMessage(w.handle, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<SHORT>(delta)),
        MAKELPARAM(global.x(), global.y()));
    Record(msg, {}, &e, &source, builtin);
    DeliverInput(msg);
    return true;
}

bool TranslateKey(Window& w, QKeyEvent& e, QWidget& source, bool builtin)
{
    bool down = e.type() == QEvent::KeyPress;
    // The classic system repeats key-downs without key-ups in between.
    if (!down && e.isAutoRepeat())
        return true;
    UINT vk = VirtualKeyOf(e);
    bool wasDown = GetKeyState(static_cast<int>(vk)) < 0;
    NoteModifiers(e.modifiers());
    NoteKey(vk, down);
    bool alt = (e.modifiers() & Qt::AltModifier) && !(e.modifiers() & Qt::ControlModifier);
    bool sys = alt || vk == VK_MENU || vk == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Keys go to the focus window (the active window when nothing has the focus), whichever
    // widget the toolkit delivered them to.
    Window* target = Lookup(GetFocus());
    if (!target)
        target = Lookup(GetActiveWindow());
    if (!target)
        target = &w;
    DWORD lParam = 1 | ((e.nativeScanCode() & 0xFF) << 16);
    if (alt)
        lParam |= 1u << 29;
    if (down ? (wasDown || e.isAutoRepeat()) : true)
        lParam |= 1u << 30;
    if (!down)
        lParam |= 1u << 31;
    MSG msg = MakeMessage(target->handle, message, vk, static_cast<LPARAM>(lParam));
    Record(msg, down ? TypedText(e, vk) : std::u32string {}, &e, &source, builtin);
    DeliverInput(msg);
    return true;
}

} // namespace

bool TranslateInput(Window& w, QEvent& e, QWidget& source)
{
    if (passing)
        return false;
    bool builtin = &source != static_cast<QWidget*>(w.widget);
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return TranslateMouse(w, static_cast<QMouseEvent&>(e), source, builtin);
    case QEvent::Wheel:
        return TranslateWheel(w, static_cast<QWheelEvent&>(e), source, builtin);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TranslateKey(w, static_cast<QKeyEvent&>(e), source, builtin);
    default:
        return false;
    }
}

std::u32string TakeTypedText(const MSG& msg)
{
    Recorded* r = Find(msg);
    return r ? r->text : std::u32string {};
}

void PassEventToWidget()
{
    if (!current || !current->event || !current->target)
        return;
    std::unique_ptr<QEvent> e(current->event->clone());
    QPointer<QWidget> target = current->target;
    passing = true;
    QCoreApplication::sendEvent(target, e.get());
    passing = false;
}

bool IsPassingEvent()
{
    return passing;
}

InputEventScope::InputEventScope(const MSG& msg)
    : saved_(current)
{
    current = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            || (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
        ? Find(msg)
        : nullptr;
    // A message fetched after later input was translated sees the key state of its own event.
    if (current)
        RestoreKeyState(current->keys);
}

InputEventScope::~InputEventScope()
{
    current = static_cast<Recorded*>(saved_);
}

} // namespace tlv::win::detail
