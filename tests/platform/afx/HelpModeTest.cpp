// Tests of the frame's help mode (Shift+F1) and its answer to F1: the pointer and the prompt
// while it lasts, the help context a toolbar button, a menu command, an accelerator or a click
// elsewhere gives (and the command not run), Escape and the right button leaving it, keys kept
// from the windows, and F1 asking the frame around the focus.
#include "AfxTestSupport.h"
#include "TlvResources.h"
#include "resource.h"
#include "win/ResourceTable.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// The tests drive a real MDI frame with a tool bar and a status bar, and judge the outcome by what
// is left behind: the frame's m_bHelpMode flag, the override cursor, the text of the status pane
// and the list of WinHelp calls the application stored. Input is either sent straight to the frame
// or posted and then pumped, so that PreTranslateMessage sees it before any window does. Two
// counters on the frame tell whether a command ran. The fixture builds the frame before the bars,
// because both bars are its children.
constexpr UINT kCmdDisabled = 32910; // its update handler disables it

// An application that records the help asked of it instead of showing any.
class CHelpRecordingApp : public CWinApp {
public:
    CHelpRecordingApp()
        : CWinApp("HelpModeTest")
    {
    }
    // Does not call the base class, so no help viewer starts. Calls pile up in order, which is why
    // tests clear the list between steps.
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override { m_calls.push_back({ dwData, nCmd }); }
    struct Call {
        DWORD_PTR dwData;
        UINT nCmd;
        // Lets a test compare whole lists, so an extra or missing help call fails as well as a
        // wrong context.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> m_calls;
};

class CHelpFrame : public CMDIFrameWnd {
public:
    afx_msg void OnFileNew() { ++m_cNew; }
    afx_msg void OnDisabled() { ++m_cDisabled; }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    int m_cNew = 0;
    int m_cDisabled = 0;
    DECLARE_MESSAGE_MAP()
};

// The disabled command has a handler as well as an update handler, so if it ever ran, m_cDisabled
// would show it.
BEGIN_MESSAGE_MAP(CHelpFrame, CMDIFrameWnd)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(kCmdDisabled, OnDisabled)
ON_UPDATE_COMMAND_UI(kCmdDisabled, OnUpdateDisabled)
END_MESSAGE_MAP()

const UINT kButtons[] = { ID_FILE_NEW, ID_SEPARATOR, kCmdDisabled };
// The separator as first indicator makes pane 0 the message pane, the one MessagePane() reads.
const UINT kIndicators[] = { ID_SEPARATOR };

class HelpModeTest : public AfxWindowTest {
public: // the case tables' lambdas reach the fixture through a reference
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        // Must come before LoadFrame and LoadBitmap, which look up IDR_MAINFRAME among the
        // resources.
        TlvRegisterResources();
        m_app = std::make_unique<CHelpRecordingApp>();
        m_app->m_hInstance = ::GetModuleHandle(nullptr);
        AfxSetResourceHandle(m_app->m_hInstance);
        // A frame window deletes itself once its window is destroyed, so nothing here deletes it.
        m_pMain = new CHelpFrame;
        ASSERT_TRUE(m_pMain->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        m_app->m_pMainWnd = m_pMain;
        ASSERT_TRUE(m_toolBar.Create(m_pMain, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR));
        ASSERT_TRUE(m_toolBar.LoadBitmap(IDR_MAINFRAME));
        ASSERT_TRUE(m_toolBar.SetButtons(kButtons, int(std::size(kButtons))));
        ASSERT_TRUE(m_statusBar.Create(m_pMain, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
        ASSERT_TRUE(m_statusBar.SetIndicators(kIndicators, int(std::size(kIndicators))));
        m_pMain->MoveWindow(0, 0, 640, 480);
        m_pMain->ShowWindow(SW_SHOWNORMAL);
        m_pMain->RecalcLayout();
        // No idle loop runs in the test, so the idle update is sent by hand; it is what disables
        // the kCmdDisabled button before any click.
        m_pMain->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        m_hMain = m_pMain->m_hWnd;
    }
    void TearDown() override
    {
        // Works from the saved handle because m_pMain dangles once the window is gone. The window
        // goes first, while the application object still exists.
        if (::IsWindow(m_hMain))
            ::DestroyWindow(m_hMain);
        m_app.reset();
        AfxSetResourceHandle(nullptr);
        AfxWindowTest::TearDown();
        tlv::win::ClearResourceTables();
    }

    // Delivers what is queued the way the pump does: PreTranslateMessage first.
    void Pump()
    {
        MSG msg;
        // PeekMessage ends the loop on an empty queue, where GetMessage would wait.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!m_app->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
    void Post(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        ASSERT_TRUE(::PostMessage(hWnd, msg, wParam, lParam));
    }
    void ClickButton(UINT nID)
    {
        CRect rect;
        // GetItemRect wants an index, not a command. The separator takes one too, so ID_FILE_NEW
        // is item 0 and kCmdDisabled item 2.
        m_toolBar.GetItemRect(m_toolBar.CommandToIndex(nID), &rect);
        LPARAM lParam = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        Post(m_toolBar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        Post(m_toolBar.m_hWnd, WM_LBUTTONUP, 0, lParam);
        Pump();
    }
    void EnterHelpMode()
    {
        m_app->OnContextHelp();
        // Help mode is still on when OnContextHelp returns, so input can be queued afterwards. A
        // failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(m_pMain->m_bHelpMode);
    }
    CString MessagePane() { return m_statusBar.GetPaneText(0); }

    std::unique_ptr<CHelpRecordingApp> m_app;
    CHelpFrame* m_pMain = nullptr;
    HWND m_hMain = nullptr;
    CToolBar m_toolBar;
    CStatusBar m_statusBar;
};

using Call = CHelpRecordingApp::Call;

TEST_F(HelpModeTest, ShiftF1ShowsTheHelpPointerAndPromptUntilHelpModeEnds)
{
    EXPECT_FALSE(m_pMain->m_bHelpMode);
    EXPECT_EQ(tlv::win::GetOverrideCursor(), nullptr);
    EnterHelpMode();
    HCURSOR hcur = tlv::win::GetOverrideCursor();
    ASSERT_NE(hcur, nullptr);
    // The program's own cursor resource, not the system's stand-in.
    EXPECT_NE(hcur, ::LoadCursor(nullptr, IDC_HELP));
    EXPECT_EQ(std::string(MessagePane()), "Select an object on which to get Help");

    // Escape leaves it and shows no help.
    Post(m_hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(m_pMain->m_bHelpMode);
    EXPECT_EQ(tlv::win::GetOverrideCursor(), nullptr);
    EXPECT_EQ(std::string(MessagePane()), "For Help, press F1");
    EXPECT_TRUE(m_app->m_calls.empty());

    // So does a right click.
    EnterHelpMode();
    Post(m_toolBar.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    Pump();
    EXPECT_FALSE(m_pMain->m_bHelpMode);
    EXPECT_TRUE(m_app->m_calls.empty());
}

TEST_F(HelpModeTest, WhatIsPickedInHelpModeGivesItsHelpContextAndDoesNotRun)
{
    struct Case {
        const char* name;
        std::function<void(HelpModeTest&)> pick;
        Call expected;
    };
    const Case cases[] = {
        { "toolbar button", [](HelpModeTest& t) { t.ClickButton(ID_FILE_NEW); },
            { HID_BASE_COMMAND + ID_FILE_NEW, HELP_CONTEXT } },
        { "disabled toolbar button", [](HelpModeTest& t) { t.ClickButton(kCmdDisabled); },
            { HID_BASE_COMMAND + kCmdDisabled, HELP_CONTEXT } },
        { "menu command", [](HelpModeTest& t) { t.m_pMain->SendMessage(WM_COMMAND, ID_FILE_NEW, 0); },
            { HID_BASE_COMMAND + ID_FILE_NEW, HELP_CONTEXT } },
        { "disabled menu command",
            [](HelpModeTest& t) { t.m_pMain->SendMessage(WM_COMMAND, kCmdDisabled, 0); },
            { HID_BASE_COMMAND + kCmdDisabled, HELP_CONTEXT } },
        { "accelerator (F1)",
            [](HelpModeTest& t) {
                // In help mode F1 counts as the accelerator of ID_HELP, so the expected context is
                // that command's and not the frame's.
                t.Post(t.m_hMain, WM_KEYDOWN, VK_F1, 0);
                t.Pump();
            },
            { HID_BASE_COMMAND + ID_HELP, HELP_CONTEXT } },
        { "click beside the buttons: the frame's resource",
            [](HelpModeTest& t) {
                CRect rect;
                t.m_toolBar.GetClientRect(&rect);
                // The bar spans the frame but holds only two buttons and a separator, so a point
                // three pixels from its right edge hits none of them.
                t.Post(t.m_toolBar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.right - 3, 3));
                t.Pump();
            },
            { HID_BASE_RESOURCE + IDR_MAINFRAME, HELP_CONTEXT } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_app->m_calls.clear();
        // Each pick ends help mode, so every row has to enter it again.
        EnterHelpMode();
        c.pick(*this);
        EXPECT_FALSE(m_pMain->m_bHelpMode);
        EXPECT_EQ(tlv::win::GetOverrideCursor(), nullptr);
        EXPECT_EQ(m_app->m_calls, std::vector<Call> { c.expected });
        // The counters are not reset between rows, so one command that ran would fail this row and
        // all later ones.
        EXPECT_EQ(m_pMain->m_cNew, 0);
        EXPECT_EQ(m_pMain->m_cDisabled, 0);
    }

    // Out of help mode the same button runs its command again.
    m_app->m_calls.clear();
    ClickButton(ID_FILE_NEW);
    // Also shows that ClickButton really hits the button, so the zero counts above do not come
    // from missed clicks.
    EXPECT_EQ(m_pMain->m_cNew, 1);
    EXPECT_TRUE(m_app->m_calls.empty());
}

TEST_F(HelpModeTest, KeysOtherThanAcceleratorsReachNoWindowInHelpMode)
{
    HWND hEdit = ::CreateWindow(
        "Edit", "", WS_CHILD | WS_VISIBLE, 10, 60, 200, 20, m_hMain, nullptr, nullptr, nullptr);
    ASSERT_NE(hEdit, nullptr);
    EnterHelpMode();
    Post(hEdit, WM_KEYDOWN, 'A', 0);
    // Posted besides the key press, which TranslateMessage would turn into a character of its own;
    // if either got through, the edit control would hold text.
    Post(hEdit, WM_CHAR, 'a', 0);
    Pump();
    char sz[16] = {};
    ::GetWindowText(hEdit, sz, sizeof(sz));
    EXPECT_STREQ(sz, "");
    EXPECT_TRUE(m_pMain->m_bHelpMode);
    // No input ended help mode here, so the test ends it itself.
    m_pMain->ExitHelpMode();
    ::DestroyWindow(hEdit);
}

TEST_F(HelpModeTest, F1AsksTheFrameAroundTheFocus)
{
    // The main frame answers with its resource; a window without a frame leaves it to the contents.
    m_pMain->SetFocus();
    m_app->OnHelp();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(m_app->m_calls, (std::vector<Call> { { HID_BASE_RESOURCE + IDR_MAINFRAME, HELP_CONTEXT } }));

    m_app->m_calls.clear();
    HWND hRaw = RawTop();
    ::ShowWindow(hRaw, SW_SHOW);
    ::SetFocus(hRaw);
    m_app->OnHelp();
    EXPECT_EQ(m_app->m_calls, (std::vector<Call> { { 0, HELP_CONTENTS } }));
}

} // namespace

namespace {

TEST_F(HelpModeTest, InHelpModeTheMenusOfferCommandsNothingHandles)
{
    // The Message menu: no class of this test handles Send, so it is normally disabled.
    HMENU hBar = ::GetMenu(m_hMain);
    ASSERT_NE(hBar, nullptr);
    HMENU hMessage = nullptr;
    UINT nIndex = 0;
    for (int i = 0; i < ::GetMenuItemCount(hBar) && !hMessage; ++i) {
        HMENU hSub = ::GetSubMenu(hBar, i);
        // Finds the popup by its content, not its position. GetMenuState gives -1 when the popup
        // lacks the command.
        if (hSub && ::GetMenuState(hSub, ID_MESSAGE_SEND, MF_BYCOMMAND) != UINT(-1)) {
            hMessage = hSub;
            nIndex = UINT(i);
        }
    }
    ASSERT_NE(hMessage, nullptr);
    auto grayed = [&] {
        // Item states are refreshed only when a popup opens, so each check sends the opening
        // message before reading the state.
        m_pMain->SendMessage(WM_INITMENUPOPUP, WPARAM(hMessage), MAKELPARAM(nIndex, FALSE));
        return (::GetMenuState(hMessage, ID_MESSAGE_SEND, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    EXPECT_TRUE(grayed());
    EnterHelpMode();
    EXPECT_FALSE(grayed());
    m_pMain->ExitHelpMode();
    // The item must turn gray again, so the state given in help mode does not stick.
    EXPECT_TRUE(grayed());
}

} // namespace
