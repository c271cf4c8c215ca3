// Tests of the application object: the profile functions on telvane.ini, the nesting wait cursor,
// and CCmdUI on a control (the state an update handler gives, and disabling without a handler).
#include "AfxTestSupport.h"

#include <string>

namespace {

// Checks the application object and its command plumbing against real windows and a real profile
// file. Each test builds its own application or command target on the stack, drives it directly
// rather than through a running message loop, and reads the effect back. Commands and update
// requests enter through OnCmdMsg or CCmdUI::DoUpdate and reach handlers through the message maps
// declared here. The help test replaces WinHelp with a recorder, so the outcome of a help command
// can be compared as data.
class CTestApp : public CWinApp {
public:
    CTestApp()
        : CWinApp("AppTest")
    {
    }
};

TEST(WinAppTest, ProfileValuesRoundTripThroughTheProfileFile)
{
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszProfileName, "telvane.ini");

    std::string longValue(700, 'x'); // longer than the first read buffer
    struct Case {
        const char* entry;
        std::string value;
    };
    // Leading and doubled blanks must survive the round trip. The empty value must come back as ""
    // and not as "default", because the entry exists.
    const Case cases[] = {
        { "Plain", "MS Sans Serif,8" },
        { "Blanks", "  inner  blanks" },
        { "Long", longValue },
        { "Empty", "" },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app.WriteProfileString("AppTest", c.entry, c.value.c_str())) << c.entry;
        EXPECT_EQ(std::string(app.GetProfileString("AppTest", c.entry, "default")), c.value) << c.entry;
    }
    EXPECT_EQ(app.GetProfileString("AppTest", "Missing", "default"), "default");
    EXPECT_EQ(app.GetProfileString("AppTest", "Missing"), "");

    ASSERT_TRUE(app.WriteProfileInt("AppTest", "Number", -42));
    // GetProfileInt returns an unsigned value, so the stored -42 arrives as 4294967254 and needs
    // the cast to compare equal.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("AppTest", "Number", 5)), -42);
    EXPECT_EQ(app.GetProfileInt("AppTest", "NoNumber", 5), 5U);
    // A null entry name deletes the whole section, which also leaves no test values behind in the
    // profile file.
    app.WriteProfileString("AppTest", nullptr, nullptr);
    EXPECT_EQ(app.GetProfileInt("AppTest", "Number", 5), 5U) << "the section is gone";
}

TEST(WinAppTest, WaitCursorNestsAndRestoresThePreviousCursor)
{
    CTestApp app;
    HCURSOR hArrow = ::LoadCursor(nullptr, IDC_ARROW);
    HCURSOR hWait = ::LoadCursor(nullptr, IDC_WAIT);
    ::SetCursor(hArrow);
    {
        // The inner block ends this object's life before the final cursor checks. The nesting
        // depth goes 1 here, 2 after BeginWaitCursor, 1 after EndWaitCursor and 0 at the closing
        // brace, where the arrow returns.
        CWaitCursor outer;
        EXPECT_EQ(::GetCursor(), hWait);
        app.BeginWaitCursor();
        ::SetCursor(hArrow); // something changed it meanwhile
        // Puts the wait cursor back without adding a level, so the single EndWaitCursor below
        // still matches the single BeginWaitCursor.
        app.RestoreWaitCursor();
        EXPECT_EQ(::GetCursor(), hWait);
        app.EndWaitCursor();
        EXPECT_EQ(::GetCursor(), hWait) << "still one level deep";
    }
    EXPECT_EQ(::GetCursor(), hArrow);
    app.EndWaitCursor(); // unbalanced: no effect
    EXPECT_EQ(::GetCursor(), hArrow);
}

enum : UINT { ID_HANDLED = 500, ID_UPDATED = 501, ID_UNHANDLED = 502, ID_PASSED_ON = 503 };

class CCommandWnd : public CWnd {
public:
    afx_msg void OnHandled() { }
    afx_msg void OnUpdateUpdated(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(1);
        pCmdUI->SetText("Updated");
    }
    afx_msg void OnUpdatePassedOn(CCmdUI* pCmdUI)
    {
        // The check mark is set before the request is passed on, so a handler may change the state
        // and still count as not having answered.
        pCmdUI->SetCheck(1);
        pCmdUI->ContinueRouting();
    }
    DECLARE_MESSAGE_MAP()
};

// ID_UNHANDLED is left out on purpose: with neither a command nor an update handler, its control
// must end up disabled. ID_UPDATED has only an update handler, whose own settings decide the
// state.
BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
ON_UPDATE_COMMAND_UI(ID_PASSED_ON, OnUpdatePassedOn)
ON_COMMAND(ID_HANDLED, OnHandled)
ON_UPDATE_COMMAND_UI(ID_UPDATED, OnUpdateUpdated)
END_MESSAGE_MAP()

class CmdUITest : public AfxWindowTest { };

TEST_F(CmdUITest, ControlItemsTakeTheirStateFromTheCommandTarget)
{
    CCommandWnd target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, "target", WS_OVERLAPPED, 0, 0, 300, 100, nullptr, nullptr));
    struct Case {
        const char* name;
        UINT nID;
        BOOL expectedEnabled;
        UINT expectedCheck;
        const char* expectedText;
    };
    const Case cases[] = {
        { "a handler but no update handler: enabled", ID_HANDLED, TRUE, BST_UNCHECKED, "button" },
        { "the update handler's state", ID_UPDATED, FALSE, BST_CHECKED, "Updated" },
        { "no handler at all: disabled", ID_UNHANDLED, FALSE, BST_UNCHECKED, "button" },
    };
    for (const Case& c : cases) {
        CButton button;
        ASSERT_TRUE(
            button.Create("button", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(0, 0, 80, 20), &target, c.nID));
        CCmdUI state;
        // m_pOther makes the update act on a control instead of a menu item. A new CCmdUI per case
        // keeps one case's state out of the next.
        state.m_nID = c.nID;
        state.m_pOther = &button;
        // TRUE asks for the control to be disabled when the target has no handler for the ID.
        state.DoUpdate(&target, TRUE);
        EXPECT_EQ(button.IsWindowEnabled(), c.expectedEnabled) << c.name;
        EXPECT_EQ(static_cast<UINT>(button.GetCheck()), c.expectedCheck) << c.name;
        CString text;
        button.GetWindowText(text);
        EXPECT_EQ(text, c.expectedText) << c.name;
        button.DestroyWindow();
    }
    target.DestroyWindow();
}

// An update handler that continues the routing does not count as handling the update, so the next
// target of a routing chain is asked as well.
TEST_F(CmdUITest, ContinueRoutingLetsTheNextTargetAnswer)
{
    CCommandWnd target;
    CCmdUI state;
    state.m_nID = ID_PASSED_ON;
    EXPECT_FALSE(target.OnCmdMsg(ID_PASSED_ON, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr));
    EXPECT_FALSE(state.m_bContinueRouting) << "reset for the next target";
    // The same CCmdUI is used again. If the continue flag were still set from the first call, this
    // handled update would also be reported as unhandled.
    state.m_nID = ID_UPDATED;
    EXPECT_TRUE(target.OnCmdMsg(ID_UPDATED, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr));
}

// F1 asks the window with the focus and its parents for their own help before the application's.
class CHelpApp : public CWinApp {
public:
    CHelpApp()
        : CWinApp("HelpTest")
    {
    }
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override { calls.emplace_back(dwData, nCmd); }
    std::vector<std::pair<DWORD_PTR, UINT>> calls;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
ON_COMMAND(ID_HELP_INDEX, CWinApp::OnHelpIndex)
ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
END_MESSAGE_MAP()

class CHelpWnd : public CWnd {
public:
    BOOL m_fOwnHelp = FALSE;
    int m_cAsked = 0;
    // The result tells the caller whether this window gave help itself: zero lets the search go on
    // to the parent, nonzero ends it.
    afx_msg LRESULT OnCommandHelp(WPARAM, LPARAM)
    {
        ++m_cAsked;
        return m_fOwnHelp;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpWnd, CWnd)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

TEST_F(CmdUITest, HelpCommandsAskTheFocusWindowsThenTheApplication)
{
    CHelpApp app;
    CHelpWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    CHelpWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &frame, 1));
    // The search for help starts at the focus window, so the child is asked before the frame.
    child.SetFocus();
    using Call = std::pair<DWORD_PTR, UINT>;
    struct Case {
        const char* name;
        UINT nID;
        BOOL fFrameHelps;
        int cChildAsked;
        int cFrameAsked;
        std::vector<Call> calls;
    };
    // The child never offers help, so F1 always reaches the frame. In the last two rows the frame
    // would help but is not asked, which shows that only ID_HELP searches the windows.
    const Case cases[] = {
        { "F1, nobody's own help: the contents", ID_HELP, FALSE, 1, 1, { { 0, HELP_CONTENTS } } },
        { "F1, the frame's own help", ID_HELP, TRUE, 1, 1, {} },
        { "Help > Index", ID_HELP_INDEX, TRUE, 0, 0, { { 0, HELP_CONTENTS } } },
        { "Help > Using Help", ID_HELP_USING, TRUE, 0, 0, { { 0, HELP_HELPONHELP } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.calls.clear();
        child.m_cAsked = frame.m_cAsked = 0;
        frame.m_fOwnHelp = c.fFrameHelps;
        EXPECT_TRUE(app.OnCmdMsg(c.nID, static_cast<int>(CN_COMMAND), nullptr, nullptr));
        EXPECT_EQ(child.m_cAsked, c.cChildAsked);
        EXPECT_EQ(frame.m_cAsked, c.cFrameAsked);
        EXPECT_EQ(app.calls, c.calls);
    }
    child.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
