// Translation of toolkit input events into window messages, and the key state it keeps. Private.
#pragma once

#include "ole/NonCopyable.h"
#include "win/detail/Window_p.h"

#include <Qt>
#include <array>
#include <string>

class QEvent;
class QKeyEvent;

namespace tlv::win::detail {

// Translates a mouse, wheel, key or input-method event that reached source (the window's widget or a widget
// inside it) into messages for w. Returns true when the event was consumed by the window
// procedure (a built-in widget then does not see it).
bool TranslateInput(Window& w, QEvent& e, QWidget& source);
// The virtual-key code of a toolkit key event (0 when there is none).
UINT VirtualKeyOf(const QKeyEvent& e);
// The characters a key-down message stands for, recorded when the key event was translated, with
// a dead key's accent composed into the character after it. A dead key gives its accent as
// deadChar (and any accent still pending before it as text).
struct TypedChars {
    std::u32string text;
    char32_t deadChar = 0;
};
TypedChars TakeTypedChars(const MSG& msg);
// True while the message being dispatched is the WM_SYSKEYUP of an Alt key pressed and released
// with no other key or button between.
bool IsBareAltRelease();
// Called by a built-in class's procedure while it handles an input message: the toolkit event the
// message came from goes on to the class's widget (for WM_CHAR: the key press that typed it).
void PassEventToWidget();
// True while such an event is handed on; the layer's event filter lets it through.
bool IsPassingEvent();
// What a built-in class whose widget takes the mouse does with a message it does not handle: mouse
// messages go on to the widget, the others to DefWindowProc.
LRESULT DefWidgetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Makes the toolkit event of a dispatched input message the one PassEventToWidget hands on.
class InputEventScope : private tlv::NonCopyable {
public:
    explicit InputEventScope(const MSG& msg);
    ~InputEventScope();

private:
    void* saved_;
};

// The key state GetKeyState reports, kept from the input events translated so far.
void NoteKey(UINT vk, bool down);
void NoteModifiers(Qt::KeyboardModifiers modifiers);
// The whole key state, kept with each input message so that GetKeyState while the message is
// handled reports the state as of that message, however late a message loop fetches it.
using KeyStateTable = std::array<BYTE, 256>;
KeyStateTable SaveKeyState();
void RestoreKeyState(const KeyStateTable& state);
void NoteButtons(Qt::MouseButtons buttons);

} // namespace tlv::win::detail
