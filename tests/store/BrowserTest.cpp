// The store browser window as a whole: the commands each pane enables, View > Columns... and
// Object Properties... from either pane, further windows from View > Message Store, the show
// state remembered across windows and runs, and mail from another profile appearing unasked.
#include "StoreFixture.h"
#include "platform/mapi/postoffice/PoSession.h"

#include "mapi/postoffice/Transport.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;
namespace po = tlv::mapi::postoffice;

// Drives a store browser window through its menu commands and checks what its panes, dialogs and
// settings then report. Steps that answer a modal dialog are queued before the command that opens
// it, and Settle follows so that the results have arrived when they are read. m_browser holds the
// window under test; once that window is closed or the application restarted, ActiveBrowser has to
// supply a new one. The arrival fixture sets up its own start instead, with two profiles on one
// post office, so that a second session can send mail to the mailbox on show.
class BrowserTest : public StoreTest {
protected:
    // The lines of the property inspector's list and the value shown for PR_DISPLAY_NAME.
    struct SInspected {
        std::vector<std::string> tags;
        std::string name;
    };
    // Activates pActive, then lets two queued steps work the dialog: the first collects the tags
    // and selects PR_DISPLAY_NAME, the second reads the value and closes. The steps write into
    // result by reference, so they have to run before this returns. If no dialog opens, tags and
    // name stay empty and the caller's checks fail.
    SInspected Inspect(CView* pActive)
    {
        SInspected result;
        m_browser.pFrame->SetActiveView(pActive);
        WhenModalSteps({
            [&](HWND hDlg) {
                HWND hList = ::GetDlgItem(hDlg, IDC_PROPLIST);
                const int c = int(::SendMessage(hList, LB_GETCOUNT, 0, 0));
                for (int i = 0; i < c; ++i) {
                    // LB_GETTEXT is given no buffer size, so a line has to fit in 127 characters
                    // and its terminator.
                    char sz[128] = "";
                    ::SendMessage(hList, LB_GETTEXT, WPARAM(i), LPARAM(sz));
                    result.tags.push_back(sz);
                    // LB_SETCURSEL does not notify the parent window. The LBN_SELCHANGE is
                    // therefore sent by hand; without it the dialog would not learn of the
                    // selection.
                    if (result.tags.back() == "PR_DISPLAY_NAME") {
                        ::SendMessage(hList, LB_SETCURSEL, WPARAM(i), 0);
                        ::SendMessage(
                            hDlg, WM_COMMAND, MAKEWPARAM(IDC_PROPLIST, LBN_SELCHANGE), LPARAM(hList));
                    }
                }
            },
            [&](HWND hDlg) {
                char sz[128] = "";
                ::GetDlgItemText(hDlg, IDC_PROPVALUE, sz, sizeof sz);
                result.name = sz;
                ::SendMessage(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0); // "Close"
            },
        });
        m_browser.pFrame->SendMessage(WM_COMMAND, ID_DEBUG_OBJECTPROPERTIES, 0);
        Settle();
        return result;
    }
};

TEST_F(BrowserTest, EachPaneEnablesItsOwnCommands)
{
    // The two flags are the state expected with the folder pane active and with the contents pane
    // active. Save and the two print commands are expected to be off in both.
    struct Case {
        UINT nID;
        const char* name;
        BOOL fFolders;
        BOOL fContents;
    } cases[] = {
        { ID_FILE_OPEN, "File > Open", FALSE, TRUE },
        { ID_FILE_DELETE, "File > Delete", FALSE, TRUE },
        { ID_FILE_NEWFOLDER, "File > New Folder...", TRUE, FALSE },
        { ID_FILE_RENAME, "File > Rename...", TRUE, FALSE },
        { ID_FILE_SAVE, "File > Save", FALSE, FALSE },
        { ID_FILE_PRINT, "File > Print...", FALSE, FALSE },
        { ID_FILE_PRINT_PREVIEW, "File > Print Preview", FALSE, FALSE },
        { ID_VIEW_COLUMNS, "View > Columns...", TRUE, TRUE },
        { ID_DEBUG_OBJECTPROPERTIES, "Object Properties...", TRUE, TRUE },
        { ID_VIEW_MESSAGESTORE, "View > Message Store", TRUE, TRUE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is asked again after each change of active view, because the answer depends on
        // which pane is active.
        m_browser.pFrame->SetActiveView(m_browser.pFolders);
        EXPECT_EQ(EnabledIn(m_browser.pFrame, c.nID), c.fFolders) << "folder pane active";
        m_browser.pFrame->SetActiveView(m_browser.pContents);
        EXPECT_EQ(EnabledIn(m_browser.pFrame, c.nID), c.fContents) << "contents pane active";
    }
}

TEST_F(BrowserTest, ObjectPropertiesInspectsTheSelectedFolderFromEitherPane)
{
    ClickTreeRow(RowNamed("Zeta"));
    // The casts give both pointers the one type that the braced list needs.
    for (CView* pView :
        { static_cast<CView*>(m_browser.pFolders), static_cast<CView*>(m_browser.pContents) }) {
        SCOPED_TRACE(pView == m_browser.pFolders ? "folder pane" : "contents pane");
        SInspected got = Inspect(pView);
        EXPECT_NE(std::find(got.tags.begin(), got.tags.end(), "PR_DISPLAY_NAME"), got.tags.end());
        // PR_CONTENT_COUNT is a property of folders, so finding it shows that the contents pane,
        // too, hands over the folder and not a message.
        EXPECT_NE(std::find(got.tags.begin(), got.tags.end(), "PR_CONTENT_COUNT"), got.tags.end());
        EXPECT_EQ(got.name, "Zeta");
    }
}

TEST_F(BrowserTest, ViewColumnsOpensTheContentsPanesChooserWhileTheTreeHasTheFocus)
{
    m_browser.pFrame->SetActiveView(m_browser.pFolders);
    m_browser.Tree().SetFocus();
    std::string strCaption;
    // Starts at -1 so that a chooser that never opened differs from one with an empty list.
    int cCurrent = -1;
    WhenModal([&](HWND hDlg) {
        char sz[64] = "";
        ::GetWindowText(hDlg, sz, sizeof sz);
        strCaption = sz;
        cCurrent = int(::SendDlgItemMessage(hDlg, IDC_CURRENT, LB_GETCOUNT, 0, 0));
        ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
    });
    PressKey(m_browser.Tree().m_hWnd, 0); // nothing: the focus stays in the tree
    m_browser.pFrame->SendMessage(WM_COMMAND, ID_VIEW_COLUMNS, 0);
    EXPECT_EQ(strCaption, "Configure Table");
    EXPECT_EQ(cCurrent, 5);
}

TEST_F(BrowserTest, ViewMessageStoreOpensAFurtherIndependentWindow)
{
    ASSERT_EQ(BrowserCount(), 1);
    ClickTreeRow(RowNamed("Zeta"));
    MainFrame()->SendMessage(WM_COMMAND, ID_VIEW_MESSAGESTORE, 0);
    Settle();
    EXPECT_EQ(BrowserCount(), 2);
    SBrowser second = ActiveBrowser();
    ASSERT_NE(second.pFrame, nullptr);
    EXPECT_NE(second.pFrame, m_browser.pFrame);
    // A further window starts at the subtree's root folder, not at the folder selected in the
    // first window.
    EXPECT_EQ(BinaryProp(second.pDoc->GetSelectedFolder(), PR_ENTRYID), m_subtree);
    EXPECT_EQ(SelectedFolderId(), m_zeta) << "the first window keeps its folder";
}

TEST_F(BrowserTest, TheShowStateFollowsTheLastStoreWindowAndOutlivesTheRun)
{
    // The command goes to the main frame, so this also works when no store window is left open.
    auto openAnother = [&] {
        MainFrame()->SendMessage(WM_COMMAND, ID_VIEW_MESSAGESTORE, 0);
        Settle();
        return ActiveBrowser();
    };
    EXPECT_EQ(CStoreFrame::m_nDefCmdShow, SW_SHOWNORMAL) << "no setting yet";
    m_browser.pFrame->MDIMaximize();
    Settle();
    EXPECT_EQ(CStoreFrame::m_nDefCmdShow, SW_SHOWMAXIMIZED);
    m_browser.pFrame->SendMessage(WM_CLOSE);
    Settle();
    // The frame in m_browser has been closed, so b stands for the open window until the restart
    // fills m_browser again.
    SBrowser b = openAnother();
    ASSERT_NE(b.pFrame, nullptr);
    EXPECT_TRUE(b.pFrame->IsZoomed());

    // Minimizing changes nothing.
    b.pFrame->ShowWindow(SW_MINIMIZE);
    Settle();
    EXPECT_EQ(CStoreFrame::m_nDefCmdShow, SW_SHOWMAXIMIZED);

    // After a restart the first window opens maximized too.
    MainFrame()->DestroyWindow();
    // The main window is already destroyed, so its pointer is cleared before ExitInstance and the
    // second InitInstance run.
    theApp.m_pMainWnd = nullptr;
    theApp.ExitInstance();
    // The default of 0 differs from SW_SHOWMAXIMIZED, so a setting that was not written fails
    // here.
    EXPECT_EQ(theApp.GetProfileInt("Settings", "StoreShowCmd", 0), UINT(SW_SHOWMAXIMIZED));
    // Static members outlive the simulated restart. Set back to normal, they can't supply the
    // maximized state, which then has to come from the saved setting.
    CStoreFrame::m_nDefCmdShow = CStoreFrame::m_nDefCmdShowOld = SW_SHOWNORMAL;
    DropPendingMessages();
    ASSERT_TRUE(theApp.InitInstance());
    Settle();
    m_browser = ActiveBrowser();
    ASSERT_NE(m_browser.pFrame, nullptr);
    EXPECT_TRUE(m_browser.pFrame->IsZoomed());

    // Restored: the next one opens normal.
    m_browser.pFrame->MDIRestore();
    Settle();
    EXPECT_EQ(CStoreFrame::m_nDefCmdShow, SW_SHOWNORMAL);
    b = openAnother();
    EXPECT_FALSE(b.pFrame->IsZoomed());
}

// Mail from another profile through the post office.
class ArrivalTest : public StoreTest {
protected:
    // Calls HeronTest::SetUp and not StoreTest's, because both profiles have to exist before
    // InitInstance runs. A belongs to Ann and B to Bob, and the shared PostOffice directory is
    // what lets mail pass between them.
    void SetUp() override
    {
        HeronTest::SetUp();
        DropPendingMessages();
        po::SetSpoolerIdleInterval(0ms);
        const std::string strPostOffice = m_strBase + "/postoffice";
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        // Set once MAPIInitialize has succeeded. TearDown runs even if a later assertion stops
        // SetUp, and it must not uninitialize what was never initialized.
        m_fInitialized = true;
        for (const char* pszProfile : { "A", "B" }) {
            std::map<std::string, std::string> settings { { "Mailbox", *pszProfile == 'A' ? "ann" : "bob" },
                { "DisplayName", *pszProfile == 'A' ? "Ann Archer" : "Bob Baker" },
                { "PostOffice", strPostOffice } };
            ASSERT_EQ(tlv::mapi::HrCreateProfile(pszProfile, settings, *pszProfile == 'A'), S_OK);
        }
        // Static, because theApp keeps the pointer after SetUp has returned.
        static char cmdLine[] = "";
        theApp.m_lpCmdLine = cmdLine;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(theApp.InitInstance());
        m_pB = std::make_unique<po::test::CProfileSession>("B");
        ASSERT_TRUE(m_pB->Ok());
        Settle();
        m_browser = ActiveBrowser();
        ASSERT_NE(m_browser.pFrame, nullptr);
        m_browser.pFrame->MoveWindow(0, 0, 900, 500);
        Settle();
    }
    void TearDown() override
    {
        // Bob's session goes first, while MAPI is still initialized; MAPIUninitialize comes last.
        m_pB.reset();
        FormTest::TearDown();
        if (m_fInitialized)
            MAPIUninitialize();
    }
    static void PumpUntilIdle()
    {
        // Alternates between post office and windows, since work in one can cause work in the
        // other. It stops when no spooler is busy, or after 50 rounds without reporting a failure,
        // which leaves the verdict to the caller's checks.
        for (int i = 0; i < 50; ++i) {
            po::test::PumpUntilIdle();
            Settle();
            if (!po::SpoolersBusy())
                break;
        }
    }
    bool m_fInitialized = false;
    std::unique_ptr<po::test::CProfileSession> m_pB;
};

TEST_F(ArrivalTest, MailFromAnotherProfileAppearsInTheOpenListAndTheTreeUnasked)
{
    ClickTreeRow(RowNamed("Inbox"));
    ASSERT_EQ(SelectedFolderId(), BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID));
    const QRgb rgbWindow = Rgb(::GetSysColor(COLOR_WINDOW));
    // Another row selected, so the Inbox row shows its font on the window colour.
    m_browser.Tree().SetCurSel(RowNamed("Outbox"));
    Settle();
    // Counts the pixels in the Inbox row's text area that don't have the window colour. In a row
    // 16 pixels high the area is 120 * 16 = 1920 pixels; if 1700 are window colour, the result is
    // 220. Bold text gives a higher count.
    auto inkedInbox = [&] {
        const QImage img = Grab(m_browser.Tree().m_hWnd);
        CRect rc;
        m_browser.Tree().GetItemRect(RowNamed("Inbox"), &rc);
        const QRect rcText(20 + 36, rc.top, 120, rc.Height());
        return rcText.width() * rcText.height() - CountColour(img, rcText, rgbWindow);
    };
    // Both reference values have to be taken before the mail is sent.
    const int cNormal = inkedInbox();
    const LONG cBefore = m_browser.List().GetCount();

    po::test::SOutgoing o;
    o.subject = "Lunch?";
    o.to = { { MAPI_TO, "ann@localhost" } };
    ASSERT_EQ(m_pB->Send(o), S_OK);
    PumpUntilIdle();

    EXPECT_EQ(m_browser.List().GetCount(), cBefore + 1);
    const std::vector<std::string> rows = ListRows();
    auto it = std::find_if(rows.begin(), rows.end(),
        [](const std::string& r) { return r.find("|Lunch?|") != std::string::npos; });
    ASSERT_NE(it, rows.end());
    // The row starts with a bar because the icon cell has no text; the bar, nine letters of name
    // and the closing bar make 11 characters.
    EXPECT_EQ(it->substr(0, 11), "|Bob Baker|");
    // Unread: its row's flags lack MSGFLAG_READ, so it is drawn bold; the Inbox turns bold.
    LPMAPITABLE ptbl = nullptr;
    ASSERT_EQ(m_browser.List().GetTable(&ptbl), S_OK);
    // Uses the position among the list's rows as the row number in the table, so both must be in
    // the same order.
    ASSERT_EQ(ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(it - rows.begin()), nullptr), S_OK);
    LPSRowSet prws = nullptr;
    ASSERT_EQ(ptbl->QueryRows(1, TBL_NOADVANCE, &prws), S_OK);
    ASSERT_EQ(prws->cRows, 1u);
    // Confirms that the second column holds the flags before Value.l is read as such.
    EXPECT_EQ(prws->aRow[0].lpProps[1].ulPropTag, ULONG(PR_MESSAGE_FLAGS));
    EXPECT_EQ(prws->aRow[0].lpProps[1].Value.l & MSGFLAG_READ, 0);
    FreeRowSet(prws);
    EXPECT_GT(inkedInbox(), cNormal);
}

} // namespace
