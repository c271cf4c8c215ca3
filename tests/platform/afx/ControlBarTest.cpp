// Tests of control-bar layout: RepositionBars gives each bar its fixed height along its side of a
// view and the rest to the left-over control, and keeps doing so as the view is resized; hidden
// bars take no room; the query mode only measures; CalcFixedLayout asks 32767 to stretch.
#include "DocFrameTestSupport.h"

#include <algorithm>

namespace {

constexpr UINT kListID = 2; // the left-over control

// A bar of fixed height, as the program's heading bar is.
class CStripBar : public CControlBar {
public:
    BOOL Create(CWnd* pParent, DWORD dwStyle, UINT nID, int cy)
    {
        m_sizeFixedLayout.cy = cy;
        m_cyTopBorder = m_cyBottomBorder = 0;
        return CreateBar(pParent, dwStyle, nID);
    }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override { }
};

// A view that lays out its bars and list on every size change, as the program's panes do.
class CBarHostView : public CView {
public:
    void OnDraw(CDC*) override { }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        CView::OnSize(nType, cx, cy);
        RepositionBars(0, 0xFFFF, kListID);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarHostView, CView)
ON_WM_SIZE()
END_MESSAGE_MAP()

class ControlBarTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        m_hTop = RawTop({ 0, 0, 700, 500 });
        m_pView = new CBarHostView;
        ASSERT_TRUE(m_pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0),
            CWnd::FromHandle(m_hTop), 1, nullptr));
        ASSERT_TRUE(m_top.Create(m_pView, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, 0xE810, 20));
        m_hList = RawChild(m_pView->m_hWnd, int(kListID));
    }
    CRect RectIn(HWND hWnd) const
    {
        CRect rect;
        ::GetWindowRect(hWnd, &rect);
        m_pView->ScreenToClient(&rect);
        return rect;
    }
    void Resize(int cx, int cy) { m_pView->MoveWindow(0, 0, cx, cy); }
    HWND m_hTop = nullptr;
    CBarHostView* m_pView = nullptr;
    CStripBar m_top;
    CStripBar m_bottom;
    HWND m_hList = nullptr;
};

TEST_F(ControlBarTest, ABarOfFixedHeightTopsTheViewAndTheListTakesTheRest)
{
    struct Case {
        const char* name;
        int cx, cy;
    };
    const Case cases[] = {
        { "first size", 300, 200 },
        { "wider and shorter", 520, 90 },
        { "narrow and tall", 120, 400 },
        { "shorter than the bar", 200, 12 },
    };
    for (const Case& c : cases) {
        Resize(c.cx, c.cy);
        int cyBar = std::min(20, c.cy);
        EXPECT_EQ(RectIn(m_top.m_hWnd), CRect(0, 0, c.cx, cyBar)) << c.name;
        EXPECT_EQ(RectIn(m_hList), CRect(0, cyBar, c.cx, c.cy)) << c.name;
    }
}

TEST_F(ControlBarTest, BarsStackFromTheSidesAndHiddenOnesTakeNoRoom)
{
    ASSERT_TRUE(m_bottom.Create(m_pView, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, 0xE811, 15));
    Resize(400, 300);
    EXPECT_EQ(RectIn(m_top.m_hWnd), CRect(0, 0, 400, 20));
    EXPECT_EQ(RectIn(m_bottom.m_hWnd), CRect(0, 285, 400, 300));
    EXPECT_EQ(RectIn(m_hList), CRect(0, 20, 400, 285));

    m_top.ShowWindow(SW_HIDE);
    m_pView->RepositionBars(0, 0xFFFF, kListID);
    EXPECT_EQ(RectIn(m_hList), CRect(0, 0, 400, 285));

    // Query: the area left, or (no stretching) the bars' total size; nothing moves.
    m_top.ShowWindow(SW_SHOW);
    CRect rectLeft;
    m_pView->RepositionBars(0, 0xFFFF, kListID, reposQuery, &rectLeft);
    EXPECT_EQ(rectLeft, CRect(0, 20, 400, 285));
    EXPECT_EQ(RectIn(m_hList), CRect(0, 0, 400, 285));
    CRect rectTotal;
    m_pView->RepositionBars(0, 0xFFFF, kListID, reposQuery, &rectTotal, nullptr, FALSE);
    EXPECT_EQ(rectTotal.Height(), 35);
}

TEST_F(ControlBarTest, FixedLayoutStretchesWith32767AndBordersComeOffTheInside)
{
    EXPECT_EQ(m_top.CalcFixedLayout(TRUE, TRUE), CSize(32767, 20));
    EXPECT_EQ(m_top.CalcFixedLayout(TRUE, FALSE), CSize(32767, 32767));
    m_top.SetBarStyle(CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_BORDER_LEFT);
    m_top.m_cxLeftBorder = 3;
    m_top.m_cxRightBorder = 4;
    CRect rect(0, 0, 100, 30);
    m_top.CalcInsideRect(rect, TRUE);
    EXPECT_EQ(rect, CRect(2 + 3, 0, 100 - 4, 30 - 2));
}

} // namespace
