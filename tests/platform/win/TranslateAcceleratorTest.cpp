// TranslateAccelerator: which key messages become WM_COMMAND for which window, with the modifiers
// taken from the key state and Alt from the system-key context bit.
#include "WindowTestSupport.h"
#include "win/detail/Input_p.h"

namespace {

// Tests store their accelerator table in the fixture, which destroys it even when an ASSERT ends
// the test early.
class TranslateAcceleratorTest : public WindowTest {
protected:
    void TearDown() override
    {
        // The modifier state is kept outside the fixture, so both keys are released here;
        // otherwise a Shift or Ctrl left down by the last case would carry over into the next
        // test.
        tlv::win::detail::NoteKey(VK_SHIFT, false);
        tlv::win::detail::NoteKey(VK_CONTROL, false);
        if (table)
            DestroyAcceleratorTable(table);
        WindowTest::TearDown();
    }
    // Null means that there is nothing to destroy. A test that assigns a table leaves its
    // destruction to TearDown.
    HACCEL table = nullptr;
};

TEST_F(TranslateAcceleratorTest, KeysBecomeCommands)
{
    // An entry holds flags, key and command. Modifiers must match exactly, so Ctrl+Shift+N does
    // not fire the Ctrl+N entry. Without FVIRTKEY the key is a character code, which is matched
    // against WM_CHAR.
    ACCEL entries[] = {
        { FVIRTKEY | FCONTROL, 'N', 57600 },
        { FVIRTKEY | FSHIFT, VK_F1, 57668 },
        { FVIRTKEY | FALT, VK_BACK, 57643 },
        { FVIRTKEY, VK_F10, 40 },
        { 0, 'q', 41 },
    };
    table = CreateAcceleratorTable(entries, static_cast<int>(std::size(entries)));
    HWND frame = Top();
    HWND focus = Child(frame, 5, { 0, 0, 10, 10 });
    const LPARAM altDown = LPARAM(1) << 29;
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        bool shift, control;
        int command; // 0: not translated
    } cases[] = {
        { "Ctrl+N", WM_KEYDOWN, 'N', 0, false, true, 57600 },
        { "N without Ctrl", WM_KEYDOWN, 'N', 0, false, false, 0 },
        { "Ctrl+Shift+N", WM_KEYDOWN, 'N', 0, true, true, 0 },
        { "Shift+F1", WM_KEYDOWN, VK_F1, 0, true, false, 57668 },
        { "Alt+Backspace", WM_SYSKEYDOWN, VK_BACK, altDown, false, false, 57643 },
        { "Backspace alone", WM_KEYDOWN, VK_BACK, 0, false, false, 0 },
        { "F10 is a system key without Alt", WM_SYSKEYDOWN, VK_F10, 0, false, false, 40 },
        { "typed q", WM_CHAR, 'q', 0, false, false, 41 },
        { "key up is never translated", WM_KEYUP, 'N', 0, false, true, 0 },
        { "a mouse message", WM_LBUTTONDOWN, 0, 0, false, false, 0 },
    };
    for (const Case& c : cases) {
        // Clearing the log for each case drops the messages of window creation and the commands of
        // earlier cases, so the count below belongs to this case alone.
        Recorder::Get().log.clear();
        tlv::win::detail::NoteKey(VK_SHIFT, c.shift);
        tlv::win::detail::NoteKey(VK_CONTROL, c.control);
        MSG msg { focus, c.message, c.key, c.lParam, 0, { 0, 0 } };
        EXPECT_EQ(TranslateAccelerator(frame, table, &msg), c.command ? TRUE : FALSE) << c.name;
        auto commands = Recorder::Get().Of(WM_COMMAND);
        if (!c.command) {
            EXPECT_TRUE(commands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].hwnd, frame) << c.name; // the window given, not the one with the focus
        // The high word 1 marks a command that came from an accelerator. For command 57600
        // (0xE100) the whole wParam is 0x1E100.
        EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.command, 1)) << c.name;
        EXPECT_EQ(commands[0].lParam, 0) << c.name;
    }
}

// The message and table would translate with a valid window; each call spoils one argument: no
// window, no message, or a table already destroyed.
TEST_F(TranslateAcceleratorTest, BadArgumentsTranslateNothing)
{
    ACCEL entry { FVIRTKEY, VK_F1, 1 };
    table = CreateAcceleratorTable(&entry, 1);
    HWND frame = Top();
    MSG msg { frame, WM_KEYDOWN, VK_F1, 0, 0, { 0, 0 } };
    EXPECT_FALSE(TranslateAccelerator(nullptr, table, &msg));
    EXPECT_FALSE(TranslateAccelerator(frame, table, nullptr));
    // A second table is used for the destroyed handle, so that the fixture's own table is still
    // destroyed just once.
    HACCEL gone = CreateAcceleratorTable(&entry, 1);
    DestroyAcceleratorTable(gone);
    EXPECT_FALSE(TranslateAccelerator(frame, gone, &msg));
    EXPECT_TRUE(Recorder::Get().Of(WM_COMMAND).empty());
}

} // namespace
