// The folder pane on a real store with nested folders: the first store selected and expanded at
// start, selection by click opening stores and folders into the document, a store without an IPM
// subtree, New Folder and Rename through their dialogs, the right-click refresh and the click that
// does not drag.
#include "StoreFixture.h"
#include "mapisupport/OBJMGR.h"
#include "store/NEWFLDLG.h"

namespace {

// Each test drives the running browser window through real mouse clicks, keys and menu commands,
// then checks three places against each other: the tree's rows, the document's selected folder and
// the store itself. Rows are found by name just before use, because expanding, renaming or adding
// folders shifts their indexes. Store changes reach the tree as notifications, so a test settles
// the window before it reads rows that depend on them. Dialog steps are queued before the command
// that opens the dialog, since that command returns after the dialog has closed.
class FolderPaneTest : public StoreTest {
protected:
    // The row must already be showing, since the lookup covers just the tree's current rows. A
    // failed assertion here leaves this helper but not the calling test, which goes on to its next
    // line.
    void ExpandNamed(const char* pszName)
    {
        const int i = RowNamed(pszName);
        ASSERT_GE(i, 0) << pszName;
        ASSERT_TRUE(m_browser.Tree().ExpandRow(i)) << pszName;
        Settle();
    }
};

TEST_F(FolderPaneTest, StartShowsTheFirstStoreExpandedWithItsSubtreeSelected)
{
    // Projects has no plus sign, so it is collapsed and its child Alpha has no line yet.
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "(store) +", "  Deleted Mail", "  Inbox", "  Outbox", "  Projects", "  Sent Mail", "  Zeta" }));
    // The current row is the store's own, while the document holds the IPM subtree: row and folder
    // differ for a store.
    EXPECT_EQ(m_browser.Tree().GetCurSel(), 0);
    EXPECT_EQ(SelectedFolderId(), m_subtree);
    std::string strSubtreeName = RawPropName(m_subtree);
    EXPECT_EQ(std::string(m_browser.pDoc->GetTitle()), strSubtreeName);
    // The contents pane lists the subtree's (empty) contents.
    LPMAPITABLE ptbl = nullptr;
    ASSERT_EQ(m_browser.List().GetTable(&ptbl), S_OK);
    EXPECT_NE(ptbl, nullptr);
    EXPECT_EQ(m_browser.List().GetCount(), 0);
    // One heading, "Folder", 200 pixels wide.
    CString strHeading;
    m_browser.pFolders->GetHeadingBar().GetColumnText(0, strHeading);
    EXPECT_STREQ(strHeading, "Folder");
    int cx = 0;
    m_browser.pFolders->GetHeadingBar().GetColumnWidth(0, cx);
    EXPECT_EQ(cx, 200);
}

TEST_F(FolderPaneTest, ClickingRowsOpensTheirObjectsAndTitlesTheWindow)
{
    // Alpha gets a row once Projects is open; without this its lookup would give -1.
    ExpandNamed("Projects");
    struct Case {
        const char* row;
        Bytes* pFolder;
        const char* title;
    } cases[] = {
        { "Projects", &m_projects, "Projects" },
        { "Alpha", &m_alpha, "Alpha" },
        { "Zeta", &m_zeta, "Zeta" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ClickTreeRow(RowNamed(c.row));
        EXPECT_EQ(SelectedFolderId(), *c.pFolder);
        EXPECT_STREQ(m_browser.pDoc->GetTitle(), c.title);
    }
    // The store row selects its subtree again; the earlier containers are given back, so the
    // lifetime manager holds no more objects than after the first store selection.
    ClickTreeRow(0);
    EXPECT_EQ(SelectedFolderId(), m_subtree);
    // The count is taken with the subtree already selected, so a container kept by the second
    // click would show as a higher number.
    const INT_PTR cManaged = g_mpObjects.GetCount();
    ClickTreeRow(0);
    EXPECT_EQ(SelectedFolderId(), m_subtree);
    EXPECT_EQ(g_mpObjects.GetCount(), cManaged);
}

TEST_F(FolderPaneTest, AStoreWithoutAnIpmSubtreeSelectsItsRootFolder)
{
    // Moving to Zeta first makes the later click on the store row a real change of selection,
    // which has to look up the subtree again.
    ClickTreeRow(RowNamed("Zeta"));
    SizedSPropTagArray(1, tags) = { 1, { PR_IPM_SUBTREE_ENTRYID } };
    LPSPropProblemArray pProblems = nullptr;
    ASSERT_EQ(theApp.m_pDefaultStore->DeleteProps(LPSPROPTAGARRAY_OF(tags), &pProblems), S_OK);
    // DeleteProps can return S_OK and still report a property it could not delete, so the problem
    // array is checked too.
    EXPECT_EQ(pProblems, nullptr);
    MAPIFreeBuffer(pProblems);
    ClickTreeRow(0);
    // An empty entry identifier opens the store's root folder.
    IMAPIFolder* pRoot = OpenFolder(theApp.m_pDefaultStore, {});
    EXPECT_EQ(SelectedFolderId(), BinaryProp(pRoot, PR_ENTRYID));
    pRoot->Release();
}

TEST_F(FolderPaneTest, NewFolderCannotBeConfirmedEmptyAndCreatesTheTypedName)
{
    ClickTreeRow(RowNamed("Projects"));
    std::vector<bool> okStates;
    auto okState = [&](HWND hDlg) { okStates.push_back(::IsWindowEnabled(::GetDlgItem(hDlg, IDOK))); };
    // The key parameter is generic because the steps pass both plain characters and Qt key codes.
    auto type = [](HWND hDlg, auto key) {
        HWND hEdit = ::GetDlgItem(hDlg, IDC_NAME);
        ::SetFocus(hEdit);
        QTest::keyClick(ControlWidget(hEdit), key);
    };
    // The steps run inside the SendMessage below, so the locals they capture by reference are
    // still alive. OK is sampled four times: empty, after "x", after Backspace empties the field
    // again, and after "Beta".
    WhenModalSteps({
        okState,
        [&](HWND h) { type(h, 'x'); },
        okState,
        [&](HWND h) { type(h, Qt::Key_Backspace); },
        okState,
        [&](HWND h) {
            for (char c : std::string("Beta"))
                type(h, c);
        },
        okState,
        [](HWND h) { ::SendMessage(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0); },
    });
    m_browser.pFrame->SendMessage(WM_COMMAND, ID_FILE_NEWFOLDER, 0);
    EXPECT_EQ(okStates, (std::vector<bool> { false, true, false, true }));
    // The folder is opened afresh and its children listed from the store, so this holds whatever
    // the tree shows.
    IMAPIFolder* pProjects = OpenFolder(theApp.m_pDefaultStore, m_projects);
    EXPECT_EQ(Names(Subfolders(pProjects)), (std::vector<std::string> { "Alpha", "Beta" }));
    pProjects->Release();
    // The tree learns of it from the hierarchy table.
    ExpandNamed("Projects");
    EXPECT_GE(RowNamed("Beta"), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FolderPaneTest, NewFolderAndRenameWithoutASelectedFolderSayAnObjectMustBeSelected)
{
    for (UINT nID : { UINT(ID_FILE_NEWFOLDER), UINT(ID_FILE_RENAME) }) {
        SCOPED_TRACE(nID);
        // Boxes from the previous command are dropped, so the comparison proves that this command
        // raised exactly one.
        m_boxes.clear();
        m_browser.pDoc->SetSelectedFolder(nullptr);
        m_browser.pFrame->SendMessage(WM_COMMAND, nID, 0);
        EXPECT_EQ(m_boxes, std::vector<std::string> { StringOf(IDS_NOSELECTION) });
        EXPECT_STREQ(m_browser.pDoc->GetTitle(), "");
    }
}

TEST_F(FolderPaneTest, RenameWritesOnlyWhenConfirmed)
{
    // The order matters: each round starts by clicking the row named Zeta, so the case that really
    // renames it has to come last.
    struct Case {
        const char* name;
        const char* typed; // null: the name stays as the dialog opened with it
        int nButton;
        const char* expected;
    } cases[] = {
        { "cancelled", "Gamma", IDCANCEL, "Zeta" },
        { "confirmed with the same name", nullptr, IDOK, "Zeta" },
        { "confirmed with a new name", "Omega", IDOK, "Omega" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTreeRow(RowNamed("Zeta"));
        std::string strShown;
        WhenModalSteps({
            [&](HWND hDlg) {
                char sz[64] = "";
                ::GetDlgItemText(hDlg, IDC_NAME, sz, sizeof sz);
                strShown = sz;
                // A null name leaves the edit untouched. Otherwise the whole text is selected
                // first, so that typing replaces "Zeta" instead of adding to it.
                if (c.typed) {
                    HWND hEdit = ::GetDlgItem(hDlg, IDC_NAME);
                    ::SetFocus(hEdit);
                    ::SendMessage(hEdit, EM_SETSEL, 0, -1);
                    QTest::keyClicks(ControlWidget(hEdit), c.typed);
                }
            },
            [&](HWND hDlg) { ::SendMessage(::GetDlgItem(hDlg, c.nButton), BM_CLICK, 0, 0); },
        });
        m_browser.pFrame->SendMessage(WM_COMMAND, ID_FILE_RENAME, 0);
        EXPECT_EQ(strShown, "Zeta");
        // The name is read from the store before settling; the row is checked afterwards, once the
        // notification has reached the tree.
        EXPECT_EQ(RawPropName(m_zeta), c.expected);
        Settle();
        EXPECT_GE(RowNamed(c.expected), 0);
        EXPECT_TRUE(m_boxes.empty());
    }
}

TEST_F(FolderPaneTest, RightClickRereadsTheTreeKeepingOpenRowsAndTheSelection)
{
    ExpandNamed("Projects");
    ExpandNamed("Alpha");
    // Deep lies two expansions down, at row 6, so both Projects and Alpha must be reopened for the
    // selection to survive the refresh.
    ClickTreeRow(RowNamed("Deep"));
    const std::vector<std::string> before = Tree();
    ASSERT_EQ(before,
        (std::vector<std::string> { "(store) +", "  Deleted Mail", "  Inbox", "  Outbox", "  Projects +",
            "    Alpha +", "      Deep", "  Sent Mail", "  Zeta" }));
    IMAPIFolder* pfldrSel = m_browser.pDoc->GetSelectedFolder();
    const int iSel = m_browser.Tree().GetCurSel();

    // The click lands on Deleted Mail, not on the selected row, so a right click that moved the
    // selection would show.
    Click(m_browser.Tree().m_hWnd, TreeRowPoint(1), Qt::RightButton);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(m_browser.Tree().GetCurSel(), iSel);
    // Comparing pointers is stricter than comparing identifiers: reopening the same folder as a
    // new object would fail.
    EXPECT_EQ(m_browser.pDoc->GetSelectedFolder(), pfldrSel) << "the document keeps its folder";
}

TEST_F(FolderPaneTest, HoldingTheButtonAndMovingDoesNotDragTheSelection)
{
    HWND hTree = m_browser.Tree().m_hWnd;
    const int iInbox = RowNamed("Inbox");
    const int iZeta = RowNamed("Zeta");
    // Over the rows below and back: the selection stays where the press was, and letting go
    // over the pressed row itself moves nothing.
    Mouse(hTree, QEvent::MouseButtonPress, TreeRowPoint(iInbox), Qt::LeftButton, Qt::LeftButton);
    // With Projects collapsed this passes over rows 2 to 6. The moves name no changed button but
    // report the left one as held, which is what a drag looks like.
    for (int i = iInbox; i <= iZeta; ++i)
        Mouse(hTree, QEvent::MouseMove, TreeRowPoint(i), Qt::NoButton, Qt::LeftButton);
    // This is checked while the button is still down, before the pointer returns to Inbox.
    EXPECT_EQ(m_browser.Tree().GetCurSel(), iInbox);
    Mouse(hTree, QEvent::MouseMove, TreeRowPoint(iInbox), Qt::NoButton, Qt::LeftButton);
    Mouse(hTree, QEvent::MouseButtonRelease, TreeRowPoint(iInbox), Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(m_browser.Tree().GetCurSel(), iInbox);
    // The press also opened its folder, so the document must hold Inbox and none of the rows
    // passed over.
    EXPECT_EQ(SelectedFolderId(), BinaryProp(theApp.m_pfldrInBox, PR_ENTRYID));
    EXPECT_EQ(RowNamed("Inbox"), iInbox);
}

} // namespace
