// The address-book browser on the real address book (the post office's directory and the
// personal address book with mail users, a list and a subcontainer), driven by real input: the
// first container selected, the tree's glyphs and books and its right-click rebuild, the commands
// each pane enables, New Recipient from either pane, rename, Tab between the panes and the show
// state kept apart from the store browser's.
#include "ABookFixture.h"

namespace {

class ABookBrowserTest : public ABookTest { };

TEST_F(ABookBrowserTest, StartSelectsTheFirstContainerAndListsItsEntriesExpandingNothing)
{
    const std::vector<std::string> tree = ABookTree();
    ASSERT_EQ(tree.size(), 2u) << "the directory and the personal address book, neither expanded";
    for (const std::string& line : tree)
        EXPECT_EQ(line.find('+'), std::string::npos) << line;
    EXPECT_EQ(m_abook.Tree().GetCurSel(), 0);
    EXPECT_EQ(SelectedName(), tree[0]);
    EXPECT_EQ(std::string(m_abook.pDoc->GetTitle()), tree[0]);
    EXPECT_FALSE(ListNames().empty()) << "the first container's entries are listed";

    // The personal address book lists its own entries, not the subcontainer's.
    ClickABookRow(ABookRowNamed("Personal Address Book"));
    EXPECT_EQ(SelectedName(), "Personal Address Book");
    EXPECT_EQ(ListNames(), (std::vector<std::string> { "Ann Archer", "Bob Baker", "Team" }));
}

TEST_F(ABookBrowserTest, TreeRowsShowTheirGlyphAndOpenOrClosedBookAndAreNeverBold)
{
    CABookTableView& tv = m_abook.Tree();
    const int iPab = ABookRowNamed("Personal Address Book");
    ASSERT_GE(iPab, 0);
    ASSERT_TRUE(tv.ExpandRow(iPab));
    Settle();
    ClickABookRow(ABookRowNamed("Friends"));
    Pump();
    ASSERT_EQ(SelectedName(), "Friends");
    const QImage img = Grab(tv.m_hWnd);
    CBitmap* pbmBooks = theApp.GetBitmapABooks();
    CBitmap* pbmOutline = theApp.GetBitmapOutline();
    const QRgb rgbWindow = Rgb(::GetSysColor(COLOR_WINDOW));
    const std::string strDirectory = DirectoryName();
    struct Case {
        std::string row;
        int cxIndent;
        int xGlyph; // -1: no glyph
        int xIcon;
    } cases[] = {
        { "Personal Address Book", 4, 16, 0 }, // expanded, with a subcontainer
        { "Friends", 20, -1, 16 }, // selected: the open book
        { strDirectory, 4, -1, 0 }, // no subcontainers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int i = ABookRowNamed(c.row);
        ASSERT_GE(i, 0);
        CRect rc;
        tv.GetItemRect(i, &rc);
        const int y = rc.top + (rc.Height() - 16) / 2;
        if (c.xGlyph >= 0)
            EXPECT_TRUE(HasCellAt(img, c.cxIndent, y, StripCell(pbmOutline, c.xGlyph, 0)));
        else
            EXPECT_EQ(
                CountColour(img, QRect(c.cxIndent, rc.top, 16, rc.Height()), rgbWindow), 16 * rc.Height());
        EXPECT_TRUE(HasCellAt(img, c.cxIndent + 16, y, StripCell(pbmBooks, c.xIcon, 0)));
    }
    // Collapsed, the personal address book shows the plus sign.
    ASSERT_TRUE(tv.CollapseRow(ABookRowNamed("Personal Address Book")));
    Settle();
    const QImage imgCollapsed = Grab(tv.m_hWnd);
    CRect rc;
    tv.GetItemRect(ABookRowNamed("Personal Address Book"), &rc);
    EXPECT_TRUE(HasCellAt(imgCollapsed, 4, rc.top + (rc.Height() - 16) / 2, StripCell(pbmOutline, 0, 0)));

    // Names are drawn in the body font: the same ink as a tree of the same name in that font.
    CDC* pDC = tv.GetDC();
    CFont* pOld = pDC->SelectObject(theApp.GetFont());
    const CSize sizeNormal = pDC->GetTextExtent("Personal Address Book");
    pDC->SelectObject(theApp.GetBoldFont());
    const CSize sizeBold = pDC->GetTextExtent("Personal Address Book");
    pDC->SelectObject(pOld);
    tv.ReleaseDC(pDC);
    ASSERT_NE(sizeNormal.cx, sizeBold.cx);
    // The text's inked extent ends within the normal width after the text start.
    int xLast = 0;
    for (int x = 40; x < imgCollapsed.width(); ++x)
        for (int yy = rc.top + 1; yy < rc.bottom - 1; ++yy)
            if (imgCollapsed.pixel(x, yy) != rgbWindow)
                xLast = x;
    EXPECT_LE(xLast, 40 + sizeNormal.cx + 1);
}

TEST_F(ABookBrowserTest, ARightClickRebuildsTheTreeKeepingOpenContainersAndTheSelection)
{
    CABookTableView& tv = m_abook.Tree();
    ASSERT_TRUE(tv.ExpandRow(ABookRowNamed("Personal Address Book")));
    Settle();
    ClickABookRow(ABookRowNamed("Friends"));
    const std::vector<std::string> before = ABookTree();
    Click(tv.m_hWnd, QPoint(30, 2), Qt::RightButton);
    Settle();
    EXPECT_EQ(ABookTree(), before);
    EXPECT_EQ(tv.GetCurSel(), ABookRowNamed("Friends"));
    ASSERT_NE(tv.GetLevel(0), nullptr);
    EXPECT_EQ(tv.GetLevel(0)->m_ulObjType, ULONG(MAPI_ABCONT));
    EXPECT_EQ(SelectedName(), "Friends") << "the document keeps its container";
    // Collapsed and expanded again after the rebuild, the container still opens as one.
    const int iPab = ABookRowNamed("Personal Address Book");
    ASSERT_TRUE(tv.CollapseRow(iPab));
    ASSERT_TRUE(tv.ExpandRow(iPab));
    Settle();
    EXPECT_EQ(ABookTree(), before);
}

TEST_F(ABookBrowserTest, EachPaneEnablesItsOwnCommands)
{
    struct Case {
        UINT nID;
        const char* name;
        BOOL fContainers;
        BOOL fEntries;
    } cases[] = {
        { ID_FILE_DELETE, "File > Delete", FALSE, FALSE },
        { ID_FILE_OPEN, "File > Open", FALSE, TRUE },
        { ID_FILE_RENAME, "File > Rename...", TRUE, FALSE },
        { ID_FILE_NEWRECIPIENT, "File > New Recipient...", TRUE, TRUE },
        { ID_FILE_NEWFOLDER, "File > New Folder...", FALSE, FALSE },
        { ID_FILE_SAVE, "File > Save", FALSE, FALSE },
        { ID_FILE_PRINT, "File > Print...", FALSE, FALSE },
        { ID_FILE_PRINT_PREVIEW, "File > Print Preview", FALSE, FALSE },
        { ID_VIEW_COLUMNS, "View > Columns...", TRUE, TRUE },
        { ID_DEBUG_OBJECTPROPERTIES, "Object Properties...", TRUE, TRUE },
        { ID_VIEW_ADDRESSBOOK, "View > Address Book", TRUE, TRUE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_abook.pFrame->SetActiveView(m_abook.pContainers);
        EXPECT_EQ(EnabledIn(m_abook.pFrame, c.nID), c.fContainers) << "container pane active";
        m_abook.pFrame->SetActiveView(m_abook.pEntries);
        EXPECT_EQ(EnabledIn(m_abook.pFrame, c.nID), c.fEntries) << "mail-user pane active";
    }
}

TEST_F(ABookBrowserTest, NewRecipientFromEitherPaneGoesToTheContainerSelectedInTheTree)
{
    const int iPab = ABookRowNamed("Personal Address Book");
    ASSERT_TRUE(m_abook.Tree().ExpandRow(iPab));
    Settle();
    struct Case {
        const char* name;
        bool fFromList;
        const char* pszContainer;
        const char* pszNew;
    } cases[] = {
        { "container pane, top container", false, "Personal Address Book", "Carl Cole" },
        { "mail-user pane, subcontainer", true, "Friends", "Dora Dean" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickABookRow(ABookRowNamed(c.pszContainer));
        ASSERT_EQ(SelectedName(), c.pszContainer);
        CView* pView = c.fFromList ? static_cast<CView*>(m_abook.pEntries) : m_abook.pContainers;
        m_abook.pFrame->SetActiveView(pView);
        std::string strWhere;
        // The entry's details come up as a second modal dialog once the type is chosen.
        tlv::win::SetModalHook([&](HWND h) {
            tlv::win::SetModalHook([&](HWND hDetails) {
                tlv::win::SetModalHook({});
                RunWhenVisible(
                    [&](HWND hD) {
                        for (auto [nID, psz] :
                            { std::pair<int, const char*> { IDC_MAPI_DISPLAYNAME, c.pszNew },
                                { IDC_MAPI_EMAIL, "new@example.org" } }) {
                            HWND hEdit = ::GetDlgItem(hD, nID);
                            ::SetFocus(hEdit);
                            QTest::keyClicks(ControlWidget(hEdit), psz);
                        }
                        QTimer::singleShot(
                            20, [hD] { ::SendMessage(::GetDlgItem(hD, IDOK), BM_CLICK, 0, 0); });
                    },
                    hDetails, 0);
            });
            RunWhenVisible(
                [&](HWND hT) {
                    char sz[128] = "";
                    ::GetDlgItemText(hT, IDC_MAPI_WHERE, sz, sizeof sz);
                    strWhere = sz;
                    ::SendMessage(::GetDlgItem(hT, IDOK), BM_CLICK, 0, 0);
                },
                h, 0);
        });
        m_boxes.clear();
        PressKey(c.fFromList ? m_abook.List().m_hWnd : m_abook.Tree().m_hWnd, 0);
        m_abook.pFrame->SendMessage(WM_COMMAND, ID_FILE_NEWRECIPIENT, 0);
        Settle();
        EXPECT_NE(strWhere.find(c.pszContainer), std::string::npos) << strWhere;
        EXPECT_TRUE(m_boxes.empty());
        const std::vector<std::string> names = ListNames();
        EXPECT_NE(std::find(names.begin(), names.end(), c.pszNew), names.end())
            << "the new entry appears through the table's notification";
    }
}

TEST_F(ABookBrowserTest, CancellingTheNewEntryDialogIsSilent)
{
    ClickABookRow(ABookRowNamed("Personal Address Book"));
    const std::vector<std::string> before = ListNames();
    m_boxes.clear();
    WhenModal([](HWND hDlg) { ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0); });
    m_abook.pFrame->SendMessage(WM_COMMAND, ID_FILE_NEWRECIPIENT, 0);
    Settle();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ListNames(), before);
}

TEST_F(ABookBrowserTest, RenameChangesTheSubcontainerAndTheDirectoryRefusesWithItsReason)
{
    ASSERT_TRUE(m_abook.Tree().ExpandRow(ABookRowNamed("Personal Address Book")));
    Settle();
    auto rename = [&](const std::string& row, const char* pszNew) {
        ClickABookRow(ABookRowNamed(row));
        m_abook.pFrame->SetActiveView(m_abook.pContainers);
        WhenModalSteps({
            [&](HWND hDlg) {
                HWND hEdit = ::GetDlgItem(hDlg, IDC_NAME);
                ::SetFocus(hEdit);
                ::SendMessage(hEdit, EM_SETSEL, 0, -1);
                QTest::keyClicks(ControlWidget(hEdit), pszNew);
            },
            [&](HWND hDlg) {
                AnswerBoxes({}); // what follows the dialog is recorded
                ::SendMessage(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
            },
        });
        m_boxes.clear();
        m_abook.pFrame->SendMessage(WM_COMMAND, ID_FILE_RENAME, 0);
        Settle();
    };

    rename("Friends", "Pals");
    EXPECT_TRUE(m_boxes.empty());
    IABContainer* pabc = OpenContainer(m_friends);
    EXPECT_EQ(NameOf(pabc), "Pals") << "written through by SetProps alone";
    pabc->Release();
    EXPECT_GE(ABookRowNamed("Pals"), 0) << "the tree follows the hierarchy's notification";

    const std::string strDirectory = DirectoryName();
    rename(strDirectory, "Elsewhere");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].rfind(StringOf(IDS_RENAMEFAILED), 0), 0u) << m_boxes[0];
    EXPECT_NE(m_boxes[0].find("cannot be changed"), std::string::npos) << "the subsystem's reason";
    EXPECT_EQ(SelectedName(), strDirectory);
}

TEST_F(ABookBrowserTest, TabMovesTheFocusBetweenThePanesAndEscapeKeepsTheWindow)
{
    m_abook.Tree().SetFocus();
    PressKey(m_abook.Tree().m_hWnd, VK_TAB);
    EXPECT_EQ(::GetFocus(), m_abook.List().m_hWnd);
    PressKey(m_abook.List().m_hWnd, VK_TAB);
    EXPECT_EQ(::GetFocus(), m_abook.Tree().m_hWnd);

    // Escape, which a dialog takes for Cancel, leaves the window open.
    PressKey(m_abook.Tree().m_hWnd, VK_ESCAPE);
    Settle();
    EXPECT_EQ(ActiveABook().pFrame, m_abook.pFrame);
}

TEST_F(ABookBrowserTest, TheShowStateIsKeptApartFromTheStoreBrowsers)
{
    EXPECT_EQ(CABookFrame::m_nDefCmdShow, SW_SHOWNORMAL) << "no setting yet";
    m_abook.pFrame->MDIMaximize();
    Settle();
    EXPECT_EQ(CABookFrame::m_nDefCmdShow, SW_SHOWMAXIMIZED);
    EXPECT_EQ(CStoreFrame::m_nDefCmdShow, SW_SHOWNORMAL);

    // Only the address book's setting is written at exit, and after a restart only address-book
    // windows open maximized.
    MainFrame()->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    theApp.ExitInstance();
    EXPECT_EQ(theApp.GetProfileInt("Settings", "ABookShowCmd", 0), UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(theApp.GetProfileInt("Settings", "StoreShowCmd", 0), 0u);
    CABookFrame::m_nDefCmdShow = CABookFrame::m_nDefCmdShowOld = SW_SHOWNORMAL;
    DropPendingMessages();
    ASSERT_TRUE(theApp.InitInstance());
    Settle();
    EXPECT_EQ(CABookFrame::m_nDefCmdShow, SW_SHOWMAXIMIZED) << "read again at start";
    SBrowser store = ActiveBrowser();
    ASSERT_NE(store.pFrame, nullptr);
    EXPECT_FALSE(store.pFrame->IsZoomed()) << "the store window of the start opens normal";
    SABook b = OpenABook();
    ASSERT_NE(b.pFrame, nullptr);
    EXPECT_TRUE(b.pFrame->IsZoomed());
}

} // namespace
