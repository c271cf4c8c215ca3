// Tests of input translation: toolkit mouse and key events become the window's messages with
// client coordinates, MK_ flags, virtual keys and typed characters; capture and cursors.
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "win/detail/Cursor_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Feeds synthetic Qt mouse, key and wheel events to the widgets behind the windows and checks the
// window messages that the Recorder logged for them. Mouse and Key look up a window's widget and
// send the event synchronously, so the resulting messages can be read as soon as they return.
// Target builds the usual scene, a bordered child in a visible popup, and keeps the popup in top
// for checks on the parent. Tests that follow focus or capture send events to one window and
// expect the messages at another.
void Mouse(HWND h, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = WidgetOf(h);
    if (!w)
        return;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

// The key and its text are given separately because they are checked separately, as virtual key
// and as typed character. Mouse skips a window without a widget; this helper does not, so h must
// still have one.
void Key(HWND h, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(WidgetOf(h), &e);
}

class InputTest : public WindowTest {
protected:
    // A child with a one-pixel border: widget point (x + 1, y + 1) is client point (x, y).
    HWND Target(const char* cls = "TestWnd")
    {
        // Kept in a member so that tests can look for messages the child passed up, and can
        // destroy both windows through their parent.
        top = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 300, 300, 500, 400 });
        return Child(top, 9, { 10, 10, 110, 70 }, WS_CHILD | WS_VISIBLE | WS_BORDER, cls);
    }
    HWND top = nullptr;
};

TEST_F(InputTest, MouseEventsBecomeButtonMessagesInClientCoordinates)
{
    struct Case {
        const char* name;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        const char* cls;
        UINT message;
        WPARAM keys;
    };
    // The expected keys describe the buttons after the event: a released left button gives 0,
    // while a right release with the left still held gives MK_LBUTTON. A double click is reported
    // as such only to a class with CS_DBLCLKS; the plain class gets a second button-down instead.
    const Case cases[] = {
        { "left down", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, "TestWnd",
            WM_LBUTTONDOWN, MK_LBUTTON },
        { "right down with Ctrl", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
            Qt::ControlModifier, "TestWnd", WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL },
        { "middle down with Shift", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton,
            Qt::ShiftModifier, "TestWnd", WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT },
        { "left up", QEvent::MouseButtonRelease, Qt::LeftButton, {}, {}, "TestWnd", WM_LBUTTONUP, 0 },
        { "right up, left still down", QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, {},
            "TestWnd", WM_RBUTTONUP, MK_LBUTTON },
        { "move while dragging", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {}, "TestWnd", WM_MOUSEMOVE,
            MK_LBUTTON },
        { "double click, plain class", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {},
            "TestWnd", WM_LBUTTONDOWN, MK_LBUTTON },
        { "double click, CS_DBLCLKS", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {},
            "TestDblWnd", WM_LBUTTONDBLCLK, MK_LBUTTON },
        { "right double click, CS_DBLCLKS", QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {},
            "TestDblWnd", WM_RBUTTONDBLCLK, MK_RBUTTON },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The class differs between rows, so each row gets a new pair of windows.
        HWND h = Target(c.cls);
        Recorder::Get().log.clear();
        // Widget point (21, 11) lies one border pixel in from client point (20, 10), which is what
        // the message must carry.
        Mouse(h, c.type, QPoint(21, 11), c.button, c.buttons, c.mods);
        auto got = Recorder::Get().Of(c.message, h);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].wParam, c.keys);
        EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 20);
        EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 10);
        // Destroying the parent takes the child with it.
        DestroyWindow(top);
    }
}

TEST_F(InputTest, KeysBecomeVirtualKeysAndTypedTextCharacters)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        UINT message;
        WPARAM vk;
        std::vector<WPARAM> chars;
    };
    // Ctrl+C has no text, yet must type 3, the position of C in the alphabet. The exclamation mark
    // is traced back to the key that types it, so its virtual key is '1'. The accented letter has
    // no virtual key here and sends 0, but its character still arrives. An empty list means that
    // no character message is allowed, even for Delete, whose event does carry text.
    const Case cases[] = {
        { "letter", Qt::Key_A, {}, "a", WM_KEYDOWN, 'A', { 'a' } },
        { "shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", WM_KEYDOWN, 'A', { 'A' } },
        { "Ctrl+letter", Qt::Key_C, Qt::ControlModifier, "", WM_KEYDOWN, 'C', { 3 } },
        { "Enter", Qt::Key_Return, {}, "\r", WM_KEYDOWN, VK_RETURN, { '\r' } },
        { "Escape", Qt::Key_Escape, {}, "\x1b", WM_KEYDOWN, VK_ESCAPE, { 0x1b } },
        { "arrow", Qt::Key_Left, {}, "", WM_KEYDOWN, VK_LEFT, {} },
        { "Delete types nothing", Qt::Key_Delete, {}, "\x7f", WM_KEYDOWN, VK_DELETE, {} },
        { "function key", Qt::Key_F5, {}, "", WM_KEYDOWN, VK_F5, {} },
        { "page down", Qt::Key_PageDown, {}, "", WM_KEYDOWN, VK_NEXT, {} },
        { "keypad digit", Qt::Key_7, Qt::KeypadModifier, "7", WM_KEYDOWN, VK_NUMPAD7, { '7' } },
        { "shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", WM_KEYDOWN, '1', { '!' } },
        { "punctuation", Qt::Key_Comma, {}, ",", WM_KEYDOWN, VK_OEM_COMMA, { ',' } },
        { "Alt+letter", Qt::Key_F, Qt::AltModifier, "f", WM_SYSKEYDOWN, 'F', { 'f' } },
        { "non-ASCII text", Qt::Key_Eacute, {}, "é", WM_KEYDOWN, 0, { 0xE9 } },
    };
    HWND h = Target();
    HWND other = Child(top, 11, { 120, 10, 180, 70 });
    SetFocus(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder::Get().log.clear();
        // Delivered to another window's widget, the keys still go to the focus window.
        Key(other, QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
        Key(other, QEvent::KeyRelease, c.key, c.mods, QString::fromUtf8(c.text));
        QCoreApplication::sendPostedEvents();
        auto downs = Recorder::Get().Of(c.message, h);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].wParam, c.vk);
        // Keys pressed with Alt use the WM_SYS pair of messages, so the expected key-up follows
        // from the expected key-down.
        UINT up = c.message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP;
        auto ups = Recorder::Get().Of(up, h);
        ASSERT_EQ(ups.size(), 1u);
        // Shifting by 30 leaves bits 30 and 31, and both set make 3. The cast to an unsigned type
        // keeps the sign bit from filling the result.
        EXPECT_EQ(static_cast<DWORD>(ups[0].lParam) >> 30, 3u); // previous state down, transition up
        std::vector<WPARAM> chars;
        // The whole log is searched, not just h's part, so a character delivered to the wrong
        // window would fail the test too.
        for (const Logged& l : Recorder::Get().log) {
            if (l.message == (c.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR))
                chars.push_back(l.wParam);
        }
        EXPECT_EQ(chars, c.chars);
        auto order = Recorder::Get().Messages(h);
        if (!c.chars.empty()) { // the character follows its key-down
            // Index 0 is the key-down, so the character must come directly after it and before the
            // key-up.
            EXPECT_EQ(order[1], c.message == WM_KEYDOWN ? UINT(WM_CHAR) : UINT(WM_SYSCHAR));
        }
    }
}

TEST_F(InputTest, KeyStateFollowsTheTranslatedEvents)
{
    HWND h = Target();
    SetFocus(h);
    SHORT shiftAtKey = 0;
    // The state is sampled while the key-down is being handled, because a window procedure asks
    // for it at that moment and Shift is released again later.
    Recorder::Get().handler = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (m == WM_KEYDOWN && w == 'B')
            shiftAtKey = GetKeyState(VK_SHIFT);
        return false;
    };
    Key(h, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "");
    Key(h, QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, "B");
    // GetKeyState sets the top bit of a SHORT while a key is down, so a held key reads as negative
    // and a released one as zero or more.
    EXPECT_LT(shiftAtKey, 0);
    Key(h, QEvent::KeyRelease, Qt::Key_B, Qt::ShiftModifier, "B");
    Key(h, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, "");
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Bit 0 is the toggle state. It is read beforehand so that the test does not depend on how
    // Caps Lock stood at the start.
    SHORT caps = GetKeyState(VK_CAPITAL) & 1;
    Key(h, QEvent::KeyPress, Qt::Key_CapsLock, {}, "");
    Key(h, QEvent::KeyRelease, Qt::Key_CapsLock, {}, "");
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, caps); // toggled
    Mouse(h, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    Mouse(h, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, {});
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(InputTest, CaptureRoutesMouseInputToTheCapturingWindow)
{
    HWND a = Target();
    HWND b = Child(top, 10, { 120, 10, 180, 70 });
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    Recorder::Get().log.clear();
    Mouse(b, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, {});
    auto moves = Recorder::Get().Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, a);
    // b's (5, 5) is 110 + 5 right of a's client origin (a starts at 10 + its border).
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 120 + 5 - 11);
    // The point works out as (125 - 11, 15 - 11) = (114, 4). It lies beyond a's right edge:
    // captured input is reported relative to the capturing window even when the pointer is outside
    // it.
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 10 + 5 - 11);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // The window losing the capture is told so, exactly once.
    EXPECT_EQ(Recorder::Get().Of(WM_CAPTURECHANGED, a).size(), 1u);
    Mouse(b, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, {});
    // The same move as before now reaches b, since nothing holds the capture any longer.
    EXPECT_EQ(Recorder::Get().Of(WM_MOUSEMOVE, b).size(), 1u);
}

TEST_F(InputTest, TheClassCursorShowsOverTheClientArea)
{
    WNDCLASS wc {};
    // The default procedure is used directly, so the cursor seen below is the one default handling
    // picks from the class.
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = "IBeamWnd";
    RegisterClass(&wc);
    HWND h = Target("IBeamWnd");
    Mouse(h, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, {});
    EXPECT_EQ(WidgetOf(h)->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(GetCursor(), wc.hCursor);
    // The new shape must reach the widget under the pointer at once, without another mouse move.
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(WidgetOf(h)->cursor().shape(), Qt::WaitCursor);
    // Loading a system cursor twice gives the same shared handle; an unknown identifier gives
    // null.
    EXPECT_EQ(LoadCursor(nullptr, IDC_SIZEWE), LoadCursor(nullptr, IDC_SIZEWE));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

} // namespace

namespace {

TEST_F(InputTest, AWindowMayDestroyItselfFromItsOwnInput)
{
    HWND h = Target();
    Recorder::Get().handler = [](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_LBUTTONDOWN)
            DestroyWindow(hwnd);
        return false;
    };
    // A QPointer becomes null when its widget is deleted, so the test can tell a destroyed window
    // from a widget that is still waiting for deletion.
    QPointer<QWidget> widget = WidgetOf(h);
    // The handler destroys the window while its widget is still delivering this press. Deleting
    // the widget right there would free an object whose event function has yet to return.
    Mouse(h, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(IsWindow(h));
    ASSERT_FALSE(widget.isNull()); // deleted later, outside its own event
    // Built by hand because Mouse finds the widget through the handle, and that handle is no
    // longer a window.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(widget, &release); // reaches the detached widget: ignored
    // Deferred deletions are asked for by type, since no event loop runs here that would carry
    // them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST_F(InputTest, ClipCursorKeepsTheRectangleUntilFreed)
{
    RECT r { 10, 20, 110, 220 };
    ASSERT_TRUE(ClipCursor(&r));
    RECT back;
    GetClipCursor(&back);
    EXPECT_EQ(back, r);
    ClipCursor(nullptr);
    GetClipCursor(&back);
    // Once freed, the reported rectangle is no longer the one that was set; its left edge is
    // negative.
    EXPECT_LT(back.left, 0);
}

} // namespace

namespace {

TEST_F(InputTest, WheelTurnsReachTheParentWhenTheChildPassesThem)
{
    HWND h = Target();
    QWidget* w = WidgetOf(h);
    // The angle of -120 is one wheel step towards the user.
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    auto atChild = Recorder::Get().Of(WM_MOUSEWHEEL, h);
    auto atParent = Recorder::Get().Of(WM_MOUSEWHEEL, top);
    ASSERT_EQ(atChild.size(), 1u);
    ASSERT_EQ(atParent.size(), 1u);
    // The turn is a signed value in the high word, so it needs the cast to SHORT: read unsigned,
    // -120 would be 65416. The low word carries the modifier flags.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(atParent[0].wParam)), -120);
    EXPECT_EQ(LOWORD(atParent[0].wParam), MK_CONTROL);
}

} // namespace

namespace {

TEST_F(InputTest, DefaultHandlingTurnsClicksAndKeysIntoCommands)
{
    HWND h = Target();
    SetFocus(h);
    // The release alone is enough: default handling of the right button-up asks for the context
    // menu.
    Mouse(h, QEvent::MouseButtonRelease, QPoint(21, 11), Qt::RightButton, {});
    auto menus = Recorder::Get().Of(WM_CONTEXTMENU, h);
    ASSERT_EQ(menus.size(), 1u);
    // The menu message carries screen coordinates, so the expected client point, the widget point
    // less the border, is converted before comparing.
    POINT p { 20, 10 };
    ClientToScreen(h, &p);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), p.x);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), p.y);
    EXPECT_EQ(Recorder::Get().Of(WM_CONTEXTMENU, top).size(), 1u); // the child passed it on

    Key(h, QEvent::KeyPress, Qt::Key_Menu, {}, "");
    menus = Recorder::Get().Of(WM_CONTEXTMENU, h);
    // The log was not cleared, so the mouse's message is still entry 0 and the keyboard's is entry
    // 1. An lParam of -1 marks a menu asked for by key, with no pointer position.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].lParam, LPARAM(-1));

    // Keys go to the focus window, so the focus moves to the popup for Alt+F4 to close it and not
    // the child.
    SetFocus(top);
    Key(top, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, "");
    EXPECT_EQ(Recorder::Get().Of(WM_SYSCOMMAND, top).size(), 1u);
    EXPECT_FALSE(IsWindow(top)); // SC_CLOSE, WM_CLOSE, destroyed
}

} // namespace

namespace {

TEST(Cursor, ImageCursorsKeepTheirHotSpotAndAreFreedOnce)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before use.
    image.fill(Qt::transparent);
    HCURSOR made = tlv::win::detail::CreateCursorFromImage(image, QPoint(3, 7));
    ASSERT_NE(made, nullptr);
    const QCursor* q = tlv::win::detail::ToQCursor(made);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->hotSpot(), QPoint(3, 7));
    EXPECT_EQ(q->pixmap().size(), QSize(16, 16));
    EXPECT_TRUE(DestroyCursor(made));
    // The first call freed the handle, so a second one has to fail and not free it again.
    EXPECT_FALSE(DestroyCursor(made));
    EXPECT_FALSE(DestroyCursor(LoadCursor(nullptr, IDC_ARROW))); // shared, stays valid
    EXPECT_NE(tlv::win::detail::ToQCursor(LoadCursor(nullptr, IDC_ARROW)), nullptr);
}

} // namespace

namespace {

// A subclass that eats the click it is asked about and hands everything else to the recording
// procedure.
WNDPROC g_recordingProc = nullptr;
// MA_NOACTIVATEANDEAT answers that the window shall not be activated and the click not delivered.
// That message returns before the recording procedure runs, so the log never shows it for a window
// with this subclass; the rest is logged as before. g_recordingProc holds the procedure that
// SetWindowLongPtr replaced.
LRESULT CALLBACK EatingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATEANDEAT;
    return CallWindowProc(g_recordingProc, hWnd, msg, wParam, lParam);
}

TEST_F(InputTest, APressInAChildAsksItAndItsParentsWhetherItActivates)
{
    HWND h = Target();
    Recorder::Get().log.clear();
    Mouse(h, QEvent::MouseButtonPress, QPoint(6, 6), Qt::LeftButton, Qt::LeftButton);
    Mouse(h, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::LeftButton, Qt::NoButton);
    auto atChild = Recorder::Get().Of(WM_MOUSEACTIVATE, h);
    ASSERT_EQ(atChild.size(), 1u) << "asked on the press only";
    // wParam names the top-level window, even though the press was in the child. lParam packs the
    // hit-test code in its low word and the mouse message that caused the question in its high
    // word.
    EXPECT_EQ(reinterpret_cast<HWND>(atChild[0].wParam), top);
    EXPECT_EQ(LOWORD(atChild[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(atChild[0].lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(Recorder::Get().Of(WM_MOUSEACTIVATE, top).size(), 1u) << "the default passes it up";
    EXPECT_EQ(Recorder::Get().Of(WM_LBUTTONDOWN, h).size(), 1u);

    // An answer that eats the click keeps it from the window.
    g_recordingProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EatingProc)));
    Recorder::Get().log.clear();
    // Pressed outside the child, directly on the popup, which must get no question of its own.
    Mouse(top, QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(Recorder::Get().Of(WM_MOUSEACTIVATE, top).empty()) << "a top-level window is not asked";
    Mouse(h, QEvent::MouseButtonPress, QPoint(6, 6), Qt::LeftButton, Qt::LeftButton);
    Mouse(h, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(Recorder::Get().Of(WM_LBUTTONDOWN, h).empty());
    EXPECT_EQ(Recorder::Get().Of(WM_LBUTTONUP, h).size(), 1u) << "only the press is eaten";
}

} // namespace
