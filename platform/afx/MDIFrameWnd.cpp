// CMDIFrameWnd: the MDI client, routing to the active child, the menu bar and Window menu, the
// arrangement commands, and the key order (active child, then the frame's accelerators).
#include "afx/MDIFrameWnd.h"

#include "afx/Diagnostics.h"
#include "afx/DocTemplate.h"
#include "afx/Document.h"
#include "afx/MDIChildWnd.h"
#include "afx/Menu.h"
#include "afx/WinApp.h"

// Hosts the MDI client window and makes the main frame act on behalf of whichever child is active.
// Commands and keys go to the child found by MDIGetActive first, and what it declines falls to the
// frame and then to the MDI system keys. LoadFrame remembers the frame's own menu, which returns
// to the bar when no child supplies one. The arranging methods are plain messages to the client,
// so CreateClient must have succeeded before they have any effect. Unhandled messages go to
// DefFrameProc, which needs the client's handle.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_SIZE()
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::LoadFrame(
    UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // Read now, while the bar still holds the frame's own menu; later it may hold a child's.
    // OnUpdateFrameMenu and the last closing child rely on this handle to restore it.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    CMenu* pWindowMenu = nullptr;
    if (m_hMenuDefault)
        pWindowMenu = CMenu::FromHandle(GetWindowMenuPopup(m_hMenuDefault));
    return CreateClient(lpcs, pWindowMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu)
{
    CLIENTCREATESTRUCT ccs;
    ccs.hWindowMenu = pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr;
    // The client numbers its children upward from this ID in the Window menu, and OnCommand must
    // let those commands through to DefFrameProc.
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    // MDIS_ALLCHILDSTYLES lets children be created with any combination of styles; without it the
    // client limits which styles a child may have. The zero size is provisional until RecalcLayout
    // places the client.
    DWORD dwStyle = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES;
    m_hWndMDIClient = ::CreateWindowEx(0, "MDICLIENT", nullptr, dwStyle, 0, 0, 0, 0, m_hWnd,
        reinterpret_cast<HMENU>(UINT_PTR(AFX_IDW_PANE_FIRST)), AfxGetInstanceHandle(), &ccs);
    if (!m_hWndMDIClient) {
        TRACE("Warning: CMDIFrameWnd::CreateClient could not create the MDI client\n");
        return FALSE;
    }
    ::BringWindowToTop(m_hWndMDIClient);
    return TRUE;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (!hMenuBar)
        return nullptr;
    int iItem = ::GetMenuItemCount(hMenuBar);
    // The bar is searched from the right, and a popup counts as the Window menu if any item's ID
    // lies in the window command range. With File, Edit, Window and Help, the count 4 leads to
    // index 3 (Help), then 2 (Window), which is returned. A failed count of -1 skips the loop and
    // gives null.
    while (iItem-- > 0) {
        HMENU hMenuPop = ::GetSubMenu(hMenuBar, iItem);
        if (!hMenuPop)
            continue;
        int iItemMax = ::GetMenuItemCount(hMenuPop);
        for (int iItemPop = 0; iItemPop < iItemMax; iItemPop++) {
            UINT nID = ::GetMenuItemID(hMenuPop, iItemPop);
            if (nID >= AFX_IDM_WINDOW_FIRST && nID <= AFX_IDM_WINDOW_LAST)
                return hMenuPop;
        }
    }
    return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    // Cleared first, so that the caller gets a defined value even when there is no client.
    // Otherwise the client writes the flag itself through lParam, which may be null.
    if (pbMaximized)
        *pbMaximized = FALSE;
    if (!m_hWndMDIClient)
        return nullptr;
    HWND hWnd = reinterpret_cast<HWND>(
        ::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized)));
    // A child window that has no permanent CMDIChildWnd object is reported as no active child, so
    // callers can use the result without a further type check.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)))
        return nullptr;
    return static_cast<CMDIChildWnd*>(pWnd);
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDINext()
{
    ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

void CMDIFrameWnd::MDICascade()
{
    ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
}

void CMDIFrameWnd::MDITile(int nType)
{
    ::SendMessage(m_hWndMDIClient, WM_MDITILE, WPARAM(nType), 0);
}

void CMDIFrameWnd::MDIIconArrange()
{
    ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu)
{
    // The client returns the menu it replaced, which lets the caller put it back later. The menu
    // bar is not redrawn here.
    HMENU hOld = reinterpret_cast<HMENU>(
        ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrameMenu->GetSafeHmenu()),
            reinterpret_cast<LPARAM>(pWindowMenu->GetSafeHmenu())));
    return CMenu::FromHandle(hOld);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* pActiveChild = MDIGetActive();
    // With no child the frame itself is the active frame, so this gives a usable pointer in either
    // case.
    return pActiveChild ? static_cast<CFrameWnd*>(pActiveChild) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active child (its view, document, template, the child frame) first.
    if (CMDIChildWnd* pActiveChild = MDIGetActive();
        pActiveChild && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Reached when the child did not handle the command. A handler in the child, its view or its
    // document therefore overrides one in the frame for the same ID.
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The Window menu's child items (from AFX_IDM_FIRST_MDICHILD) belong to the frame procedure.
    if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The order decides which table wins when the same key appears twice: the active child's
    // accelerators, the frame's, then the built-in MDI keys such as Ctrl+F4 and Ctrl+F6. The last
    // are tried for key-down messages, the ones that TranslateMDISysAccel acts on.
    if (CMDIChildWnd* pActiveChild = MDIGetActive(); pActiveChild && pActiveChild->PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
            return TRUE;
        if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hWndMDIClient
            && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
            return TRUE;
    }
    return FALSE;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefFrameProc replaces the ordinary default procedure: it handles child activation from the
    // Window menu and the caption of a maximized child, and for that it needs the client.
    return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    // Not the default: DefFrameProc would give the whole area to the client, over the bars.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if ((GetStyle() & FWS_ADDTOTITLE) == 0)
        return;
    CMDIChildWnd* pActiveChild = MDIGetActive();
    CDocument* pDocument = GetActiveDocument();
    // The document's title goes into the caption just for a child that is not maximized, since
    // Windows itself adds a maximized child's title. If the frame finds no active document, the
    // child's own is tried.
    if (bAddToTitle && pActiveChild && (pActiveChild->GetStyle() & WS_MAXIMIZE) == 0
        && (pDocument || (pDocument = pActiveChild->GetActiveDocument()) != nullptr)) {
        // The main caption carries the active child's number as the child's own does.
        int nWindow = m_nWindow;
        // The frame borrows the child's number while the caption is built, then takes its own
        // back. Leaving it changed would number the main frame as if it were that child.
        m_nWindow = pActiveChild->m_nWindow;
        UpdateFrameTitleForDocument(pDocument->GetTitle());
        m_nWindow = nWindow;
    } else {
        // An empty title is passed on as null, meaning no document name. That covers having no
        // child and having a maximized one.
        CString strTitle;
        if (pActiveChild && (pActiveChild->GetStyle() & WS_MAXIMIZE) == 0)
            strTitle = pActiveChild->GetTitle();
        UpdateFrameTitleForDocument(strTitle.IsEmpty() ? nullptr : LPCSTR(strTitle));
    }
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    // An active child chooses the menu, with hMenuAlt taking precedence there. With none, hMenuAlt
    // or the frame's default is installed, together with its Window popup so that the client can
    // list children in it.
    if (CMDIChildWnd* pActiveWnd = MDIGetActive())
        pActiveWnd->OnUpdateFrameMenu(TRUE, pActiveWnd, hMenuAlt);
    else {
        HMENU hMenu = hMenuAlt ? hMenuAlt : m_hMenuDefault;
        ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu),
            reinterpret_cast<LPARAM>(GetWindowMenuPopup(hMenu)));
    }
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_ARRANGE:
        MDIIconArrange();
        return TRUE;
    case ID_WINDOW_CASCADE:
        MDICascade();
        return TRUE;
    case ID_WINDOW_TILE_HORZ:
        MDITile(MDITILE_HORIZONTAL);
        return TRUE;
    case ID_WINDOW_TILE_VERT:
        MDITile(MDITILE_VERTICAL);
        return TRUE;
    default:
        // FALSE tells the ON_COMMAND_EX routing that the command was not handled, so the search
        // for a handler continues.
        return FALSE;
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
    // Shared by the arranging commands and New Window, which all need a child to work on.
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* pActiveChild = MDIGetActive();
    CDocument* pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
    // A new window needs both a document to show and a template to build the frame; without either
    // the user just hears a beep.
    if (!pDocument || !pDocument->GetDocTemplate()) {
        ::MessageBeep(0);
        return;
    }
    CDocTemplate* pTemplate = pDocument->GetDocTemplate();
    // The new frame shows the same document, with the active child passed as the frame to model it
    // on. The initial update comes afterwards, once the frame and its views exist.
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild);
    if (!pFrame) {
        TRACE("Warning: failed to create a new frame\n");
        return;
    }
    pTemplate->InitialUpdateFrame(pFrame, pDocument);
}
