// CView: joining the document on creation, painting through OnDraw, updates, activation within
// the frame, command routing to the document, and the printing steps' defaults.
#include "afx/View.h"

#include "afx/CreateContext.h"
#include "afx/DC.h"
#include "afx/Document.h"
#include "afx/FrameMessages.h"
#include "afx/FrameWnd.h"
#include "afx/SplitterWnd.h"

// Ties a window to a document and a frame for the window's lifetime. OnCreate joins the document
// named in the creation context, OnDestroy gives up the active place in the frame, and
// PostNcDestroy deletes the object, whose destructor leaves the document. Painting and printing
// both end in OnDraw, and document changes reach the screen through OnUpdate, which invalidates
// the window. Commands are tried on the view first and then on the document.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class name chosen by a derived view is kept; the default is registered before its name is
    // used.
    if (!cs.lpszClass) {
        AfxEnsureWndClasses();
        cs.lpszClass = AFX_WNDFRAMEORVIEW;
    }
    // The frame's dialog navigation (Tab between panes) walks into the view's controls.
    cs.dwExStyle |= WS_EX_CONTROLPARENT;
    return CWnd::PreCreateWindow(cs);
}

// The object must come from new, and nothing may use it after this call.
void CView::PostNcDestroy()
{
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base runs first, so a view whose creation fails there never joins the document;
    // returning -1 makes the window's creation fail.
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The cast is unchecked: the creation parameter must be a CCreateContext or null. Without a
    // context or document the view is created unattached.
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame must not keep a pointer to a view that is about to be deleted.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Set up before OnDraw, so that an override's mapping mode and origin already apply to the
    // drawing.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) { }

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/, CObject* /*pHint*/)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* /*pDeactiveView*/)
{
    if (bActivate && pActivateView == this) {
        HWND hWndFocus = ::GetFocus();
        // The focus is left alone when a child of the view has it, so activating the view does not
        // pull the caret out of an edit control inside it.
        if (hWndFocus != m_hWnd && !::IsChild(m_hWnd, hWndFocus))
            SetFocus();
    }
}

void CView::OnActivateFrame(UINT /*nState*/, CFrameWnd* /*pFrameWnd*/) { }

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    if (CFrameWnd* pParentFrame = GetParentFrame()) {
        HWND hWndFocus = ::GetFocus();
        // The view can be the frame's active one while the focus is elsewhere, for instance in a
        // control on a bar. No change of active view is needed then, so OnActivateView is called
        // directly to fetch the focus.
        if (pParentFrame->GetActiveView() == this && m_hWnd != hWndFocus && !::IsChild(m_hWnd, hWndFocus))
            OnActivateView(TRUE, this, this); // take the focus back
        else
            pParentFrame->SetActiveView(this);
    }
    return nResult;
}

BOOL CView::OnPreparePrinting(CPrintInfo* /*pInfo*/)
{
    return TRUE;
}

void CView::OnBeginPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) { }

void CView::OnPrint(CDC* pDC, CPrintInfo* /*pInfo*/)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) { }

CSplitterWnd* CView::GetParentSplitter(BOOL /*bAnyState*/) const
{
    // Only the immediate parent is examined, so a view nested in another window inside a pane gets
    // null.
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (!pParent || !pParent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return nullptr;
    return static_cast<CSplitterWnd*>(pParent);
}

BOOL CView::OnNextPaneCmd(UINT nID)
{
    CSplitterWnd* pSplitter = GetParentSplitter();
    // FALSE reports the command as not handled, so routing can go on to the document.
    if (!pSplitter)
        return FALSE;
    pSplitter->ActivateNext(nID == ID_PREV_PANE);
    return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI)
{
    CSplitterWnd* pSplitter = GetParentSplitter();
    // A single pane (1 * 1) disables the item, since there is nowhere to go; two rows by one
    // column give 2 and enable it.
    pCmdUI->Enable(pSplitter && pSplitter->GetRowCount() * pSplitter->GetColumnCount() > 1);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A handler in the view hides the document's handler for the same command.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
