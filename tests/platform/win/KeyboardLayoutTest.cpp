// Tests of keyboards beyond the US layout: the virtual keys of the German and French layouts,
// dead keys with WM_DEADCHAR and their composition, input-method commits as WM_CHAR in self-drawn
// windows and list boxes, the horizontal wheel, and the bare Alt key working the menu bar.
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

// A key press and release as the toolkit reports them under X: key, X key code, typed text.
void Press(HWND h, int key, quint32 code, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The X key code travels as the native scan code. The native virtual key and native modifiers
    // stay 0, so the code being tested has only the key, the place, the modifiers and the text to
    // work from.
    QKeyEvent down(QEvent::KeyPress, key, mods, code, 0, 0, text);
    QCoreApplication::sendEvent(WidgetOf(h), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, code, 0, 0, text);
    QCoreApplication::sendEvent(WidgetOf(h), &up);
    // Delivers whatever the key handling queued, so the caller can read the log as soon as Press
    // returns.
    QCoreApplication::sendPostedEvents();
}

// Ends a composition the way an input method does, with a commit string and an empty preedit. No
// key event goes with it, so any WM_CHAR must come from the commit alone.
void Commit(HWND h, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(WidgetOf(h), &e);
    QCoreApplication::sendPostedEvents();
}

// Gives each test a visible popup window and a focused child, target. The tests send Qt events to
// target's widget and then read from the shared Recorder which messages the windows got.
class KeyboardLayoutTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 300, 300, 600, 500 });
        target = Child(top, 9, { 10, 10, 110, 70 });
        SetFocus(target);
    }
    // The characters of one kind target received, in order.
    std::u32string Chars(UINT message) const
    {
        std::u32string out;
        // Each wParam is taken as one whole code point, so a character split over two messages
        // would show up as two elements and fail the comparison.
        for (const Logged& l : Recorder::Get().Of(message, target))
            out += static_cast<char32_t>(l.wParam);
        return out;
    }
    HWND top = nullptr;
    HWND target = nullptr;
};

TEST_F(KeyboardLayoutTest, GermanAndFrenchKeysGiveTheVirtualKeysOfTheClassicLayouts)
{
    struct Case {
        const char* name;
        int key;
        quint32 code; // X key code of the place
        const char* text;
        Qt::KeyboardModifiers mods;
        WPARAM vk;
    };
    // Neither the key nor the place decides alone. Place 47 gives VK_OEM_3 for ö, 'M' for m and
    // VK_OEM_1 for a semicolon, while the semicolon gives VK_OEM_PERIOD at place 59. Letters
    // follow their own name wherever they sit, as z does at 29, and a Cyrillic letter falls back
    // to the Latin letter of its place, so 38 gives 'A'.
    const Case cases[] = {
        { "de z (where US has y)", Qt::Key_Z, 29, "z", {}, 'Z' },
        { "de y (where US has z)", Qt::Key_Y, 52, "y", {}, 'Y' },
        { "de sharp s", Qt::Key_ssharp, 20, "ß", {}, VK_OEM_4 },
        { "de u umlaut", Qt::Key_Udiaeresis, 34, "ü", {}, VK_OEM_1 },
        { "de o umlaut", Qt::Key_Odiaeresis, 47, "ö", {}, VK_OEM_3 },
        { "de a umlaut", Qt::Key_Adiaeresis, 48, "ä", {}, VK_OEM_7 },
        { "de plus", Qt::Key_Plus, 35, "+", {}, VK_OEM_PLUS },
        { "de asterisk is the plus key shifted", Qt::Key_Asterisk, 35, "*", Qt::ShiftModifier, VK_OEM_PLUS },
        { "de number sign", Qt::Key_NumberSign, 51, "#", {}, VK_OEM_2 },
        { "de minus", Qt::Key_Minus, 61, "-", {}, VK_OEM_MINUS },
        { "de underscore is the minus key shifted", Qt::Key_Underscore, 61, "_", Qt::ShiftModifier,
            VK_OEM_MINUS },
        { "de dead circumflex", Qt::Key_Dead_Circumflex, 49, "", {}, VK_OEM_5 },
        { "de dead acute", Qt::Key_Dead_Acute, 21, "", {}, VK_OEM_6 },
        { "de less-than (the 102nd key)", Qt::Key_Less, 94, "<", {}, VK_OEM_102 },
        { "de exclamation is 1 shifted", Qt::Key_Exclam, 10, "!", Qt::ShiftModifier, '1' },
        { "fr a (where US has q)", Qt::Key_A, 24, "a", {}, 'A' },
        { "fr q (where US has a)", Qt::Key_Q, 38, "q", {}, 'Q' },
        { "fr m (where US has ;)", Qt::Key_M, 47, "m", {}, 'M' },
        { "fr ampersand is the 1 key", Qt::Key_Ampersand, 10, "&", {}, '1' },
        { "fr e acute is the 2 key", Qt::Key_Eacute, 11, "é", {}, '2' },
        { "fr a grave is the 0 key", Qt::Key_Agrave, 19, "à", {}, '0' },
        { "fr digit typed shifted", Qt::Key_2, 11, "2", Qt::ShiftModifier, '2' },
        { "fr closing parenthesis", Qt::Key_ParenRight, 20, ")", {}, VK_OEM_4 },
        { "fr equals", Qt::Key_Equal, 21, "=", {}, VK_OEM_PLUS },
        { "fr dead circumflex", Qt::Key_Dead_Circumflex, 34, "", {}, VK_OEM_6 },
        { "fr dollar", Qt::Key_Dollar, 35, "$", {}, VK_OEM_1 },
        { "fr u grave", Qt::Key_Ugrave, 48, "ù", {}, VK_OEM_3 },
        { "fr superscript two", Qt::Key_twosuperior, 49, "²", {}, VK_OEM_7 },
        { "fr asterisk", Qt::Key_Asterisk, 51, "*", {}, VK_OEM_5 },
        { "fr comma", Qt::Key_Comma, 58, ",", {}, VK_OEM_COMMA },
        { "fr semicolon", Qt::Key_Semicolon, 59, ";", {}, VK_OEM_PERIOD },
        { "fr colon", Qt::Key_Colon, 60, ":", {}, VK_OEM_2 },
        { "fr exclamation", Qt::Key_Exclam, 61, "!", {}, VK_OEM_8 },
        { "us bracket", Qt::Key_BracketLeft, 34, "[", {}, VK_OEM_4 },
        { "us semicolon", Qt::Key_Semicolon, 47, ";", {}, VK_OEM_1 },
        { "ru ef: a non-Latin letter by its place", 0x0424, 38, "ф", {}, 'A' },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below must be exactly one, so messages of the previous row and of its closing
        // space have to go first.
        Recorder::Get().log.clear();
        Press(target, c.key, c.code, QString::fromUtf8(c.text), c.mods);
        auto downs = Recorder::Get().Of(WM_KEYDOWN, target);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].wParam, c.vk);
        // The release must name the same virtual key as the press, or a program tracking held keys
        // would think one is still down.
        auto ups = Recorder::Get().Of(WM_KEYUP, target);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(ups[0].wParam, c.vk);
        Press(target, Qt::Key_Space, 65, " "); // ends a dead key's wait
    }
}

TEST_F(KeyboardLayoutTest, DeadKeysSendDeadCharsAndComposeWithTheNextCharacter)
{
    // The field deadChars holds what arrives as WM_DEADCHAR and chars what arrives as WM_CHAR,
    // over both key presses of a row.
    struct Case {
        const char* name;
        int dead;
        int key;
        const char* text;
        std::u32string deadChars;
        std::u32string chars;
    };
    // A pair that composes gives one character, so acute and e give é. A pair that does not gives
    // both, so acute and x give the accent and then x. A space is used up and leaves the bare
    // accent. With two acutes, both are reported as dead, the first comes out as a character and
    // the second goes on waiting.
    const Case cases[] = {
        { "acute and e", Qt::Key_Dead_Acute, Qt::Key_E, "e", U"\u00B4", U"é" },
        { "circumflex and capital o", Qt::Key_Dead_Circumflex, Qt::Key_O, "O", U"^", U"Ô" },
        { "diaeresis and u", Qt::Key_Dead_Diaeresis, Qt::Key_U, "u", U"\u00A8", U"ü" },
        { "grave and space: the accent alone", Qt::Key_Dead_Grave, Qt::Key_Space, " ", U"`", U"`" },
        { "acute and x: no such letter", Qt::Key_Dead_Acute, Qt::Key_X, "x", U"\u00B4", U"\u00B4x" },
        { "two dead keys: the first accent, then the second composes", Qt::Key_Dead_Acute, Qt::Key_Dead_Acute,
            "", U"\u00B4\u00B4", U"\u00B4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder::Get().log.clear();
        // The place is 0 in these presses, so composition has to work from the key and the text
        // alone.
        Press(target, c.dead, 0, "");
        Press(target, c.key, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(Chars(WM_DEADCHAR), c.deadChars);
        EXPECT_EQ(Chars(WM_CHAR), c.chars);
        // In the row of two dead keys the second accent is still waiting here. Left alone, it
        // would compose with the first character of whatever came next.
        Press(target, Qt::Key_Space, 0, " "); // whatever is still pending
    }
}

TEST_F(KeyboardLayoutTest, InputMethodCommitsTypeIntoSelfDrawnWindowsAndListBoxes)
{
    // The last commit holds three characters and must arrive as three WM_CHAR messages in the
    // order of the text.
    const char* commits[] = { "é", "ß", "中", "日本語" };
    for (const char* text : commits) {
        SCOPED_TRACE(text);
        Recorder::Get().log.clear();
        Commit(target, QString::fromUtf8(text));
        EXPECT_EQ(Chars(WM_CHAR), QString::fromUtf8(text).toStdU32String());
    }
    // A list box's type-to-find takes the committed characters.
    HWND lb = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_NOTIFY, 120, 10, 150,
        150, top, reinterpret_cast<HMENU>(7), GetModuleHandle(nullptr), nullptr);
    // The style has no LBS_SORT, so the items keep this order and the indexes expected below count
    // from apple at 0 to zebra at 4.
    for (const char* item : { "apple", "ßtraße", "éclair", "中文", "zebra" })
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SetFocus(lb);
    struct Find {
        const char* commit;
        LRESULT selected;
    };
    // The expected items run upwards through the list, 3, 2, 1, so a search that looked only below
    // the current selection would miss the second and third. Each commit must also start a new
    // search, as no item begins with 中é.
    for (const Find& f : { Find { "中", 3 }, Find { "é", 2 }, Find { "ß", 1 } }) {
        SCOPED_TRACE(f.commit);
        Commit(lb, QString::fromUtf8(f.commit));
        EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), f.selected);
    }
}

TEST_F(KeyboardLayoutTest, TheHorizontalWheelSendsMouseHWheelToTheParentToo)
{
    QWidget* w = WidgetOf(target);
    Recorder::Get().log.clear();
    // Only the x part of the angle delta is set, one notch of -120, and the pixel delta is empty.
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(-120, 0),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    auto atChild = Recorder::Get().Of(WM_MOUSEHWHEEL, target);
    auto atParent = Recorder::Get().Of(WM_MOUSEHWHEEL, top);
    ASSERT_EQ(atChild.size(), 1u);
    ASSERT_EQ(atParent.size(), 1u);
    // The sign turns round on the way: -120 in Qt becomes +120 in the message. The cast to SHORT
    // keeps the high word signed, so a wrong direction would read as -120 and not as 65416.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(atChild[0].wParam)), 120); // to the right
    // A purely horizontal turn must not be reported as a vertical one as well.
    EXPECT_TRUE(Recorder::Get().Of(WM_MOUSEWHEEL, target).empty());
}

TEST_F(KeyboardLayoutTest, ABareAltWorksTheMenuBarAndAltWithAKeyDoesNot)
{
    auto keyMenus = [&] {
        int n = 0;
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
        // off before the comparison.
        for (const Logged& l : Recorder::Get().Of(WM_SYSCOMMAND, top))
            n += (l.wParam & 0xFFF0) == SC_KEYMENU;
        return n;
    };
    auto alt = [&](QEvent::Type type) {
        QKeyEvent e(type, Qt::Key_Alt, type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier, 64, 0, 0);
        QCoreApplication::sendEvent(WidgetOf(target), &e);
        QCoreApplication::sendPostedEvents();
    };
    Recorder::Get().log.clear();
    alt(QEvent::KeyPress);
    alt(QEvent::KeyRelease);
    EXPECT_EQ(keyMenus(), 1);

    Recorder::Get().log.clear();
    alt(QEvent::KeyPress);
    // The F arrives while Alt is held, so the release that follows no longer counts as a bare Alt
    // and must not start the menu.
    Press(target, Qt::Key_F, 41, "f", Qt::AltModifier);
    alt(QEvent::KeyRelease);
    EXPECT_EQ(keyMenus(), 0);

    Recorder::Get().log.clear();
    // F10 on its own does what a bare Alt does, and one press and release must give one
    // SC_KEYMENU, not two.
    Press(target, Qt::Key_F10, 76, "");
    EXPECT_EQ(keyMenus(), 1);
}

} // namespace
