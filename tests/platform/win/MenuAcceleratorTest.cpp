// Accelerators and the window's menu: a command whose menu item is grayed does nothing, the owner
// can update the item on WM_INITMENUPOPUP first, and a real key press reaches the translation
// through the message filter of the pump.
#include "MenuTestSupport.h"
#include "win/detail/Input_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QKeyEvent>

namespace {

// Sends Ctrl+key presses through an accelerator table for a frame with a sample menu and reads the
// resulting WM_COMMAND messages from the recorder's log. The first tests call the translation
// directly through Press, which fakes the Ctrl state around a handmade message. The last two start
// from Qt key events at a child window and reach the translation through the message filter or a
// PeekMessage loop. The filter and the noted key state are shared beyond one test, so teardown
// resets both.
class MenuAcceleratorTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ACCEL entries[] = { { FVIRTKEY | FCONTROL, 'N', 100 }, { FVIRTKEY | FCONTROL, 'T', 200 },
            { FVIRTKEY | FCONTROL, 'Q', 999 } };
        table = CreateAcceleratorTable(entries, 3);
        frame = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetMenu(frame, menu.bar);
    }
    void TearDown() override
    {
        // The filter translates with the table, so it is removed before the table is destroyed.
        tlv::win::SetMessageFilter(nullptr);
        tlv::win::detail::NoteKey(VK_CONTROL, false);
        DestroyAcceleratorTable(table);
        WindowTest::TearDown();
    }
    // Translates Ctrl+key as a pump would; returns the commands the frame got.
    std::vector<WPARAM> Press(WORD key, BOOL* translated = nullptr)
    {
        // Limits the result to the commands of this one press.
        Recorder::Get().log.clear();
        // The message holds no modifier state, so without this the Ctrl entries would not match.
        tlv::win::detail::NoteKey(VK_CONTROL, true);
        MSG msg { frame, WM_KEYDOWN, key, 0, 0, { 0, 0 } };
        BOOL t = TranslateAccelerator(frame, table, &msg);
        tlv::win::detail::NoteKey(VK_CONTROL, false);
        if (translated)
            *translated = t;
        std::vector<WPARAM> out;
        for (const Logged& l : Recorder::Get().Of(WM_COMMAND))
            out.push_back(l.wParam);
        return out;
    }
    SampleMenu menu;
    HACCEL table = nullptr;
    HWND frame = nullptr;
};

TEST_F(MenuAcceleratorTest, GrayedMenuItemsStopTheirAccelerators)
{
    struct Case {
        const char* name;
        WORD key;
        UINT grayId; // 0: nothing grayed
        // The whole wParam is compared: a high word of 1 marks an accelerator, so command 100
        // arrives as 65536 + 100 = 65636.
        std::vector<WPARAM> commands;
    } cases[] = {
        { "enabled item", 'N', 0, { MAKEWPARAM(100, 1) } },
        { "grayed item", 'N', 100, {} },
        { "another popup's item grayed", 'T', 210, { MAKEWPARAM(200, 1) } },
        { "grayed item in the second popup", 'T', 200, {} },
        { "command without a menu item", 'Q', 100, { MAKEWPARAM(999, 1) } },
    };
    for (const Case& c : cases) {
        // Undoes the graying of the case before, as all cases share one menu.
        EnableMenuItem(menu.bar, 100, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(menu.bar, 200, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(menu.bar, 210, MF_BYCOMMAND | MF_ENABLED);
        if (c.grayId)
            EnableMenuItem(menu.bar, c.grayId, MF_BYCOMMAND | MF_GRAYED);
        BOOL translated = FALSE;
        EXPECT_EQ(Press(c.key, &translated), c.commands) << c.name;
        EXPECT_TRUE(translated) << c.name; // the key was an accelerator either way
    }
}

TEST_F(MenuAcceleratorTest, TheOwnerUpdatesTheItemOnInitMenuPopupFirst)
{
    bool allow = false;
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        // Sets the state only when the popup is announced, so the press gives the right result
        // only if the translation sends this message before it looks at the item.
        if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == menu.file)
            EnableMenuItem(menu.file, 100, MF_BYCOMMAND | (allow ? MF_ENABLED : MF_GRAYED));
        return false;
    };
    EXPECT_TRUE(Press('N').empty());
    auto order = Recorder::Get().Messages(frame);
    // No WM_COMMAND follows, as the item was grayed in between.
    EXPECT_EQ(order, (std::vector<UINT> { WM_INITMENU, WM_INITMENUPOPUP }));
    allow = true;
    EXPECT_EQ(Press('N'), (std::vector<WPARAM> { MAKEWPARAM(100, 1) }));
}

// The filter function receives nothing but the message, so the frame and table reach it through
// these globals. They must be set before the filter is installed.
HWND filterFrame = nullptr;
HACCEL filterTable = nullptr;

BOOL TranslateThroughTable(MSG* msg)
{
    return TranslateAccelerator(filterFrame, filterTable, msg);
}

TEST_F(MenuAcceleratorTest, ARealKeyPressInAChildIsTranslatedForTheFrame)
{
    HWND view = Child(frame, 7, { 0, 0, 100, 100 });
    // The key goes to the child, while the command has to arrive at the frame.
    SetFocus(view);
    filterFrame = frame;
    filterTable = table;
    tlv::win::SetMessageFilter(TranslateThroughTable);
    Recorder::Get().log.clear();
    QTest::keyClick(tlv::win::detail::Lookup(view)->widget.data(), Qt::Key_N, Qt::ControlModifier);
    Pump();
    // Asks for commands to any window, so a count of one also rules out a second one sent to the
    // view.
    auto commands = Recorder::Get().Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].hwnd, frame);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(100, 1));
    // The translated key-down never reached the view.
    for (const Logged& l : Recorder::Get().Of(WM_KEYDOWN, view))
        EXPECT_NE(l.wParam, WPARAM('N'));
}

TEST_F(MenuAcceleratorTest, TheClassicPumpGetsTheChildsKeyToTranslate)
{
    HWND view = Child(frame, 7, { 0, 0, 100, 100 });
    SetFocus(view);
    QWidget* widget = tlv::win::detail::Lookup(view)->widget.data();
    // The posted event must be on the heap, as Qt takes ownership of it. It waits in the queue
    // until the loop below fetches messages.
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier));
    Recorder::Get().log.clear();
    MSG msg {};
    bool translated = false;
    // Ends after ten messages at most, so a key that never comes fails the test instead of hanging
    // it.
    for (int i = 0; i < 10 && !translated && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_KEYDOWN && msg.wParam == 'N') {
            EXPECT_EQ(msg.hwnd, view);
            translated = TranslateAccelerator(frame, table, &msg);
        } else {
            DispatchMessage(&msg);
        }
    }
    EXPECT_TRUE(translated);
    auto commands = Recorder::Get().Of(WM_COMMAND, frame);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(100, 1));
    // Only a press was posted, with no release, so the key would otherwise stay noted as down for
    // later tests.
    tlv::win::detail::NoteKey('N', false);
}

} // namespace
