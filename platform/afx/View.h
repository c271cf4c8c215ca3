// CView: a window that shows a document inside a frame: it joins the document when created from a
// CCreateContext, draws through OnDraw, follows the document's updates, becomes the frame's active
// view when clicked, routes commands to its document, and declares the printing steps.
#pragma once

#include "afx/Wnd.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;
class CSplitterWnd;

// The style of views that frames create: a visible child with a border.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    // Leaves the document.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Draws the view; OnPaint calls it after OnPrepareDC, printing calls it from OnPrint.
    virtual void OnDraw(CDC* pDC) = 0;
    // Sets the DC up before drawing or printing (mapping mode, origin); the base does nothing.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    // Called once before the view first shows (WM_INITIALUPDATE); the base calls OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The document changed (UpdateAllViews); the base invalidates the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The view became (bActivate) or stopped being its frame's active view; an activated view
    // takes the focus.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    // The frame is being activated or deactivated (nState WA_ACTIVE / WA_INACTIVE).
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    // ---- Printing (the print loop calls these in order) ----
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The base calls OnDraw.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

    // The splitter the view is a pane of, or null.
    CSplitterWnd* GetParentSplitter(BOOL bAnyState = FALSE) const;

    // Routes to the view's own map, then its document (and the document's template).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Views are made with new by the frames; the window's end deletes the object.
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    // ID_NEXT_PANE / ID_PREV_PANE: the next pane of the splitter the view is in.
    afx_msg BOOL OnNextPaneCmd(UINT nID);
    afx_msg void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);

protected:
    CDocument* m_pDocument = nullptr;
    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
