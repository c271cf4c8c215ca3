// CFrameWnd: creation from a resource id, the client view, the active view, showing and initial
// update, command routing and accelerators, and closing with the documents' consent.
#include "afx/FrameWnd.h"

#include "afx/ControlBar.h"
#include "afx/CreateContext.h"
#include "afx/Diagnostics.h"
#include "afx/DocTemplate.h"
#include "afx/Document.h"
#include "afx/ExtractSubString.h"
#include "afx/ResourceHandle.h"
#include "afx/View.h"
#include "afx/WinApp.h"

// Runs a frame window from creation to deletion. Create and LoadFrame both end in CreateWithMenu,
// whose WM_CREATE reaches OnCreateHelper, which makes the client view and does the first layout
// before the create call returns. InitialUpdateFrame then picks an active view, sends the initial
// update and shows the frame. From there m_pViewActive steers focus, activation, accelerators and
// command routing. OnClose ends through the document or DestroyWindow, and PostNcDestroy deletes
// the object, so a frame pointer is dead once its window is gone or its creation has failed.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_ACTIVATE()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_RECALCPARENT, OnRecalcParent)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::~CFrameWnd()
{
    // Windows destroys the menu attached to a window together with that window, so the handle is
    // freed here only when it is still a menu and is not on this frame's menu bar.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault) && (!m_hWnd || ::GetMenu(m_hWnd) != m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // LoadFrame passes a null class name and so gets the library's frame class, which has to be
    // registered before its name is used.
    if (!cs.lpszClass) {
        AfxEnsureWndClasses();
        cs.lpszClass = AFX_WNDFRAMEORVIEW;
    }
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
    CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenu(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) {
            TRACE("Warning: failed to load the frame's menu\n");
            // Ends the object just as a failed window creation may, so after FALSE the caller must
            // not touch or delete the frame.
            PostNcDestroy();
            return FALSE;
        }
    }
    return CreateWithMenu(
        lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, hMenu, dwExStyle, pContext);
}

BOOL CFrameWnd::CreateWithMenu(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
    CWnd* pParentWnd, HMENU hMenu, DWORD dwExStyle, CCreateContext* pContext)
{
    // The menu is known before WM_CREATE: an MDI frame's client takes its Window menu from it.
    m_hMenuDefault = hMenu;
    // Copies the text, so lpszWindowName must not point into m_strTitle itself.
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    // rectDefault has left = CW_USEDEFAULT and right = 0, which passes CW_USEDEFAULT on as the
    // width, since subtracting that value from 0 would overflow an int. A rectangle from 10 to 210
    // gives 200. The height works the same way.
    int cx = rect.right == 0 && rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    int cy = rect.bottom == 0 && rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
            pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, hMenu, pContext)) {
        // The object may be gone already (PostNcDestroy): only locals from here.
        TRACE("Warning: failed to create the frame window\n");
        // The frame's destructor may have destroyed the menu already, hence the IsMenu test on the
        // local handle.
        if (hMenu && ::IsMenu(hMenu))
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName)
{
    if (m_hAccelTable)
        return FALSE; // only once
    m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), lpszResourceName);
    // After a failed load the handle stays null, so a later call may try another table.
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString strFullString;
    // A string "Title\nDoc" gives the title "Title". Without the string resource the title stays
    // as it was.
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);
    // The menu is optional: a frame without a menu resource has no menu bar.
    HMENU hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    // A separate copy, because CreateWithMenu assigns m_strTitle from the pointer it is given.
    CString strTitle = m_strTitle;
    if (!CreateWithMenu(nullptr, strTitle, dwDefaultStyle, rectDefault, pParentWnd, hMenu, 0, pContext))
        return FALSE;
    // The result is ignored: a frame without an accelerator table still loads.
    LoadAccelTable(MAKEINTRESOURCE(nIDResource));
    // With a context the initial update is left to InitialUpdateFrame, which sends it once the
    // caller is ready to show the frame.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes Windows abandon the window, so CreateEx fails in
    // CreateWithMenu.
    if (!OnCreateClient(lpcs, pContext)) {
        TRACE("Failed to create client pane/view for frame\n");
        return -1;
    }
    // Posted rather than sent, so the idle prompt appears only when messages are next pumped,
    // after creation.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    // CreateView makes the view with an empty rectangle; this layout gives it its size.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // No context or no view class is not an error: the frame is made without a view.
    if (pContext && pContext->m_pNewViewClass) {
        if (!CreateView(pContext, AFX_IDW_PANE_FIRST))
            return FALSE;
    }
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    ASSERT(pContext && pContext->m_pNewViewClass);
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    // A null object and one that is not a CWnd both end up null here, and deleting a null pObject
    // does nothing.
    auto* pView = dynamic_cast<CWnd*>(pObject);
    if (!pView) {
        TRACE("Warning: dynamic create of view type %s failed\n", pContext->m_pNewViewClass->m_lpszClassName);
        delete pObject;
        return nullptr;
    }
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
        TRACE("Warning: could not create view for frame\n");
        // A view whose window was never made is still ours to delete.
        if (!pView->m_hWnd)
            delete pView;
        return nullptr;
    }
    return pView;
}

void CFrameWnd::PostNcDestroy()
{
    // Requires a frame made with new; a class whose frames are locals or members must override
    // this.
    delete this;
}

void CFrameWnd::OnDestroy()
{
    // Takes the default menu off the bar so that Windows does not destroy it with the window; the
    // destructor frees it instead.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault)
        ::SetMenu(m_hWnd, nullptr);
    if (m_bHelpMode)
        ExitHelpMode();
    CWnd::OnDestroy();
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = nullptr; // none while the old one deactivates
    if (pViewOld)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    if (m_pViewActive)
        return; // the old view's deactivation activated another: that one stays
    m_pViewActive = pViewNew;
    // InitialUpdateFrame passes FALSE for bNotify because it activates the view itself after
    // showing the frame.
    if (pViewNew && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // Stays null when the frame already has an active view, and the two activation calls below are
    // then skipped.
    CView* pView = nullptr;
    if (!GetActiveView()) {
        CWnd* pWnd = AfxGetDescendantWindow(m_hWnd, AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView*>(pWnd);
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (pView)
            pView->OnActivateFrame(WA_INACTIVE, this);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1; // the program's show command applies only once
        }
        // With -1, ActivateFrame chooses the show command itself; the main frame uses the
        // program's command the first time.
        ActivateFrame(nCmdShow);
        if (pView)
            pView->OnActivateView(TRUE, pView, pView);
    }
    if (pDoc)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        // A frame that is visible and not minimized matches neither case, so nCmdShow stays -1 and
        // the frame is neither shown again nor raised.
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        // The commands listed hide, minimize or show without activating, so raising the window
        // would defeat them.
        if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE
            && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            BringWindowToTop();
    }
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    HACCEL hAccel = m_hAccelTable;
    // A document's table replaces the frame's table and is not added to it, so keys found only in
    // the frame's table do nothing meanwhile.
    if (CDocument* pDoc = GetActiveDocument())
        if (HACCEL hDocAccel = pDoc->GetDefaultAccelerator())
            hAccel = hDocAccel;
    return hAccel;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        // A match is sent to this frame as a command, and TRUE tells the caller that the key
        // message is used up.
        return hAccel && ::TranslateAccelerator(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view first (it passes on to its document and the document's template).
    if (CView* pView = GetActiveView(); pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The first handler found ends the search, so a handler in the view or the frame hides the
    // application's handler for the same command.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose()
{
    CWinApp* pApp = AfxGetApp();
    CDocument* pDocument = GetActiveDocument();
    if (pDocument && !pDocument->CanCloseFrame(this))
        return; // the document keeps the frame open
    if (pApp && pApp->m_pMainWnd == this) {
        // The main frame asks every document of the registered templates, then closes them.
        if (!pDocument && !pApp->SaveAllModified())
            return;
        pApp->CloseAllDocuments(FALSE);
        if (!pApp->m_pMainWnd) {
            ::PostQuitMessage(0);
            return;
        }
    }
    if (pDocument && pDocument->m_bAutoDelete) {
        // The last frame on a document closes the document, which destroys this frame.
        BOOL bOtherFrame = FALSE;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos) {
            // Only views in another frame count. Two panes of one splitter share this frame, so
            // the document still closes; a second window on the document keeps it open.
            if (pDocument->GetNextView(pos)->GetParentFrame() != this) {
                bOtherFrame = TRUE;
                break;
            }
        }
        if (!bOtherFrame) {
            pDocument->OnCloseDocument();
            // OnCloseDocument has destroyed this frame, so no member may be used after it.
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    // Reached by a frame without a document, by one whose document does not delete itself, and by
    // one of several frames on a document.
    DestroyWindow();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pViewActive)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    // A frame whose client covers it has nothing to erase.
    if (m_pViewActive)
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    // A frame class that overrides GetActiveFrame, as an MDI frame does, passes the activation to
    // its child frame's view.
    CFrameWnd* pActiveFrame = GetActiveFrame();
    if (CView* pView = pActiveFrame ? pActiveFrame->GetActiveView() : nullptr) {
        pView->OnActivateFrame(nState, pActiveFrame);
        // The view is activated only when the frame gains activation and is not minimized;
        // OnActivateFrame above hears of each change.
        if (nState != WA_INACTIVE && !bMinimized)
            pView->OnActivateView(TRUE, pView, pView);
    }
}

CWnd* AfxGetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm)
{
    auto wrap
        = [bOnlyPerm](HWND h) { return bOnlyPerm ? CWnd::FromHandlePermanent(h) : CWnd::FromHandle(h); };
    if (HWND hWndChild = ::GetDlgItem(hWnd, nID)) {
        // With a splitter and its first pane both numbered AFX_IDW_PANE_FIRST, this recursion
        // returns the pane, not the splitter.
        if (::GetTopWindow(hWndChild))
            if (CWnd* pWnd = AfxGetDescendantWindow(hWndChild, nID, bOnlyPerm))
                return pWnd; // a child with its parent's id comes first
        // When bOnlyPerm is set and the child has no CWnd, the search goes on below instead of
        // failing.
        if (CWnd* pWnd = wrap(hWndChild))
            return pWnd;
    }
    // No direct child qualified, so each child's whole subtree is searched in Z order and the
    // first match wins.
    for (HWND hWndChild = ::GetTopWindow(hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
        if (CWnd* pWnd = AfxGetDescendantWindow(hWndChild, nID, bOnlyPerm))
            return pWnd;
    return nullptr;
}
