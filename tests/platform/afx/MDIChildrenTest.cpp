// Tests of the MDI children as windows: the Window menu listing them, cascading, tiling,
// maximizing (a new child opens maximized when the active one is), and the key order: the active
// child's accelerators first, then the main frame's.
#include "DocFrameTestSupport.h"

#include <algorithm>

namespace {

// Checks that the main frame keeps its MDI children in order as windows. The fixture opens two
// letters and then a parcel, so a test starts with three children and the parcel, opened last,
// active. A test then picks the active child, sends a command or key through the main frame, and
// reads the outcome back from window state or from the documents' counters. Index 2 of m_docs is
// the one entry that may be cast down to CParcelDoc.
class MDIChildrenTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        for (int i = 0; i < 2; ++i)
            m_docs.push_back(static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr)));
        m_docs.push_back(static_cast<CLetterDoc*>(m_pParcels->OpenDocumentFile(nullptr)));
    }
    // Window rectangles come in screen coordinates, so both corners are converted to the MDI
    // client's. Each cast treats two neighbouring members (left and top, right and bottom) as one
    // POINT, which relies on the member order of RECT.
    CRect RectIn(CWnd* pWnd) const
    {
        CRect rect;
        pWnd->GetWindowRect(&rect);
        ::ScreenToClient(m_pMain->m_hWndMDIClient, reinterpret_cast<POINT*>(&rect.left));
        ::ScreenToClient(m_pMain->m_hWndMDIClient, reinterpret_cast<POINT*>(&rect.right));
        return rect;
    }
    // A key press as the pump hands it to PreTranslateMessage, from the active view.
    BOOL Key(UINT vk)
    {
        MSG msg {};
        // There must be an active child with an active view here, as both pointers are used
        // unchecked.
        msg.hwnd = m_pMain->GetActiveFrame()->GetActiveView()->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        msg.lParam = 1;
        return m_app->PreTranslateMessage(&msg);
    }
    std::vector<CLetterDoc*> m_docs;
};

TEST_F(MDIChildrenTest, TheWindowMenuListsTheChildrenWithTheActiveOneChecked)
{
    m_pMain->MDIActivate(FrameOf(m_docs[0]));
    HMENU hWindow = m_pMain->GetWindowMenuPopup(::GetMenu(m_hMain));
    ASSERT_NE(hWindow, nullptr);
    std::vector<std::string> items;
    UINT nChecked = 0;
    for (int i = 0; i < ::GetMenuItemCount(hWindow); ++i) {
        UINT nID = ::GetMenuItemID(hWindow, i);
        // Entries below the first child ID are the menu's own commands, and a separator reports ID
        // 0, so both are skipped.
        if (nID < AFX_IDM_FIRST_MDICHILD)
            continue;
        char text[64] = {};
        ::GetMenuString(hWindow, UINT(i), text, int(sizeof text), MF_BYPOSITION);
        items.push_back(text);
        if (::GetMenuState(hWindow, UINT(i), MF_BYPOSITION) & MF_CHECKED)
            nChecked = nID;
    }
    EXPECT_EQ(items.size(), 3u);
    EXPECT_NE(std::find(items.begin(), items.end(), "&1 Message1"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "&3 Store1"), items.end());
    // A child's control ID doubles as its command ID in the Window menu, which is why it can be
    // compared with the checked item and then sent as a command.
    EXPECT_EQ(nChecked, UINT(FrameOf(m_docs[0])->GetDlgCtrlID()));
    // Choosing an entry activates that child.
    Command(UINT(FrameOf(m_docs[2])->GetDlgCtrlID()));
    EXPECT_EQ(m_pMain->MDIGetActive(), FrameOf(m_docs[2]));
}

TEST_F(MDIChildrenTest, CascadeAndTileArrangeTheChildren)
{
    Command(ID_WINDOW_TILE_HORZ);
    std::vector<CRect> rects;
    for (CLetterDoc* pDoc : m_docs)
        rects.push_back(RectIn(FrameOf(pDoc)));
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            // IntersectRect returns FALSE for an empty intersection, so tiles that merely share an
            // edge pass.
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&rects[i], &rects[j])) << "tiles " << i << " and " << j;
        }

    Command(ID_WINDOW_CASCADE);
    rects.clear();
    for (CLetterDoc* pDoc : m_docs)
        rects.push_back(RectIn(FrameOf(pDoc)));
    // Cascading need not follow the order of m_docs, so the rectangles are sorted from top to
    // bottom before neighbours are compared.
    std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.top < b.top; });
    for (size_t i = 1; i < rects.size(); ++i) {
        EXPECT_GT(rects[i].top, rects[i - 1].top) << "cascaded down";
        EXPECT_GT(rects[i].left, rects[i - 1].left) << "cascaded right";
        EXPECT_EQ(rects[i].Size(), rects[0].Size()) << "the same size";
    }
}

TEST_F(MDIChildrenTest, AChildOpensMaximizedWhenTheActiveOneIs)
{
    CMDIChildWnd* pActive = m_pMain->MDIGetActive();
    pActive->MDIMaximize();
    BOOL bMaximized = FALSE;
    // The out parameter reports whether the active child is maximized.
    EXPECT_EQ(m_pMain->MDIGetActive(&bMaximized), pActive);
    EXPECT_TRUE(bMaximized);
    auto* pNew = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
    EXPECT_TRUE(FrameOf(pNew)->IsZoomed());
    FrameOf(pNew)->MDIRestore();
    EXPECT_FALSE(FrameOf(pNew)->IsZoomed());
    FrameOf(pNew)->ShowWindow(SW_SHOWMINIMIZED);
    EXPECT_TRUE(FrameOf(pNew)->IsIconic());
}

TEST_F(MDIChildrenTest, ArrangeIconsKeepsMinimizedChildrenAndMDIDestroyClosesTheLastView)
{
    CMDIChildWnd* pChild = FrameOf(m_docs[1]);
    pChild->ShowWindow(SW_SHOWMINIMIZED);
    Command(ID_WINDOW_ARRANGE);
    EXPECT_TRUE(pChild->IsIconic());
    // A minimized child still counts as a child.
    EXPECT_EQ(ChildCount(), 3);

    // Destroying the frame through the client takes its view, the document's last, and so the
    // document; the client activates another child.
    pChild->MDIDestroy();
    EXPECT_EQ(ChildCount(), 2);
    EXPECT_EQ(CLetterDoc::s_nDestroyed, 1);
    EXPECT_NE(m_pMain->MDIGetActive(), nullptr);
}

TEST_F(MDIChildrenTest, KeysGoThroughTheActiveChildsAcceleratorsBeforeTheMainFrames)
{
    // F7 is in both tables with different commands, so the counter that moves tells which table
    // was searched first. F8 is in the main frame's table alone.
    ACCEL child[] = { { FVIRTKEY, VK_F7, WORD(kCmdLetter) } };
    ACCEL main[] = { { FVIRTKEY, VK_F7, WORD(kCmdNowhere) }, { FVIRTKEY, VK_F8, WORD(kCmdParcel) } };
    HACCEL hChild = ::CreateAcceleratorTable(child, 1);
    HACCEL hMain = ::CreateAcceleratorTable(main, 2);
    FrameOf(m_docs[0])->m_hAccelTable = hChild;
    m_pMain->m_hAccelTable = hMain;

    m_pMain->MDIActivate(FrameOf(m_docs[0]));
    EXPECT_TRUE(Key(VK_F7));
    EXPECT_EQ(m_docs[0]->m_nLetterCommands, 1) << "the child's table wins";
    EXPECT_FALSE(Key(VK_F9)) << "a key in no table is not taken";

    m_pMain->MDIActivate(FrameOf(m_docs[2]));
    // With no table of its own, the parcel's frame leaves F8 to the main frame.
    FrameOf(m_docs[2])->m_hAccelTable = nullptr;
    EXPECT_TRUE(Key(VK_F8));
    EXPECT_EQ(static_cast<CParcelDoc*>(m_docs[2])->m_nParcelCommands, 1) << "the main frame's table";
    EXPECT_EQ(m_docs[0]->m_nLetterCommands, 1);

    m_pMain->m_hAccelTable = nullptr;
    ::DestroyAcceleratorTable(hChild);
    ::DestroyAcceleratorTable(hMain);
}

} // namespace
