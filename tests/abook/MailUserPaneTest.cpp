// The mail-user pane and its rows on the real personal address book: the default columns and
// the chooser's offer, distribution lists bold with the two-persons picture while the entry-type
// column is shown, the details dialog on a double-click or Enter with a silent Cancel, refused
// entries and details reported with their messages, and the frame that says why when the
// address book's root cannot be opened.
#include "ABookFixture.h"

namespace {

// Starts each test with the personal address book selected in the tree and its three entries in
// the list.
class MailUserPaneTest : public ABookTest {
protected:
    void SetUp() override
    {
        ABookTest::SetUp();
        if (HasFatalFailure())
            return;
        ClickABookRow(ABookRowNamed("Personal Address Book"));
        // Also shows that Fred Foster, who lives in the subcontainer, is not listed with its
        // parent's entries. The tests below rely on these names and on this order.
        ASSERT_EQ(ListNames(), (std::vector<std::string> { "Ann Archer", "Bob Baker", "Team" }));
    }
    // How many pixels of a row's Name cell are not the background: more for a bold name.
    int NameInk(LONG lRow)
    {
        Settle();
        const QImage img = Grab(m_abook.List().m_hWnd);
        const int cy = int(m_abook.List().GetRowHeight());
        // The Name cell starts after the 20-pixel entry-type column, or at the left edge once that
        // column is gone. For row 2 at a height of 18 the area is 150 by 18 at (20, 36), that is
        // 2700 pixels, less those in the window colour. A selection's highlight would count as ink
        // too, so compare a row only with itself in the same state.
        const int x = m_abook.List().GetObjTypeColumn() >= 0 ? 20 : 0;
        const QRect rc(x, int(lRow) * cy, 150, cy);
        return rc.width() * rc.height() - CountColour(img, rc, Rgb(::GetSysColor(COLOR_WINDOW)));
    }
};

TEST_F(MailUserPaneTest, ANewPaneShowsTheDefaultColumnsAndTheChooserOffersTheOthers)
{
    CABListView& pane = *m_abook.pEntries;
    // Fatal, because the loop below reads columns 0 to 2.
    ASSERT_EQ(pane.GetColumnCount(), 3);
    struct Expected {
        UINT nIDName;
        ULONG ulPropTag;
        int cxWidth;
    } expected[] = {
        { IDS_ENTRYTYPE, PR_OBJECT_TYPE, 20 },
        { IDS_NAME, PR_DISPLAY_NAME, 150 },
        { IDS_EMAILADDRESS, PR_EMAIL_ADDRESS, 150 },
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pane.GetColumn(i).m_nIDName, expected[i].nIDName) << i;
        EXPECT_EQ(pane.GetColumn(i).m_ulPropTag, expected[i].ulPropTag) << i;
        EXPECT_EQ(pane.GetColumn(i).m_cxWidth, expected[i].cxWidth) << i;
    }
    std::vector<std::string> available;
    // The hook is set before the command is sent: the command runs the dialog modally and does not
    // return until the hook has closed it. Cancel leaves the pane's columns as they were.
    WhenModal([&](HWND hDlg) {
        HWND hList = ::GetDlgItem(hDlg, IDC_AVAILABLE);
        const int c = int(::SendMessage(hList, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < c; ++i) {
            char sz[64] = "";
            ::SendMessage(hList, LB_GETTEXT, WPARAM(i), LPARAM(sz));
            available.push_back(sz);
        }
        ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
    });
    // From the tree: the frame hands View > Columns... to the mail-user pane.
    m_abook.pFrame->SetActiveView(m_abook.pContainers);
    m_abook.pFrame->SendMessage(WM_COMMAND, ID_VIEW_COLUMNS, 0);
    // The two names are what the chooser offers beyond the three columns already shown, compared
    // in the order of the list box.
    EXPECT_EQ(available, (std::vector<std::string> { "Address Type", "Comments" }));
}

TEST_F(MailUserPaneTest, ListsAreBoldWithTwoPersonsUntilTheEntryTypeColumnGoes)
{
    // The comma makes Settle run before the window is grabbed, so the picture shows finished
    // painting.
    const QImage img = (Settle(), Grab(m_abook.List().m_hWnd));
    CBitmap* pbmUsers = theApp.GetBitmapMailUsers();
    const int cy = int(m_abook.List().GetRowHeight());
    struct Case {
        const char* name;
        // The left edge of the picture in the strip of 16-pixel cells: the first cell for a mail
        // user, the second for a list.
        int xPicture;
    } cases[] = { { "Ann Archer", 0 }, { "Team", 16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG lRow = ListRowNamed(c.name);
        ASSERT_GE(lRow, 0);
        // On the window colour, or on the highlight colour when the row is selected.
        const int y = int(lRow) * cy + (cy - 16) / 2;
        // The picture sits 4 pixels in and centred in the row, for example 1 pixel down in a row
        // of 18. The strip's upper cells are drawn on the window colour and the lower ones, from y
        // = 16, on the highlight colour; either will do, so the test does not depend on the
        // selection.
        EXPECT_TRUE(HasCellAt(img, 4, y, StripCell(pbmUsers, c.xPicture, 0))
            || HasCellAt(img, 4, y, StripCell(pbmUsers, c.xPicture, 16)));
    }
    // "Team" and "Bob Baker" have similar lengths; the list's ink is the bolder.
    const int cTeamBold = NameInk(ListRowNamed("Team"));
    // Both counts are taken before the column goes, since they are compared with the same rows
    // afterwards.
    const int cAnn = NameInk(ListRowNamed("Ann Archer"));

    // Without the entry-type column every row is drawn in the normal font.
    CABListView& pane = *m_abook.pEntries;
    // Entry 0 of the current columns is the entry type. LB_SETCURSEL sends no notification, so the
    // hook sends LBN_SELCHANGE itself, as a user's click would, before it presses Remove and then
    // OK.
    WhenModal([](HWND hDlg) {
        HWND hCurrent = ::GetDlgItem(hDlg, IDC_CURRENT);
        ::SendMessage(hCurrent, LB_SETCURSEL, 0, 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDC_CURRENT, LBN_SELCHANGE), LPARAM(hCurrent));
        ::SendMessage(::GetDlgItem(hDlg, IDC_REMOVE), BM_CLICK, 0, 0);
        ::SendMessage(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
    });
    m_abook.pFrame->SendMessage(WM_COMMAND, ID_VIEW_COLUMNS, 0);
    ASSERT_EQ(pane.GetColumnCount(), 2);
    EXPECT_EQ(m_abook.List().GetObjTypeColumn(), -1);
    // The same text is measured twice, so a difference in ink comes from the weight of the font
    // and not from the length of the name. NameInk follows the cell to its new left edge.
    const int cTeamNormal = NameInk(ListRowNamed("Team"));
    EXPECT_GT(cTeamBold, cTeamNormal) << "the list was bold, now it is not";
    EXPECT_EQ(NameInk(ListRowNamed("Ann Archer")), cAnn) << "mail users stay normal";
}

TEST_F(MailUserPaneTest, DoubleClickAndEnterOpenTheDetailsAndCancelIsSilent)
{
    struct Case {
        const char* name;
        bool fEnter;
    } cases[] = { { "double-click", false }, { "Enter", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG lRow = ListRowNamed("Bob Baker");
        ASSERT_GE(lRow, 0);
        // Declared inside the loop, so a second pass that opens nothing cannot succeed with the
        // first pass's name.
        std::string strShown;
        m_boxes.clear();
        WhenModal([&](HWND hDlg) {
            char sz[64] = "";
            ::GetDlgItemText(hDlg, IDC_MAPI_DISPLAYNAME, sz, sizeof sz);
            strShown = sz;
            ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
        });
        if (c.fEnter) {
            // Enter has no position of its own, so a click first makes Bob Baker the list's
            // current row. A double-click names its row by where it lands.
            Click(m_abook.List().m_hWnd, EntryRowPoint(lRow));
            Settle();
            WhenModal([&](HWND hDlg) {
                char sz[64] = "";
                ::GetDlgItemText(hDlg, IDC_MAPI_DISPLAYNAME, sz, sizeof sz);
                strShown = sz;
                ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
            });
            PressKey(m_abook.List().m_hWnd, VK_RETURN);
        } else {
            DoubleClick(m_abook.List().m_hWnd, EntryRowPoint(lRow));
        }
        Settle();
        // The name read from the dialog shows that the details belong to the row that was hit.
        EXPECT_EQ(strShown, "Bob Baker");
        EXPECT_TRUE(m_boxes.empty());
    }
}

TEST_F(MailUserPaneTest, AFrameWhoseRootCannotBeOpenedSaysWhyAndCloses)
{
    auto* pFaulty = new CFaultyAddrBook(theApp.m_pAdrBook);
    // Set before the window is opened, because the root is opened while the frame is being made.
    // The fixture's own window already exists and is not affected.
    pFaulty->m_fRootFails = true;
    theApp.m_pAdrBook = pFaulty;
    SABook b = OpenABook();
    // The frame has to survive the failure, as it is what shows the message in place of its panes.
    ASSERT_NE(b.pFrame, nullptr);
    ASSERT_NE(b.pFrame->GetFailureText(), nullptr);
    CString strText;
    b.pFrame->GetFailureText()->GetWindowText(strText);
    // The text must hold both the general message and the name of the error code. They are
    // searched for separately, so the wording around them is free.
    EXPECT_NE(std::string(strText).find(StringOf(IDS_ABOOKROOTFAILED)), std::string::npos) << strText;
    EXPECT_NE(std::string(strText).find(SzDecodeScodeFn(MAPI_E_NO_ACCESS)), std::string::npos) << strText;
    EXPECT_FALSE(b.pFrame->m_wndSplitter.IsWindowVisible());
    const std::vector<std::string> lines = TraceLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), FailureLine("OpenEntry", MAPI_E_NO_ACCESS)), lines.end());
    // The reason is given in the window itself, so no message box may come up as well.
    EXPECT_TRUE(m_boxes.empty());

    // Close, pressed with the mouse, ends the window.
    CButton* pClose = b.pFrame->GetFailureClose();
    ASSERT_NE(pClose, nullptr);
    CRect rc;
    // Client coordinates, since the click is sent to the button's own window.
    pClose->GetClientRect(&rc);
    Click(pClose->m_hWnd, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    Settle();
    // Only the pointer values are compared. The frame may be destroyed by now, so b.pFrame must
    // not be dereferenced here.
    EXPECT_NE(ActiveABook().pFrame, b.pFrame);
}

TEST_F(MailUserPaneTest, RefusedEntriesAndDetailsAreReportedButACancelIsNot)
{
    auto* pFaulty = new CFaultyAddrBook(theApp.m_pAdrBook);
    theApp.m_pAdrBook = pFaulty;
    CString strNewEntry;
    // Builds the expected box from the same format string: the general message and the name of the
    // code fill its two places.
    AfxFormatString2(strNewEntry, IDS_MAPIFAILURE, StringOf(IDS_NEWENTRYFAILED).c_str(),
        SzDecodeScodeFn(MAPI_E_NO_ACCESS));
    struct Case {
        const char* name;
        UINT nID;
        HRESULT hrNewEntry;
        HRESULT hrDetails;
        // The boxes a case must bring up, in order. A refused new entry names the error code,
        // refused details give a fixed message, and MAPI_E_USER_CANCEL gives an empty list for
        // both commands.
        std::vector<std::string> boxes;
    } cases[] = {
        { "new entry refused", ID_FILE_NEWRECIPIENT, MAPI_E_NO_ACCESS, S_OK, { std::string(strNewEntry) } },
        { "new entry cancelled", ID_FILE_NEWRECIPIENT, MAPI_E_USER_CANCEL, S_OK, {} },
        { "details refused", ID_FILE_OPEN, S_OK, MAPI_E_NOT_FOUND, { StringOf(IDS_ACCESSFAILED) } },
        { "details cancelled", ID_FILE_OPEN, S_OK, MAPI_E_USER_CANCEL, {} },
    };
    // Opening acts on the selected entry, so one is chosen before the loop. None of the cases
    // changes the list, so the choice holds for all four.
    Click(m_abook.List().m_hWnd, EntryRowPoint(ListRowNamed("Ann Archer")));
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results are set in each pass, so a refusal from the case before does not carry
        // over.
        pFaulty->m_hrNewEntry = c.hrNewEntry;
        pFaulty->m_hrDetails = c.hrDetails;
        m_boxes.clear();
        AnswerBoxes({});
        // Makes the entries pane the active view, so that the command sent to the frame is routed
        // to it.
        m_abook.pFrame->SetActiveView(m_abook.pEntries);
        m_abook.pFrame->SendMessage(WM_COMMAND, c.nID, 0);
        Settle();
        // The whole list is compared, so a box too many fails the case just as a missing one does.
        EXPECT_EQ(m_boxes, c.boxes);
    }
}

} // namespace
