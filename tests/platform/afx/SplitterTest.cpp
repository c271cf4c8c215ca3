// Tests of the static splitter in a frame, built as the program's browser frames build theirs: one
// row, two columns, the first a third of the width. Pane ids, the first pane as the active view,
// both panes' initial update, the layout as the frame resizes, dragging the bar with the size
// cursor, and moving between panes with the next-pane command.
#include "DocFrameTestSupport.h"

namespace {

class CSplitFrame : public CMDIChildWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        CRect rect;
        GetClientRect(&rect);
        int cxFirst = rect.Width() / 3;
        BOOL bOk = m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST);
        bOk &= m_wndSplitter.CreateView(
            0, 0, RUNTIME_CLASS(CNoteView), CSize(cxFirst, rect.Height()), pContext);
        bOk &= m_wndSplitter.CreateView(
            0, 1, RUNTIME_CLASS(CNoteView), CSize(rect.Width() - cxFirst, rect.Height()), pContext);
        return bOk;
    }
    CSplitterWnd m_wndSplitter;
    DECLARE_DYNCREATE(CSplitFrame)
};

IMPLEMENT_DYNCREATE(CSplitFrame, CMDIChildWnd)

class SplitterTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        m_pSplitTemplate = new CMultiDocTemplate(
            IDR_STORETYPE, RUNTIME_CLASS(CParcelDoc), RUNTIME_CLASS(CSplitFrame), RUNTIME_CLASS(CNoteView));
        m_app->AddDocTemplate(m_pSplitTemplate);
        m_pDoc = m_pSplitTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = static_cast<CSplitFrame*>(FrameOf(m_pDoc));
        m_pFrame->MoveWindow(0, 0, 600, 400);
    }
    CSplitterWnd& Splitter() { return m_pFrame->m_wndSplitter; }
    CNoteView* Pane(int col) { return static_cast<CNoteView*>(Splitter().GetPane(0, col)); }
    int Width(int col)
    {
        CRect rect;
        Pane(col)->GetWindowRect(&rect);
        return rect.Width();
    }
    int Left(int col)
    {
        CRect rect;
        Pane(col)->GetWindowRect(&rect);
        Splitter().ScreenToClient(&rect);
        return rect.left;
    }
    CMultiDocTemplate* m_pSplitTemplate = nullptr;
    CDocument* m_pDoc = nullptr;
    CSplitFrame* m_pFrame = nullptr;
};

TEST_F(SplitterTest, PanesCarryTheirIdsAndTheFirstIsTheActiveView)
{
    EXPECT_EQ(Splitter().GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(Splitter().IdFromRowCol(0, 0), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(Splitter().IdFromRowCol(0, 1), AFX_IDW_PANE_FIRST + 1);
    ASSERT_NE(Pane(0), nullptr);
    ASSERT_NE(Pane(1), nullptr);
    EXPECT_EQ(Pane(0)->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(Pane(1)->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + 1);
    EXPECT_EQ(m_pFrame->GetActiveView(), Pane(0));
    for (int col : { 0, 1 }) {
        EXPECT_EQ(Pane(col)->GetDocument(), m_pDoc);
        ASSERT_EQ(Pane(col)->m_updates.size(), 1u) << "the initial update, col " << col;
        EXPECT_EQ(Pane(col)->m_updates[0].pSender, nullptr);
    }
}

TEST_F(SplitterTest, ColumnsKeepTheFirstWidthAndTheLastTakesTheRest)
{
    int cxFirst = Width(0);
    EXPECT_GT(cxFirst, 0);
    CRect client;
    Splitter().GetClientRect(&client);
    EXPECT_EQ(Left(1), cxFirst + Splitter().m_cxSplitter);
    EXPECT_EQ(Left(1) + Width(1), client.right);
    m_pFrame->MoveWindow(0, 0, 700, 300);
    Splitter().GetClientRect(&client);
    EXPECT_EQ(Width(0), cxFirst);
    EXPECT_EQ(Left(1) + Width(1), client.right);

    int cxCur = 0;
    int cxMin = 0;
    Splitter().SetColumnInfo(0, 120, 50);
    Splitter().RecalcLayout();
    Splitter().GetColumnInfo(0, cxCur, cxMin);
    EXPECT_EQ(cxCur, 120);
    EXPECT_EQ(cxMin, 50);
    EXPECT_EQ(Width(0), 120);
}

TEST_F(SplitterTest, DraggingTheBarResizesThePanesWithTheSizeCursor)
{
    int cxFirst = Width(0);
    int xBar = cxFirst + 2;
    int yMid = 50;
    EXPECT_EQ(Splitter().HitTestColumnBar(CPoint(xBar, yMid)), 0);
    EXPECT_EQ(Splitter().HitTestColumnBar(CPoint(cxFirst - 3, yMid)), -1);
    Splitter().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(xBar, yMid));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
    Splitter().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(xBar + 30, yMid));
    EXPECT_EQ(Width(0), cxFirst + 30) << "the panes follow the mouse";
    Splitter().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(xBar + 50, yMid));
    EXPECT_EQ(Width(0), cxFirst + 50);
    EXPECT_EQ(Left(1), cxFirst + 50 + Splitter().m_cxSplitter);
    // After the release the mouse moves freely.
    Splitter().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(xBar + 90, yMid));
    EXPECT_EQ(Width(0), cxFirst + 50);
}

TEST_F(SplitterTest, TheNextPaneCommandMovesTheActiveViewAround)
{
    m_pMain->MDIActivate(m_pFrame);
    Command(ID_NEXT_PANE);
    EXPECT_EQ(m_pFrame->GetActiveView(), Pane(1));
    Command(ID_NEXT_PANE);
    EXPECT_EQ(m_pFrame->GetActiveView(), Pane(0));
    Command(ID_PREV_PANE);
    EXPECT_EQ(m_pFrame->GetActiveView(), Pane(1));
    // A click in a pane makes it the active view as well.
    Pane(0)->SendMessage(
        WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_hMain), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(m_pFrame->GetActiveView(), Pane(0));
}

TEST_F(SplitterTest, TabMovesBetweenTheControlsOfBothPanesThroughTheFrame)
{
    // An edit control in each pane, as the browsers' panes hold their lists.
    HWND hEdits[2] = {};
    for (int col : { 0, 1 })
        hEdits[col] = ::CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, 80, 20,
            Pane(col)->m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(1)), ::GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(hEdits[0] && hEdits[1]);
    ::SetFocus(hEdits[0]);
    // The frame treats its panes as a dialog does its controls (the program's frames do this in
    // PreTranslateMessage).
    for (int step : { 1, 0 }) {
        MSG msg {};
        msg.hwnd = ::GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_TAB;
        msg.lParam = 1;
        EXPECT_TRUE(::IsDialogMessage(m_pFrame->m_hWnd, &msg));
        EXPECT_EQ(::GetFocus(), hEdits[step]) << "Tab to the edit of pane " << step;
    }
}

} // namespace
