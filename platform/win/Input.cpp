// Translation of toolkit mouse, wheel and key events into window messages (client coordinates,
// MK_ flags, double clicks for CS_DBLCLKS classes, virtual keys and typed characters), and the
// record of the toolkit events behind the messages, for typed text and built-in widgets.
#include "win/detail/Input_p.h"

#include "win/Input.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/detail/Cursor_p.h"
#include "win/detail/MessageQueue_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QCoreApplication>
#include <QCursor>
#include <QInputMethodEvent>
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
    bool dead = false; // text is the spacing form of a dead key's accent
    bool bareAlt = false; // the release of an Alt pressed alone
    std::unique_ptr<QEvent> event; // events of a built-in widget, to hand on later
    QPointer<QWidget> target;
    KeyStateTable keys {}; // the key state as of this input
};

constexpr size_t MaxRecorded = 128;
std::deque<Recorded> recorded;
Recorded* current = nullptr;
bool passing = false;
char32_t pendingDead = 0; // the accent of a dead key whose character is still to come
bool altAlone = false; // Alt is down and no other key or button was pressed since

// The accents of the toolkit's dead keys: the spacing form a dead-key message carries, and the
// combining form that composes with the next character.
struct DeadKey {
    int key;
    char32_t spacing;
    char32_t combining;
};
constexpr DeadKey kDeadKeys[] = {
    { Qt::Key_Dead_Grave, U'`', 0x0300 },
    { Qt::Key_Dead_Acute, 0x00B4, 0x0301 },
    { Qt::Key_Dead_Circumflex, U'^', 0x0302 },
    { Qt::Key_Dead_Tilde, U'~', 0x0303 },
    { Qt::Key_Dead_Macron, 0x00AF, 0x0304 },
    { Qt::Key_Dead_Breve, 0x02D8, 0x0306 },
    { Qt::Key_Dead_Abovedot, 0x02D9, 0x0307 },
    { Qt::Key_Dead_Diaeresis, 0x00A8, 0x0308 },
    { Qt::Key_Dead_Abovering, 0x02DA, 0x030A },
    { Qt::Key_Dead_Doubleacute, 0x02DD, 0x030B },
    { Qt::Key_Dead_Caron, 0x02C7, 0x030C },
    { Qt::Key_Dead_Cedilla, 0x00B8, 0x0327 },
    { Qt::Key_Dead_Ogonek, 0x02DB, 0x0328 },
};

const DeadKey* DeadKeyOf(int key)
{
    for (const DeadKey& d : kDeadKeys)
        if (d.key == key)
            return &d;
    return nullptr;
}

const DeadKey* DeadKeyBySpacing(char32_t c)
{
    for (const DeadKey& d : kDeadKeys)
        if (d.spacing == c)
            return &d;
    return nullptr;
}

// What a character typed after a dead key gives: the composed letter where there is one, the
// accent alone after a space, else the accent followed by the character, as the classic system
// composes them.
std::u32string Compose(char32_t accent, char32_t c)
{
    if (c == U' ')
        return std::u32string(1, accent);
    const DeadKey* d = DeadKeyBySpacing(accent);
    if (d && c >= 0x20) {
        QString s = QString::fromStdU32String(std::u32string { c, d->combining });
        std::u32string composed = s.normalized(QString::NormalizationForm_C).toStdU32String();
        if (composed.size() == 1)
            return composed;
    }
    return std::u32string { accent, c };
}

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

void Record(const MSG& msg, std::u32string text, QEvent* e, QWidget* source, bool builtin, bool dead = false)
{
    while (recorded.size() >= MaxRecorded && &recorded.front() != current)
        recorded.pop_front();
    Recorded r { msg, std::move(text), dead, false, nullptr, nullptr, SaveKeyState() };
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
    if (e.type() != QEvent::MouseMove)
        altAlone = false;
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
    QPoint global = source.mapToGlobal(e.position().toPoint());
    WPARAM keys = MouseKeys(e.buttons(), e.modifiers());
    // A tilt or a sideways swipe scrolls horizontally; the classic system counts right as
    // positive where the toolkit counts left.
    const int turns[2] = { e.angleDelta().y(), -e.angleDelta().x() };
    const UINT messages[2] = { WM_MOUSEWHEEL, WM_MOUSEHWHEEL };
    for (int i = 0; i < 2; ++i) {
        if (turns[i] == 0)
            continue;
        MSG msg = MakeMessage(w.handle, messages[i], MAKEWPARAM(keys, static_cast<SHORT>(turns[i])),
            MAKELPARAM(global.x(), global.y()));
        Record(msg, {}, &e, &source, builtin);
        DeliverInput(msg);
    }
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
    // A bare Alt (pressed and released with nothing in between) works the menu bar.
    if (down && !e.isAutoRepeat())
        altAlone = vk == VK_MENU && e.key() != Qt::Key_AltGr;
    const bool bareAltUp = !down && vk == VK_MENU && altAlone;
    if (!down)
        altAlone = false;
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
    const DeadKey* dead = down ? DeadKeyOf(e.key()) : nullptr;
    std::u32string text = dead ? std::u32string(1, dead->spacing)
        : down                 ? TypedText(e, vk)
                               : std::u32string {};
    Record(msg, std::move(text), &e, &source, builtin, dead != nullptr);
    if (bareAltUp)
        recorded.back().bareAlt = true;
    DeliverInput(msg);
    return true;
}

// An input method's commit (a composed or converted text) types its characters into the focus
// window, as keys that typed them would; the edit controls' widgets take commits themselves.
bool TranslateInputMethod(Window& w, QInputMethodEvent& e)
{
    const std::u32string text = e.commitString().toStdU32String();
    if (text.empty())
        return false;
    Window* target = Lookup(GetFocus());
    if (!target)
        target = &w;
    pendingDead = 0;
    for (char32_t c : text) {
        MSG msg = MakeMessage(target->handle, WM_CHAR, static_cast<WPARAM>(c), 1);
        DeliverInput(msg);
    }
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
    case QEvent::InputMethod:
        return !builtin && TranslateInputMethod(w, static_cast<QInputMethodEvent&>(e));
    default:
        return false;
    }
}

TypedChars TakeTypedChars(const MSG& msg)
{
    Recorded* r = Find(msg);
    if (!r || r->text.empty())
        return {};
    if (r->dead) {
        // A second dead key types the first accent, then waits with its own.
        std::u32string before = pendingDead ? std::u32string(1, pendingDead) : std::u32string {};
        pendingDead = r->text.front();
        return { before, r->text.front() };
    }
    std::u32string text = r->text;
    if (pendingDead) {
        text = Compose(pendingDead, text.front()) + text.substr(1);
        pendingDead = 0;
    }
    return { text, 0 };
}

bool IsBareAltRelease()
{
    return current && current->bareAlt && current->msg.message == WM_SYSKEYUP;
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

LRESULT DefWidgetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        PassEventToWidget();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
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
