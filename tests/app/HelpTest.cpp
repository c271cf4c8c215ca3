// The program's help on the real guide and a started application: Help > Index, Using Help and F1
// open the help window at their pages (F1 at the page of the window with the focus), a link of
// the guide is followed, Shift+F1 then a toolbar button or a menu command opens that command's
// topic without running it (or shows its prompt when the guide has none), Escape leaves help
// mode, a missing guide gives a message box, and every topic the program names exists.
#include "../platform/win/HelpWindowTestSupport.h"
#include "HeronFixture.h"
#include "app/HELPTOPIC.h"
#include "app/MAINFRM.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Both paths live as long as the program, which matters because the application object is handed a
// bare pointer into kGuideIndex. kGuideIndex is built from kGuide, so it has to stay below it.
const std::string kGuide = TLV_GUIDE_SOURCE_DIR;
const std::string kGuideIndex = kGuide + "/index.html";

// Runs the application's real start-up for each test, then drives the main window with messages.
// Each helper that acts pumps the queue before it returns, so a test can check the result on its
// next line.
class HelpTest : public HeronTest {
public: // the case tables' lambdas reach the fixture through a reference
    void SetUp() override
    {
        HeronTest::SetUp();
        // The path is in place before InitInstance, so start-up already sees the guide.
        theApp.m_pszHelpFilePath = kGuideIndex.c_str();
        // m_lpCmdLine takes a writable string, and the array is static so that it outlives SetUp.
        static char cmdLine[] = "";
        theApp.m_lpCmdLine = cmdLine;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(theApp.InitInstance());
        // The cast gives null when start-up left no main window or one of another type. The
        // assertion then fails SetUp, and the test body is not run with a null m_pMain.
        m_pMain = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        ASSERT_NE(m_pMain, nullptr);
        Pump();
    }
    void TearDown() override
    {
        HeronTest::TearDown();
        theApp.m_pszHelpFilePath = nullptr;
    }

    // Delivers what is queued as the application's pump does.
    void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message the application takes here, such as an accelerator key, must not be
            // dispatched a second time.
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
    void Command(UINT nID)
    {
        // SendMessage returns after the handler has run; the pump then delivers whatever the
        // handler posted.
        m_pMain->SendMessage(WM_COMMAND, nID, 0);
        Pump();
    }
    void ClickButton(UINT nID)
    {
        CToolBar& bar = m_pMain->m_wndToolBox;
        CRect rect;
        // The rectangle is in the toolbar's client coordinates, which is what the mouse messages
        // carry. Press and release are posted rather than sent, so they pass through
        // PreTranslateMessage in Pump, and the release is already queued while the press is
        // handled.
        bar.GetItemRect(bar.CommandToIndex(nID), &rect);
        LPARAM lParam = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        ::PostMessage(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, lParam);
        Pump();
    }
    // The help window, or null when none is shown.
    static HWND HelpWindow()
    {
        for (HWND top : tlv::win::detail::TopLevelWindows()) {
            char sz[64] = {};
            ::GetClassName(top, sz, sizeof(sz));
            // A hidden viewer window counts as no help window.
            if (std::string(sz) == HELPVIEWER_CLASS && ::IsWindowVisible(top))
                return top;
        }
        return nullptr;
    }
    // The page shown, relative to the guide's folder.
    static std::string ShownPage()
    {
        HWND h = HelpWindow();
        if (!h)
            return "(no help window)";
        std::string source = HelpSource(h);
        // The folder is made canonical so that symbolic links do not spoil the prefix test, and
        // the slash stops a sibling folder with a longer name from matching. With the folder
        // "/g/", the source "/g/messages.html#new" gives "messages.html#new". A page elsewhere
        // keeps its full path, which then shows in the failure.
        std::string folder = std::filesystem::canonical(kGuide).string() + "/";
        return source.rfind(folder, 0) == 0 ? source.substr(folder.size()) : source;
    }
    // A new message window (File > New), active and with the focus.
    CMDIChildWnd* OpenMessageWindow()
    {
        Command(ID_FILE_NEW);
        CMDIChildWnd* pChild = m_pMain->MDIGetActive();
        // The focus is set explicitly because F1 picks its page by the window that has it. The
        // result is null when no child window became active.
        if (pChild && pChild->GetActiveView())
            pChild->GetActiveView()->SetFocus();
        return pChild;
    }
    int MDIChildren() const
    {
        int c = 0;
        // Walks the direct children of the MDI client window, hidden ones included.
        for (HWND h = ::GetWindow(m_pMain->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            ++c;
        return c;
    }

    // Borrowed from theApp; the base TearDown destroys the window.
    CMainFrame* m_pMain = nullptr;
};

TEST_F(HelpTest, HelpMenuAndF1OpenTheGuideAtTheirPagesInOneWindow)
{
    struct Case {
        const char* name;
        std::function<void(HelpTest&)> act;
        std::string page;
        std::string title;
    };
    // The cases share one running application, so their order matters: the third needs the store
    // browser from start-up still active, the fourth opens a message window over it, and the last
    // closes every child window.
    const Case cases[] = {
        { "Help > Index", [](HelpTest& t) { t.Command(ID_HELP_INDEX); }, "index.html",
            "Telvane Help: Contents" },
        { "Help > Using Help", [](HelpTest& t) { t.Command(ID_HELP_USING); }, "using-help.html",
            "Telvane Help: Using Help" },
        { "F1 in the store browser start-up opens",
            [](HelpTest& t) {
                CMDIChildWnd* pChild = t.m_pMain->MDIGetActive();
                // A failed assertion in a lambda leaves only the lambda; the loop below still goes
                // on to its own checks.
                ASSERT_NE(pChild, nullptr);
                ASSERT_NE(pChild->GetActiveView(), nullptr);
                pChild->GetActiveView()->SetFocus();
                t.Command(ID_HELP);
            },
            "store-browser.html", "Telvane Help: The message store browser" },
        { "F1 in a message window",
            [](HelpTest& t) {
                ASSERT_NE(t.OpenMessageWindow(), nullptr);
                t.Command(ID_HELP);
            },
            "messages.html", "Telvane Help: Composing and sending" },
        { "F1 on the main window with no window inside it",
            [](HelpTest& t) {
                // The limit of ten keeps a window that refuses to close from hanging the test; the
                // assertion after the loop reports one that is left.
                for (int i = 0; i < 10 && t.m_pMain->MDIGetActive(); ++i) {
                    t.m_pMain->MDIGetActive()->SendMessage(WM_CLOSE);
                    t.Pump();
                }
                ASSERT_EQ(t.MDIChildren(), 0);
                t.m_pMain->SetFocus();
                t.Command(ID_HELP);
            },
            "index.html", "Telvane Help: Contents" },
    };
    HWND hFirst = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*this);
        HWND h = HelpWindow();
        ASSERT_NE(h, nullptr);
        if (!hFirst)
            hFirst = h;
        EXPECT_EQ(h, hFirst); // one help window, reused
        EXPECT_EQ(ShownPage(), c.page);
        char sz[256] = {};
        ::GetWindowText(h, sz, sizeof(sz));
        EXPECT_EQ(std::string(sz), c.title);
    }
    // Covers all the cases at once, since m_boxes is not cleared between them.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HelpTest, ALinkOfTheGuideIsFollowed)
{
    Command(ID_HELP_INDEX);
    ASSERT_NE(HelpWindow(), nullptr);
    ASSERT_TRUE(ClickText(HelpWindow(), "The message store browser"));
    EXPECT_EQ(ShownPage(), "store-browser.html");
    ASSERT_TRUE(ClickText(HelpWindow(), "Contents"));
    EXPECT_EQ(ShownPage(), "index.html");
}

TEST_F(HelpTest, HelpModeOpensTheTopicOfWhatIsPickedWithoutRunningIt)
{
    struct Case {
        const char* name;
        std::function<void(HelpTest&)> pick;
        std::string page; // empty: no help window
        std::string box; // the prompt shown instead
    };
    const Case cases[] = {
        { "toolbar File New", [](HelpTest& t) { t.ClickButton(ID_FILE_NEW); }, "messages.html#new", "" },
        { "toolbar Reply (disabled for a new message)", [](HelpTest& t) { t.ClickButton(ID_MESSAGE_REPLY); },
            "messages.html#reading", "" },
        { "menu View > Columns", [](HelpTest& t) { t.Command(ID_VIEW_COLUMNS); },
            "store-browser.html#columns", "" },
        { "menu File > Close, which the guide does not describe",
            [](HelpTest& t) { t.Command(ID_FILE_CLOSE); }, "", "Close the active window" },
        { "a click into the message window",
            [](HelpTest& t) {
                CWnd* pView = t.m_pMain->MDIGetActive()->GetActiveView();
                ASSERT_NE(pView, nullptr);
                ::PostMessage(pView->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                t.Pump();
            },
            "messages.html", "" },
    };
    // Opened once for all cases: the Close case needs a window it could close, and the last case
    // needs a view to click into.
    ASSERT_NE(OpenMessageWindow(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
        m_boxes.clear();
        // Taken before help mode starts, as the measure for whether the picked command ran.
        int cChildren = MDIChildren();
        // Shift+F1 through the accelerator table, as the user presses it.
        tlv::win::SetModalHook([this](HWND hwnd) {
            // Records every modal window, even one without an OK button, so a dialog opened by a
            // command that did run would also upset the comparison of m_boxes.
            m_boxes.push_back(tlv::win::GetMessageBoxText(hwnd));
            tlv::win::PressMessageBoxButton(hwnd, IDOK);
        });
        // Command has to return with help mode still on, so the mode cannot be a loop inside the
        // handler; otherwise the pick below would never be delivered.
        Command(ID_CONTEXT_HELP);
        ASSERT_TRUE(m_pMain->m_bHelpMode);
        ASSERT_NE(tlv::win::GetOverrideCursor(), nullptr);
        c.pick(*this);
        EXPECT_FALSE(m_pMain->m_bHelpMode);
        EXPECT_EQ(tlv::win::GetOverrideCursor(), nullptr);
        // File New would have raised the count by one and File Close lowered it by one.
        EXPECT_EQ(MDIChildren(), cChildren); // nothing opened or closed
        if (c.page.empty())
            EXPECT_EQ(HelpWindow(), nullptr);
        else
            EXPECT_EQ(ShownPage(), c.page);
        // Compares the whole list: no box at all when a topic opens, exactly one with the prompt
        // otherwise. For File > Close the list must be just "Close the active window".
        EXPECT_EQ(m_boxes, c.box.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.box });
    }

    // Escape leaves help mode; the next click works as usual.
    ::HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
    // The mode is entered afresh, as each pick above has ended it.
    Command(ID_CONTEXT_HELP);
    ASSERT_TRUE(m_pMain->m_bHelpMode);
    ::PostMessage(m_pMain->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(m_pMain->m_bHelpMode);
    EXPECT_EQ(tlv::win::GetOverrideCursor(), nullptr);
    EXPECT_EQ(HelpWindow(), nullptr);
}

TEST_F(HelpTest, AMissingGuideGivesAMessageBoxNamingItsFolder)
{
    // The fixture empties m_strBase before each test, so this folder cannot exist.
    const std::string strMissing = m_strBase + "/no-guide";
    const std::string strIndex = strMissing + "/index.html";
    // Changed after start-up, so the test relies on the path being read when help is asked for.
    theApp.m_pszHelpFilePath = strIndex.c_str();
    for (UINT nID : { ID_HELP_INDEX, ID_HELP_USING }) {
        m_boxes.clear();
        Command(nID);
        EXPECT_EQ(HelpWindow(), nullptr);
        // Must stop the test on a wrong count, because the next check reads m_boxes[0]. The
        // expected text names the folder, without "/index.html".
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0],
            "The Telvane user guide could not be found. It should be in\n" + strMissing
                + "\n\nReinstall Telvane to get the guide back.");
    }
}

// The page and section of a topic exist in the guide as written.
TEST_F(HelpTest, EveryTopicAndEveryToolbarButtonLeadsToAnExistingSection)
{
    auto exists = [](const std::string& topic) {
        // For "messages.html#new" the page is "messages.html" and the text searched for is
        // id="new", in double quotes. Without a '#', find gives npos, substr keeps the whole
        // topic, and an openable file is enough.
        std::string page = topic.substr(0, topic.find('#'));
        std::ifstream in(kGuide + "/" + page);
        if (!in)
            return false;
        if (topic.find('#') == std::string::npos)
            return true;
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("id=\"" + topic.substr(topic.find('#') + 1) + "\"") != std::string::npos;
    };
    for (auto table : { CommandHelpTopics(), WindowHelpTopics() })
        for (const SHelpTopic& t : table)
            EXPECT_TRUE(exists(t.pszPage)) << t.nID << " " << t.pszPage;
    EXPECT_TRUE(exists(kszHelpContents));
    EXPECT_TRUE(exists(kszHelpUsing));

    CToolBar& bar = m_pMain->m_wndToolBox;
    for (int i = 0; i < bar.GetCount(); ++i) {
        // Separators hold a place in the toolbar but have no command to look up.
        if (UINT nID = bar.GetItemID(i); nID != ID_SEPARATOR) {
            // Help contexts of commands are the command's number plus HID_BASE_COMMAND. Only the
            // presence of a topic is checked here; the table loop above checks that sections
            // exist.
            EXPECT_NE(HelpTopicFor(HID_BASE_COMMAND + nID), nullptr) << "button " << nID;
        }
    }
}

} // namespace
