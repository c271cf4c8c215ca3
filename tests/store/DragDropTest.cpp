// Dragging in the store browser, checked in the store: selected messages dropped on a folder of the
// tree move there (copied with Ctrl), and a folder dropped on another folder moves into it, never
// into itself or below itself.
#include "StoreFixture.h"

namespace {

class DragDropTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        AddMessages(m_zeta, { { "One" }, { "Two" }, { "Three" }, { "Four" } });
        ASSERT_TRUE(m_browser.Tree().ExpandRow(RowNamed("Projects")));
        Settle();
        ClickTreeRow(RowNamed("Zeta"));
        ASSERT_EQ(m_browser.List().GetCount(), 4);
    }
    // A point of the tree's row, in the coordinates of window h.
    QPoint TreePointIn(HWND h, int iRow) const
    {
        QPoint pt = TreeRowPoint(iRow);
        POINT p { pt.x(), pt.y() };
        ::MapWindowPoints(m_browser.Tree().m_hWnd, h, &p, 1);
        return QPoint(p.x, p.y);
    }
    // Presses at from in h, moves in steps to the tree row and lets go there, Ctrl held if asked.
    void Drag(HWND h, QPoint from, int iTargetRow, bool fCtrl = false)
    {
        Mouse(h, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const QPoint to = TreePointIn(h, iTargetRow);
        for (int i = 1; i <= 4; ++i)
            Mouse(h, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(m_browser.Tree().GetDropTarget(), iTargetRow) << "the target row shows the drag";
        tlv::win::detail::NoteKey(VK_CONTROL, fCtrl);
        Mouse(h, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton,
            fCtrl ? Qt::ControlModifier : Qt::NoModifier);
        tlv::win::detail::NoteKey(VK_CONTROL, false);
        Settle();
        EXPECT_EQ(m_browser.Tree().GetDropTarget(), -1);
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(DragDropTest, ThreeSelectedMessagesMoveAndOneIsCopiedWithCtrl)
{
    HWND hList = m_browser.List().m_hWnd;
    // Rows 0 to 2 selected by a click and a Shift+click, then dragged by the middle one.
    Click(hList, ListRowPoint(0));
    tlv::win::detail::NoteKey(VK_SHIFT, true);
    Mouse(
        hList, QEvent::MouseButtonPress, ListRowPoint(2), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(
        hList, QEvent::MouseButtonRelease, ListRowPoint(2), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    tlv::win::detail::NoteKey(VK_SHIFT, false);
    // Each row reads "|sender|subject|date|size".
    std::vector<std::string> moved;
    for (const std::string& row : ListRows()) {
        const size_t iFrom = row.find('|', 1) + 1;
        moved.push_back(row.substr(iFrom, row.find('|', iFrom) - iFrom));
    }
    moved.resize(3);
    Drag(hList, ListRowPoint(1), RowNamed("Projects"));
    EXPECT_EQ(Sorted(Subjects(m_projects)), Sorted(moved));
    ASSERT_EQ(Subjects(m_zeta).size(), 1u);
    EXPECT_EQ(m_browser.List().GetCount(), 1) << "the list follows the move";

    // The one left, copied with Ctrl onto Alpha: it stays in Zeta too.
    const std::string left = Subjects(m_zeta)[0];
    Click(hList, ListRowPoint(0));
    Drag(hList, ListRowPoint(0), RowNamed("Alpha"), true);
    EXPECT_EQ(Subjects(m_alpha), std::vector<std::string> { left });
    EXPECT_EQ(Subjects(m_zeta), std::vector<std::string> { left });
}

TEST_F(DragDropTest, AFolderMovesIntoAnotherButNeverBelowItself)
{
    HWND hTree = m_browser.Tree().m_hWnd;
    IMAPIFolder* pSubtree = OpenFolder(theApp.m_pDefaultStore, m_subtree);
    IMAPIFolder* pProjects = OpenFolder(theApp.m_pDefaultStore, m_projects);
    // Projects onto its own Alpha, and back onto itself: refused.
    for (const char* pszTarget : { "Alpha", "Projects" }) {
        SCOPED_TRACE(pszTarget);
        Drag(hTree, TreeRowPoint(RowNamed("Projects")) + QPoint(-30, 0), RowNamed(pszTarget));
        EXPECT_FALSE(FolderNamed(Subfolders(pSubtree), "Projects").empty());
        EXPECT_EQ(Names(Subfolders(pProjects)), std::vector<std::string> { "Alpha" });
    }
    // Zeta onto Projects: moved there, and the tree shows it.
    Drag(hTree, TreeRowPoint(RowNamed("Zeta")), RowNamed("Projects"));
    EXPECT_TRUE(FolderNamed(Subfolders(pSubtree), "Zeta").empty());
    EXPECT_EQ(Sorted(Names(Subfolders(pProjects))), (std::vector<std::string> { "Alpha", "Zeta" }));
    pProjects->Release();
    pSubtree->Release();
    EXPECT_EQ(Subjects(m_zeta).size(), 4u) << "with its messages";
}

} // namespace
