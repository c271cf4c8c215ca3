// Tests of the "Edit" class: change notifications from typing and WM_SETTEXT, subclassing that
// filters characters, byte offsets of selections in multibyte and multi-line text, the line
// messages, the text limit, read-only edits and the modified flag.
#include "ControlTestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Drives "Edit" windows through window messages and Qt key events, then compares their text,
// selection and recorded notifications with what the classic control gives. The tests make an edit
// with a control id, act on it with SendMessage or Type, and read it back through Text, Sel and
// Count. Positions and lengths are bytes of the UTF-8 text, with a line end counted as two, even
// where the Qt widget underneath counts differently. The subclassing tests keep the replaced
// procedure in a file-level pointer, which must be set before typing starts because the subclass
// passes messages on through it.
class EditTest : public ControlTest {
protected:
    // Reads at most 255 bytes plus the terminator, so texts compared through it must be shorter
    // than that.
    std::string Text(HWND h)
    {
        char buffer[256] = {};
        GetWindowText(h, buffer, sizeof buffer);
        return buffer;
    }
    // Gives the edit the focus first, which itself can cause EN_SETFOCUS. The loop runs over
    // UTF-16 units, so the text must stay within characters that take one unit, as "\xC3\xA9"
    // does.
    void Type(HWND h, const char* text)
    {
        SetFocus(h);
        for (QChar c : QString::fromUtf8(text)) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(WidgetOf(h), static_cast<char>(c.unicode()));
                continue;
            }
            // No key code is needed here: the character travels as the event's text, and the edit
            // has to take it from there.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(WidgetOf(h), &press);
            QCoreApplication::sendEvent(WidgetOf(h), &release);
        }
    }
    // Uses the pointer form of EM_GETSEL, which yields full 32-bit offsets; the message's return
    // value packs both into 16 bits apiece.
    std::pair<DWORD, DWORD> Sel(HWND h)
    {
        DWORD start = 0, end = 0;
        SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return { start, end };
    }
    // Totals what control id has sent since the recorder's log was last cleared, so expected
    // counts grow from step to step within a test.
    size_t Count(int id, WORD code)
    {
        auto codes = Notifications(id);
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }
};

TEST_F(EditTest, ChangesAreNotifiedForTypingAndSetTextButNotCreation)
{
    for (DWORD style : { 0L, ES_MULTILINE }) {
        SCOPED_TRACE(style ? "multi-line" : "single-line");
        HWND h = Make("Edit", "start", style | WS_BORDER, 5);
        EXPECT_EQ(Count(5, EN_CHANGE), 0u);
        EXPECT_EQ(Text(h), "start");

        SetWindowText(h, "");
        EXPECT_EQ(Count(5, EN_CHANGE), 1u);
        EXPECT_EQ(Count(5, EN_UPDATE), 1u);
        // A text set by the program is not a user's modification, although it has just been
        // notified as a change.
        EXPECT_FALSE(SendMessage(h, EM_GETMODIFY, 0, 0));

        Type(h, "abc");
        EXPECT_EQ(Text(h), "abc");
        // One from SetWindowText and one for each of the three typed characters: 1 + 3 = 4.
        EXPECT_EQ(Count(5, EN_CHANGE), 4u);
        EXPECT_TRUE(SendMessage(h, EM_GETMODIFY, 0, 0));
        EXPECT_EQ(Count(5, EN_SETFOCUS), 1u);

        QTest::keyClick(WidgetOf(h), Qt::Key_Backspace);
        EXPECT_EQ(Text(h), "ab");
        EXPECT_EQ(Count(5, EN_CHANGE), 5u);

        SetWindowText(h, "reset");
        // Typing had set the flag; replacing the whole text clears it again, while the change
        // count still rises from 5 to 6.
        EXPECT_FALSE(SendMessage(h, EM_GETMODIFY, 0, 0));
        EXPECT_EQ(Count(5, EN_CHANGE), 6u);
        DestroyWindow(h);
        // The multi-line pass reuses id 5 and expects counts from zero. Clearing after
        // DestroyWindow also drops anything recorded during destruction.
        Recorder::Get().log.clear();
    }
}

WNDPROC editProc = nullptr;

LRESULT CALLBACK NoDigits(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Returning without calling the old procedure swallows the character, so "a1b2" arrives as
    // "ab". Other messages, key presses included, pass through.
    if (m == WM_CHAR && w >= '0' && w <= '9')
        return 0;
    return CallWindowProc(editProc, h, m, w, l);
}

TEST_F(EditTest, ASubclassSeesAndFiltersTheTypedCharacters)
{
    HWND h = Make("Edit", "", ES_AUTOHSCROLL, 1);
    editProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoDigits)));
    Type(h, "a1b2");
    EXPECT_EQ(Text(h), "ab");
    // Cursor keys still reach the widget through the subclass.
    QTest::keyClick(WidgetOf(h), Qt::Key_Home);
    // Home put the caret before "ab", and setting the focus again must not move it, hence "xab".
    Type(h, "x");
    EXPECT_EQ(Text(h), "xab");
}

TEST_F(EditTest, SelectionsAreByteOffsetsOfTheUtf8Text)
{
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
        int setStart, setEnd; // EM_SETSEL
        DWORD start, end; // EM_GETSEL afterwards
        const char* selected; // in the widget
    };
    // In the first text the characters take 1, 2, 3, 4 and 1 bytes, so the middle three span 1 to
    // 10. In the second, offset 2 lies inside the character at 1 and offset 4 inside the one at 3,
    // so both fall back to 1 and 3. With "a\r\nb\r\nc", b is at 3 and c at 6, so 3 to 6 covers b
    // and its two-byte line end.
    const Case cases[] = {
        { "whole multibyte run", 0,
            "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
            "b",
            1, 10, 1, 10, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" },
        { "inside a character means its start", 0,
            "a\xC3\xA9\xE2\x82\xAC"
            "b",
            2, 4, 1, 3, "\xC3\xA9" },
        { "zero to minus one selects all", 0, "a\xC3\xA9z", 0, -1, 0, 4, "a\xC3\xA9z" },
        { "reversed", 0, "abcdef", 4, 1, 1, 4, "bcd" },
        { "line ends count two bytes", ES_MULTILINE, "a\r\nb\r\nc", 3, 6, 3, 6, "b\n" },
        { "past the end is the end", ES_MULTILINE, "a\r\nb", 3, 99, 3, 4, "b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make("Edit", c.text, c.style, 1);
        SendMessage(h, EM_SETSEL, static_cast<WPARAM>(c.setStart), c.setEnd);
        EXPECT_EQ(Sel(h), std::make_pair(c.start, c.end));
        // The return value carries the start in the low word and the end in the high word, which
        // suffices for these short texts.
        EXPECT_EQ(SendMessage(h, EM_GETSEL, 0, 0), MAKELONG(c.start, c.end));
        QString selected;
        // Single-line and multi-line edits sit on different Qt widgets. QTextCursor separates
        // paragraphs with U+2029, which is turned into a newline, so the expected text has "\n"
        // where the edit's own text has "\r\n".
        if (auto* line = dynamic_cast<QLineEdit*>(WidgetOf(h)))
            selected = line->selectedText();
        else
            selected = dynamic_cast<QPlainTextEdit*>(WidgetOf(h))
                           ->textCursor()
                           .selectedText()
                           .replace(QChar(0x2029), '\n');
        EXPECT_EQ(selected.toStdString(), c.selected);
        DestroyWindow(h);
    }
    HWND h = Make("Edit", "abc", 0, 1);
    SendMessage(h, EM_SETSEL, 0, 2);
    SendMessage(h, EM_SETSEL, static_cast<WPARAM>(-1), 0); // deselects
    auto [s, e] = Sel(h);
    // Only the absence of a selection is checked, not where the caret ends up.
    EXPECT_EQ(s, e);
}

TEST_F(EditTest, LineMessagesMeasureBytesPerLine)
{
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
        int selStart, selEnd;
        UINT msg;
        WPARAM wParam;
        LRESULT result;
    };
    // With -1, a multi-line edit counts the unselected bytes of the lines the selection touches:
    // for 1 to 5 in "ab\r\ncd\xC3\xA9" that is "a" before it and "d\xC3\xA9" after it, 1 + 3 = 4.
    // A single-line edit gives its whole length whatever the index or selection. The third line of
    // "a\xC3\xA9\r\n\r\nb" starts at 3 + 2 + 2 = 7.
    const Case cases[] = {
        { "single-line, -1, no selection", 0, "hello", 2, 2, EM_LINELENGTH, WPARAM(-1), 5 },
        { "single-line, -1, with a selection", 0, "hello", 1, 4, EM_LINELENGTH, WPARAM(-1), 5 },
        { "single-line, any index", 0, "h\xC3\xA9llo", 0, 0, EM_LINELENGTH, 3, 6 },
        { "single-line, empty", 0, "", 0, 0, EM_LINELENGTH, WPARAM(-1), 0 },
        { "multi-line, first line", ES_MULTILINE, "ab\r\ncd\xC3\xA9", 0, 0, EM_LINELENGTH, 0, 2 },
        { "multi-line, second line", ES_MULTILINE, "ab\r\ncd\xC3\xA9", 0, 0, EM_LINELENGTH, 4, 4 },
        { "multi-line, -1 leaves what is unselected", ES_MULTILINE, "ab\r\ncd\xC3\xA9", 1, 5, EM_LINELENGTH,
            WPARAM(-1), 4 },
        { "line count", ES_MULTILINE, "a\r\n\r\nb", 0, 0, EM_GETLINECOUNT, 0, 3 },
        { "index of the third line", ES_MULTILINE, "a\xC3\xA9\r\n\r\nb", 0, 0, EM_LINEINDEX, 2, 7 },
        { "index past the last line", ES_MULTILINE, "a\r\nb", 0, 0, EM_LINEINDEX, 2, -1 },
        { "line of the caret", ES_MULTILINE, "a\r\nb\r\nc", 6, 6, EM_LINEINDEX, WPARAM(-1), 6 },
        { "line from a byte offset", ES_MULTILINE, "a\r\nb\r\nc", 0, 0, EM_LINEFROMCHAR, 4, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make("Edit", c.text, c.style, 1);
        SendMessage(h, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
        EXPECT_EQ(SendMessage(h, c.msg, c.wParam, 0), c.result);
        DestroyWindow(h);
    }
    HWND h = Make("Edit", "one\r\ntw\xC3\xB6", ES_MULTILINE, 1);
    char line[16] = {};
    WORD size = sizeof line;
    // EM_GETLINE reads the buffer's capacity from its first word, so it must be written there
    // before the call.
    std::memcpy(line, &size, sizeof size);
    EXPECT_EQ(SendMessage(h, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 4);
    // The line is copied without a terminator, so the string is built from the returned length.
    EXPECT_EQ(std::string(line, 4), "tw\xC3\xB6");
    // 3 bytes, 2 for the line end and 4 for the second line.
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 9);
    EXPECT_EQ(Text(h), "one\r\ntw\xC3\xB6");
}

TEST_F(EditTest, TheLimitStopsTypingAndReadOnlyStopsEditing)
{
    HWND h = Make("Edit", "", 0, 3);
    // The limit counts bytes: after "ab" one byte is left, and the next character needs two.
    SendMessage(h, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessage(h, EM_GETLIMITTEXT, 0, 0), 3);
    Type(h, "ab\xC3\xA9");
    EXPECT_EQ(Text(h), "ab"); // the two-byte character does not fit
    EXPECT_EQ(Count(3, EN_MAXTEXT), 1u);
    SetWindowText(h, "longer than the limit"); // the limit is the user's, as in the classic control
    EXPECT_EQ(Text(h), "longer than the limit");

    SendMessage(h, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & ES_READONLY);
    // With everything selected, either the typed character or WM_CLEAR would visibly destroy the
    // text if the edit accepted it.
    SendMessage(h, EM_SETSEL, 0, -1);
    Type(h, "x");
    SendMessage(h, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(h), "longer than the limit");
    SendMessage(h, EM_SETREADONLY, FALSE, 0);
    SendMessage(h, EM_SETSEL, 0, 6);
    // TRUE makes the replacement undoable, which the WM_UNDO below relies on. The selection 0 to 6
    // is "longer".
    SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("sh"));
    EXPECT_EQ(Text(h), "sh than the limit");
    EXPECT_TRUE(SendMessage(h, EM_CANUNDO, 0, 0));
    SendMessage(h, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(h), "longer than the limit");
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard)
{
    HWND a = Make("Edit", "alpha\r\nbeta", ES_MULTILINE, 1);
    HWND b = Make("Edit", "x", 0, 2, { 10, 50, 150, 80 });
    // 5 + 2 + 4 = 11 bytes, the whole text.
    SendMessage(a, EM_SETSEL, 0, 11);
    SendMessage(a, WM_COPY, 0, 0);
    SendMessage(b, EM_SETSEL, 0, -1);
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "alpha"); // a single-line edit takes the first line
    SendMessage(a, EM_SETSEL, 0, 5);
    SendMessage(a, WM_CUT, 0, 0);
    EXPECT_EQ(Text(a), "\r\nbeta");
    // Offset 2 is just past the remaining line end, at the start of "beta".
    SendMessage(a, EM_SETSEL, 2, 2);
    SendMessage(a, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(a), "\r\nalphabeta");

    HWND secret = Make("Edit", "hidden", ES_PASSWORD, 3, { 10, 90, 150, 120 });
    SendMessage(secret, EM_SETSEL, 0, -1);
    SendMessage(secret, WM_COPY, 0, 0);
    SendMessage(b, EM_SETSEL, 0, -1);
    // The clipboard still holds "alpha" from the cut; had the password been copied, b would now
    // read "hidden".
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "alpha"); // a password is never copied
}

} // namespace

namespace {

TEST_F(EditTest, TheWindowScrollBarFollowsAMultiLineEdit)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // Sixty lines cannot fit in 100 pixels of height, so there must be a range to scroll.
    HWND h = Make("Edit", text.c_str(), ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 8, { 10, 10, 210, 110 });
    int lo = 0, hi = 0;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_GT(hi, lo);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    // The scroll position counts lines, matching the first visible line.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 2);
    EXPECT_EQ(Count(8, EN_VSCROLL), 2u);
    SendMessage(h, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

} // namespace

namespace {

TEST_F(EditTest, WithoutAutoScrollASingleLineEditHoldsWhatFits)
{
    const std::string lots(80, 'w');
    // The two edits have the same width and differ only in ES_AUTOHSCROLL; separate ids keep their
    // notifications apart.
    HWND narrow = Make("Edit", "", 0, 1, { 10, 10, 90, 40 });
    HWND scrolling = Make("Edit", "", ES_AUTOHSCROLL, 2, { 10, 50, 90, 80 });
    Type(narrow, lots.c_str());
    Type(scrolling, lots.c_str());
    // How many characters fit depends on the font, so the test only asks for some but not all of
    // the 80.
    EXPECT_LT(Text(narrow).size(), lots.size());
    EXPECT_GT(Text(narrow).size(), 0u);
    EXPECT_GE(Count(1, EN_MAXTEXT), 1u);
    EXPECT_EQ(Text(scrolling), lots);
    EXPECT_EQ(Count(2, EN_MAXTEXT), 0u);
}

} // namespace

namespace {

// Each WM_CHAR the subclass sees, with whether Shift was down for it.
std::vector<std::pair<WPARAM, bool>> seenChars;
WNDPROC seenProc = nullptr;

// Notes the character before passing it on. GetKeyState is negative while the key is down, and it
// is asked during the message because the state may differ later.
LRESULT CALLBACK NoteChars(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CHAR)
        seenChars.emplace_back(w, GetKeyState(VK_SHIFT) < 0);
    return CallWindowProc(seenProc, h, m, w, l);
}

TEST_F(EditTest, TypedCharactersKeepTheirCaseAndShiftFollowsTheKeyEvent)
{
    struct Case {
        const char* name;
        const char* text; // UTF-8, typed a character per key event
    };
    const Case cases[] = {
        { "capitals", "Bob SMITH" },
        { "shifted symbols", "Hi! (a@b) #1?" },
        { "non-ASCII", "caf\xC3\xA9 \xC3\x89t\xC3\xA9" },
    };
    // The keys are sent without modifiers even for capitals, so the case must come from the
    // event's text and not from Shift or the key code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make("Edit", "", ES_AUTOHSCROLL, 1);
        SetFocus(h);
        // Qt's key codes for Latin-1 letters are their capitals' code points, as a real keyboard sends.
        for (QChar ch : QString::fromUtf8(c.text))
            QTest::sendKeyEvent(QTest::Click, WidgetOf(h), static_cast<Qt::Key>(ch.toUpper().unicode()),
                QString(ch), Qt::NoModifier);
        EXPECT_EQ(Text(h), c.text);
        DestroyWindow(h);
    }

    // GetKeyState during a character reports the modifiers of the key event that typed it, whether
    // the key is handled at once or queued for a message loop that fetches it after Shift is up.
    HWND h = Make("Edit", "", ES_AUTOHSCROLL, 1);
    seenProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoteChars)));
    SetFocus(h);
    auto typeTwo = [h] {
        QTest::keyClick(WidgetOf(h), 'A', Qt::ShiftModifier);
        QTest::keyClick(WidgetOf(h), 'b');
    };
    const std::vector<std::pair<WPARAM, bool>> expected = { { 'A', true }, { 'b', false } };
    {
        SCOPED_TRACE("handled at once");
        seenChars.clear();
        typeTwo();
        EXPECT_EQ(seenChars, expected);
        EXPECT_EQ(Text(h), "Ab");
    }
    {
        SCOPED_TRACE("fetched by a message loop");
        seenChars.clear();
        SetWindowText(h, "");
        // The timer fires only once the loop below lets Qt handle events, so both keys are pressed
        // and released from within the loop.
        QTimer::singleShot(0, typeTwo);
        MSG m;
        // Stops once both characters are seen; the bound of 500 rounds makes a lost character fail
        // the comparison below instead of hanging the test.
        for (int i = 0; i < 500 && seenChars.size() < expected.size(); ++i) {
            if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        EXPECT_EQ(seenChars, expected);
        EXPECT_EQ(Text(h), "Ab");
    }
}

} // namespace
