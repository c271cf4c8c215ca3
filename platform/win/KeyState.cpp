// Keyboard and mouse-button state: GetKeyState reports the state as of the input translated so
// far, or as of the input message being handled; GetAsyncKeyState asks the toolkit where it can.
#include "win/Input.h"

#include "win/VirtualKeys.h"
#include "win/detail/Input_p.h"

#include <QGuiApplication>
#include <array>

namespace tlv::win::detail {
namespace {

// Keeps one table of 256 bytes, indexed by virtual key, with a down bit and a toggle bit for each
// key. The Note functions update it as input events are translated, and GetKeyState reads it.
// SaveKeyState copies the table for each recorded event, and RestoreKeyState puts that copy back
// when the event's message is handled, so the handler sees the keys as they were then.
constexpr BYTE Down = 0x80;
constexpr BYTE Toggled = 0x01;

std::array<BYTE, 256>& State()
{
    static std::array<BYTE, 256> state {};
    return state;
}

// The toggle bit flips only when a key goes from up to down, so auto-repeat leaves it alone. From
// 0, the sequence down, repeat, up, down gives 0x81, 0x81, 0x01, 0x80.
void Set(UINT vk, bool down)
{
    BYTE& s = State()[vk & 0xFF];
    if (down && !(s & Down))
        s ^= Toggled;
    s = down ? (s | Down) : (s & ~Down);
}

} // namespace

void NoteKey(UINT vk, bool down)
{
    if (vk == 0)
        return;
    Set(vk, down);
    // A generic modifier key also sets its left-hand variant, so code that asks for either gets
    // the same answer.
    switch (vk) {
    case VK_SHIFT:
        Set(VK_LSHIFT, down);
        break;
    case VK_CONTROL:
        Set(VK_LCONTROL, down);
        break;
    case VK_MENU:
        Set(VK_LMENU, down);
        break;
    default:
        break;
    }
}

// Brings the table into line with modifiers that changed without a key event arriving here. It can
// change a key's state, so a caller that needs the earlier one reads it first, as TranslateKey
// does.
void NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    auto sync = [](UINT vk, bool down) {
        if (bool(State()[vk] & Down) != down)
            NoteKey(vk, down);
    };
    sync(VK_SHIFT, modifiers & Qt::ShiftModifier);
    sync(VK_CONTROL, modifiers & Qt::ControlModifier);
    sync(VK_MENU, modifiers & Qt::AltModifier);
}

KeyStateTable SaveKeyState()
{
    return State();
}

void RestoreKeyState(const KeyStateTable& state)
{
    // Replaces the whole table, mouse buttons and toggle bits included.
    State() = state;
}

void NoteButtons(Qt::MouseButtons buttons)
{
    Set(VK_LBUTTON, buttons & Qt::LeftButton);
    Set(VK_RBUTTON, buttons & Qt::RightButton);
    Set(VK_MBUTTON, buttons & Qt::MiddleButton);
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

SHORT GetKeyState(int nVirtKey)
{
    BYTE s = State()[nVirtKey & 0xFF];
    // 0x8000 is the sign bit of a SHORT, which is why callers can test for a result below 0.
    SHORT result = (s & Down) ? static_cast<SHORT>(0x8000) : 0;
    return static_cast<SHORT>(result | ((s & Toggled) ? 1 : 0));
}

SHORT GetAsyncKeyState(int vKey)
{
    constexpr SHORT pressed = static_cast<SHORT>(0x8000);
    Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (vKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
        return (mods & Qt::ShiftModifier) ? pressed : 0;
    case VK_CONTROL:
    case VK_LCONTROL:
        return (mods & Qt::ControlModifier) ? pressed : 0;
    case VK_MENU:
    case VK_LMENU:
        return (mods & Qt::AltModifier) ? pressed : 0;
    case VK_LBUTTON:
        // A button counts as down if either the toolkit or the table says so.
        return ((buttons & Qt::LeftButton) || (State()[VK_LBUTTON] & Down)) ? pressed : 0;
    case VK_RBUTTON:
        return ((buttons & Qt::RightButton) || (State()[VK_RBUTTON] & Down)) ? pressed : 0;
    case VK_MBUTTON:
        return ((buttons & Qt::MiddleButton) || (State()[VK_MBUTTON] & Down)) ? pressed : 0;
    default:
        return (State()[vKey & 0xFF] & Down) ? pressed : 0;
    }
}
