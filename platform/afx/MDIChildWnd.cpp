// CMDIChildWnd: creation through the MDI client, activation (active view, titles, the template's
// menu on the main frame), accelerators, and the child's default procedure.
#include "afx/MDIChildWnd.h"

#include "afx/CreateContext.h"
#include "afx/Diagnostics.h"
#include "afx/Document.h"
#include "afx/ExtractSubString.h"
#include "afx/MDIFrameWnd.h"
#include "afx/MultiDocTemplate.h"
#include "afx/ResourceHandle.h"
#include "afx/View.h"
#include "afx/WinApp.h"

// Builds an MDI child window through the frame's MDI client and keeps the main frame's caption,
// menu bar and accelerators in step with it. LoadFrame picks the title, menu and accelerators and
// calls Create, which sends WM_MDICREATE and leaves this object in a thread-local pointer for the
// window's first procedure to attach. After that, messages run through AfxWndProc, and those left
// to the default end in DefMDIChildProc. A WM_MDIACTIVATE from the client reaches OnMDIActivate,
// which tells the active view, then has the title and the menu updated through GetMDIFrame. That
// lookup needs a live window whose grandparent is a CMDIFrameWnd.
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
END_MESSAGE_MAP()

namespace {

// MDI children are made by the client (WM_MDICREATE), not by CWnd::CreateEx, so their class has
// its own first procedure: it attaches the CMDIChildWnd being created to the new window before its
// first message, then hands the window to AfxWndProc for good.
constexpr const char* kMDIChildClass = "AfxMDIChild";
// Carries the object from Create to MDIChildCreateProc, since the client makes the window and
// offers no other route before the first message. It is per thread, so children being created on
// two threads cannot take each other's object.
thread_local CMDIChildWnd* t_pChildCreating = nullptr;

LRESULT CALLBACK MDIChildCreateProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // The pointer is cleared before attaching, so it is used for one window, and Create can tell
    // from it whether the attachment took place. The message that brought us here is still passed
    // on to AfxWndProc, so the object misses nothing.
    if (CMDIChildWnd* pWnd = t_pChildCreating) {
        t_pChildCreating = nullptr;
        pWnd->Attach(hWnd);
    }
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    return AfxWndProc(hWnd, nMsg, wParam, lParam);
}

LPCSTR MDIChildClass()
{
    // The static initializer registers the class once per process, on first use. A failed
    // registration is remembered too: later calls also give null, and Create then returns FALSE.
    static const bool registered = [] {
        WNDCLASS wc {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &MDIChildCreateProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_WINDOW + 1));
        wc.lpszClassName = kMDIChildClass;
        return ::RegisterClass(&wc) != 0;
    }();
    return registered ? kMDIChildClass : nullptr;
}

} // namespace

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class named by the caller or by an override that ran earlier is kept; the default class
    // fills in just for null. WS_CHILD is forced because the window lives inside the client.
    if (!cs.lpszClass)
        cs.lpszClass = MDIChildClass();
    cs.style |= WS_CHILD;
    return TRUE;
}

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
    CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // Without a parent the application's main window is used, but it must be a CMDIFrameWnd, which
    // makes the static_cast valid. These early exits happen before any window exists and leave the
    // object to the caller.
    if (!pParentWnd) {
        CWnd* pMainWnd = AfxGetMainWnd();
        if (!pMainWnd || !pMainWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            return FALSE;
        pParentWnd = static_cast<CMDIFrameWnd*>(pMainWnd);
    }
    if (!pParentWnd->m_hWndMDIClient)
        return FALSE;
    pParentWnd->RecalcLayout(); // the client has its final size before the child is placed

    CREATESTRUCT cs {};
    cs.style = LONG(dwStyle);
    cs.dwExStyle = 0;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.x = rect.left;
    cs.y = rect.top;
    // CW_USEDEFAULT in rect.left makes both width and height default as well, so no extent is
    // computed from the marker value. Otherwise a rect from 10 to 310 gives a width of 300.
    cs.cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = pParentWnd->m_hWndMDIClient;
    cs.lpCreateParams = pContext;
    // PreCreateWindow may change any field of cs, so the MDICREATESTRUCT is filled from cs
    // afterwards and not from the arguments. A refusal runs PostNcDestroy, the same cleanup a
    // destroyed window gets, so the caller must not use the object after a FALSE from here.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    if (!cs.lpszClass)
        return FALSE;

    MDICREATESTRUCT mcs {};
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // The child is made hidden and unmaximized whatever the caller asked for. The requested bits
    // stay in cs.style and are applied by ShowWindow below, once OnCreate has finished and the
    // window is complete.
    mcs.style = DWORD(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE);
    mcs.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);

    // The former value is saved and put back, so a Create running inside another one leaves the
    // outer state as it was.
    CMDIChildWnd* pPrevious = t_pChildCreating;
    t_pChildCreating = this;
    HWND hWnd = reinterpret_cast<HWND>(
        ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    // Still set: the client never made a window with our class, so nothing will delete us.
    BOOL bNeverAttached = t_pChildCreating == this;
    // The comparison above had to come first, because this line overwrites the evidence. If the
    // window was attached and creation then failed, its destruction has already run PostNcDestroy,
    // so a second call could act on a deleted object; hence the bNeverAttached test.
    t_pChildCreating = pPrevious;
    if (!hWnd) {
        if (bNeverAttached)
            PostNcDestroy();
        return FALSE;
    }

    if (cs.style & WS_VISIBLE) {
        if (cs.style & WS_MINIMIZE)
            ShowWindow(SW_SHOWMINIMIZED);
        else if (cs.style & WS_MAXIMIZE)
            ShowWindow(SW_SHOWMAXIMIZED);
        else
            ShowWindow(SW_SHOWNORMAL);
        // Activation follows ShowWindow, and the Window menu is refreshed last so that its list
        // reflects the new child.
        pParentWnd->MDIActivate(this);
        ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(
    UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString strFullString;
    CString strTitle;
    // The first part of the resource string is the title; if the string cannot be loaded the title
    // stays empty and creation goes on.
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(strTitle, strFullString, 0);
    m_strTitle = strTitle;

    // A CMultiDocTemplate lends its menu and accelerator table, which all its frames share, so
    // this class must not destroy them. For any other context the accelerators are loaded from
    // nIDResource and m_hMenuShared is left untouched.
    if (pContext && pContext->m_pNewDocTemplate
        && pContext->m_pNewDocTemplate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) {
        auto* pTemplate = static_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate);
        m_hMenuShared = pTemplate->m_hMenuShared;
        m_hAccelTable = pTemplate->m_hAccelTable;
    } else {
        m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    }

    CMDIFrameWnd* pMDIFrame = nullptr;
    if (pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        pMDIFrame = static_cast<CMDIFrameWnd*>(pParentWnd);
    // A parent that is not a CMDIFrameWnd becomes null here, which makes Create fall back to the
    // main window.
    if (!Create(nullptr, strTitle, dwDefaultStyle | WS_CHILD, rectDefault, pMDIFrame, pContext))
        return FALSE;
    // With no context the views get their initial update at once. With one it is left to the
    // caller, as CMDIFrameWnd::OnWindowNew does by calling InitialUpdateFrame after
    // CreateNewFrame.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // The client hands the MDICREATESTRUCT over; its lParam is the creation context.
    auto* lpmcs = static_cast<MDICREATESTRUCT*>(lpcs->lpCreateParams);
    auto* pContext = lpmcs ? reinterpret_cast<CCreateContext*>(lpmcs->lParam) : nullptr;
    return OnCreateHelper(lpcs, pContext);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    // The direct parent is the MDI client, and the frame is the client's parent. The permanent
    // lookup finds just a window attached to a lasting object, so the type test sees the real
    // class; callers must expect null.
    HWND hWndClient = ::GetParent(m_hWnd);
    HWND hWndFrame = hWndClient ? ::GetParent(hWndClient) : nullptr;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWndFrame);
    return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(pWnd) : nullptr;
}

void CMDIChildWnd::MDIDestroy()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Through the client, so that it activates the next child and updates its Window menu.
    if (::GetParent(m_hWnd)) {
        // The object may delete itself while the client destroys the window, so no member is
        // touched after this call. TRUE means that the request was sent, not that its result was
        // checked.
        MDIDestroy();
        return TRUE;
    }
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    // Visibility is sampled before the base call shows the window, so that the title update at the
    // end runs on the first showing and not on each activation.
    BOOL bVisibleThen = (GetStyle() & WS_VISIBLE) != 0;
    CMDIFrameWnd* pFrameWnd = GetMDIFrame();
    // -1 becomes maximized if the active child or this one is maximized, else minimized if this
    // one is. In other cases it stays -1 and the base class decides.
    if (nCmdShow == -1 && pFrameWnd) {
        BOOL bMaximized = FALSE;
        pFrameWnd->MDIGetActive(&bMaximized);
        DWORD dwStyle = GetStyle();
        if (bMaximized || (dwStyle & WS_MAXIMIZE))
            nCmdShow = SW_SHOWMAXIMIZED;
        else if (dwStyle & WS_MINIMIZE)
            nCmdShow = SW_SHOWMINIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    if (pFrameWnd) {
        // These show commands ask for no activation, so MDIActivate is skipped for them; an
        // unresolved -1 does activate.
        if (nCmdShow != SW_HIDE && nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_SHOWNA
            && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_MINIMIZE)
            pFrameWnd->MDIActivate(this);
        ::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
        if (!bVisibleThen)
            pFrameWnd->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    // FALSE lets CMDIFrameWnd::PreTranslateMessage go on to the frame's own table, so the child's
    // keys win over the frame's.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        CMDIFrameWnd* pFrameWnd = GetMDIFrame();
        HACCEL hAccel = GetDefaultAccelerator();
        // The commands go to the main frame, which routes them back through the active child.
        return hAccel && pFrameWnd && ::TranslateAccelerator(pFrameWnd->m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // MDI children need this procedure in place of the ordinary default one: it carries out their
    // maximizing, activation and menu handling together with the client.
    return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (GetStyle() & FWS_ADDTOTITLE) {
        CDocument* pDocument = GetActiveDocument();
        if (bAddToTitle && pDocument) {
            CString strTitle = pDocument->GetTitle();
            // A document's second frame, with m_nWindow 2 and the title "Report", reads
            // "Report:2"; 0 adds no number. The text is set just when it differs, which avoids
            // needless caption repaints.
            if (m_nWindow > 0) {
                CString number;
                number.Format(":%d", m_nWindow);
                strTitle += number;
            }
            CString current;
            GetWindowText(current);
            if (current != strTitle)
                SetWindowText(strTitle);
        }
    }
    if (pFrame)
        pFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    OnUpdateFrameMenu(TRUE, this, hMenuAlt);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (!pFrame)
        return;
    // The menu is chosen in order: the caller's, the active document's default, then the shared
    // one. When another child takes over, the deactivated one just refreshes the menu, because the
    // newcomer installs its own.
    if (!hMenuAlt && bActivate)
        if (CDocument* pDoc = GetActiveDocument())
            hMenuAlt = pDoc->GetDefaultMenu();
    if (!hMenuAlt)
        hMenuAlt = m_hMenuShared;
    if (hMenuAlt && bActivate) {
        ::SendMessage(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt),
            reinterpret_cast<LPARAM>(pFrame->GetWindowMenuPopup(hMenuAlt)));
    } else if (!bActivate && !pActivateWnd) {
        // The last child goes: back to the frame's own menu.
        HMENU hMenuDefault = pFrame->GetDefaultMenu();
        ::SendMessage(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuDefault),
            reinterpret_cast<LPARAM>(pFrame->GetWindowMenuPopup(hMenuDefault)));
    } else {
        ::SendMessage(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    ::DrawMenuBar(pFrame->m_hWnd);
}

LRESULT CMDIChildWnd::OnMDIActivateMessage(WPARAM wParam, LPARAM lParam)
{
    HWND hWndDeactivate = reinterpret_cast<HWND>(wParam);
    HWND hWndActivate = reinterpret_cast<HWND>(lParam);
    // The client sends this message to both the child losing activation and the one gaining it,
    // with the former in wParam and the latter in lParam. Comparing lParam with our handle tells
    // which side we are.
    OnMDIActivate(hWndActivate == m_hWnd, CWnd::FromHandle(hWndActivate), CWnd::FromHandle(hWndDeactivate));
    Default();
    return 0;
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* /*pDeactivateWnd*/)
{
    CView* pActiveView = GetActiveView();
    // The view is told of deactivation before the title changes, and of activation after it. The
    // title argument is FALSE just when no child takes over, which is also the case that restores
    // the frame's default menu.
    if (!bActivate && pActiveView)
        pActiveView->OnActivateView(FALSE, pActiveView, pActiveView);
    OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
    if (bActivate && pActiveView)
        pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int nResult = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A click activates the child unless the base result refuses activation.
    if (nResult != MA_NOACTIVATE && nResult != MA_NOACTIVATEANDEAT)
        MDIActivate();
    return nResult;
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    if (CMDIFrameWnd* pFrame = GetMDIFrame())
        pFrame->OnUpdateFrameTitle(TRUE); // a maximized child leaves the main caption to itself
    // DefMDIChildProc must see WM_SIZE too, as it does the MDI work for maximized and restored
    // children.
    Default();
}
