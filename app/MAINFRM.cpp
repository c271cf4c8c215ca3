// CMainFrame: creation of the toolbar and status bar, the first showing at the remembered
// placement, and saving the placement when the frame closes.
#include "app/MAINFRM.h"

#include "app/TOOLSDLG.h"
#include "app/heron.h"
#include "mapi/imap/ImapStore.h"
#include "resource.h"

#include <cstdio>

// Builds the main window's bars and carries its position from one run to the next through a single
// profile string. Creation adds the toolbar and then the status bar, and a failure in either one
// aborts the frame. The first showing reads the string and applies it, while closing captures the
// current placement and writes it back, so the reader and the writer at the end must agree on
// field order. Menu openings are traced by matching the opened popup against the menu bar.
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_NEWMAIL_FLUSH, OnNewMailFlush)
ON_MESSAGE(WM_NEWMAIL_NOTICE, OnNewMailNotice)
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_OPTIONS_CUSTOMIZETOOLBAR, OnOptionsCustomizeToolbar)
END_MESSAGE_MAP()

namespace {

// The toolbar's buttons in order; ID_SEPARATOR makes a gap. The glyph strip holds one glyph per
// button, in this order.
const UINT s_aulButtons[] = {
    ID_FILE_NEW,
    ID_SEPARATOR,
    ID_FILE_SAVE,
    ID_MESSAGE_SEND,
    ID_SEPARATOR,
    ID_FILE_PRINT,
    ID_SEPARATOR,
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    ID_SEPARATOR,
    ID_MESSAGE_REPLY,
    ID_MESSAGE_REPLYALL,
    ID_MESSAGE_FORWARD,
    ID_SEPARATOR,
    ID_MESSAGE_ADDRESS,
    ID_MESSAGE_CHECKNAMES,
    ID_MESSAGE_OPTIONS,
    ID_SEPARATOR,
    ID_VIEW_MESSAGESTORE,
    ID_VIEW_ADDRESSBOOK,
    ID_FILE_NEWRECIPIENT,
};

// The status bar's panes: the message pane, then the key indicators.
const UINT s_aulIndicators[] = {
    ID_SEPARATOR,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};

constexpr UINT_PTR kMailStatusTimer = 1;
constexpr UINT kMailStatusMs = 500;

constexpr LPCSTR kSection = "Settings";
constexpr LPCSTR kWindowPos = "WindowPos";

} // namespace

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    if (!m_wndToolBox.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR)
        || !m_wndToolBox.LoadBitmap(IDR_MAINFRAME)
        || !m_wndToolBox.SetButtons(s_aulButtons, int(sizeof(s_aulButtons) / sizeof(s_aulButtons[0])))) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }

    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)
        || !m_wndStatusBar.SetIndicators(
            s_aulIndicators, int(sizeof(s_aulIndicators) / sizeof(s_aulIndicators[0])))) {
        TRACE("Failed to create status bar\n");
        return -1;
    }
    SetTimer(kMailStatusTimer, kMailStatusMs);
    return 0;
}

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    if (nID == AFX_IDS_IDLEMESSAGE && !m_strMailStatus.IsEmpty()) {
        rMessage = m_strMailStatus;
        return;
    }
    CMDIFrameWnd::GetMessageString(nID, rMessage);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kMailStatusTimer) {
        CMDIFrameWnd::OnTimer(nIDEvent);
        return;
    }
    // The stores' workers keep their lines up to date; reading them costs no wait.
    CString strStatus = tlv::mapi::imap::ImapStatusBarText().c_str();
    if (strStatus == m_strMailStatus)
        return;
    m_strMailStatus = strStatus;
    // A menu's prompt stays while the menu is open; the new status shows when it closes.
    if (m_nIDLastMessage == AFX_IDS_IDLEMESSAGE)
        SetMessageText(AFX_IDS_IDLEMESSAGE);
}

void CMainFrame::InitialShowWindow(int nCmdShow)
{
    WINDOWPLACEMENT wp {};
    if (!ReadWindowPlacement(&wp)) {
        ShowWindow(nCmdShow);
        return;
    }
    // SW_SHOWNORMAL counts as no special request: a saved showCmd of 3 (maximized) then stands,
    // whereas a start with SW_SHOWMINIMIZED replaces it with 2 and keeps the saved rectangle.
    if (nCmdShow != SW_SHOWNORMAL)
        wp.showCmd = static_cast<UINT>(nCmdShow);
    SetWindowPlacement(&wp);
    ShowWindow(static_cast<int>(wp.showCmd));
}

void CMainFrame::OnClose()
{
    // Saved before the framework closes, so a close that a document cancels keeps it too.
    WINDOWPLACEMENT wp {};
    // GetWindowPlacement requires length to be set beforehand.
    wp.length = sizeof(wp);
    if (GetWindowPlacement(&wp)) {
        // The flags are rebuilt from the present state, so the entry of a maximized frame begins
        // "2,3" and that of a normal one "0,1".
        wp.flags = IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
        WriteWindowPlacement(&wp);
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    HMENU hMenuBar = ::GetMenu(m_hWnd);
    if (bSysMenu || !hMenuBar || !pPopupMenu)
        return;
    int cItems = ::GetMenuItemCount(hMenuBar);
    for (int i = 0; i < cItems; ++i) {
        if (::GetSubMenu(hMenuBar, i) == pPopupMenu->m_hMenu) {
            char szTitle[64] = {};
            ::GetMenuString(hMenuBar, UINT(i), szTitle, int(sizeof(szTitle)), MF_BYPOSITION);
            // Written in every build (not through TRACE, which release builds drop): scripts that
            // drive the program read what was opened from the debug output.
            CString strLine;
            strLine.Format("Menu opened: %s\n", szTitle);
            ::OutputDebugString(strLine);
            return;
        }
    }
}

void CMainFrame::OnOptionsCustomizeToolbar()
{
    CToolsDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::AssertValid() const
{
    CMDIFrameWnd::AssertValid();
}

void CMainFrame::Dump(CDumpContext& dc) const
{
    CMDIFrameWnd::Dump(dc);
}

BOOL ReadWindowPlacement(LPWINDOWPLACEMENT pwp)
{
    CString strBuffer = AfxGetApp()->GetProfileString(kSection, kWindowPos);
    if (strBuffer.IsEmpty())
        return FALSE;

    unsigned int flags = 0;
    unsigned int showCmd = 0;
    int v[8] = {};
    int nRead = std::sscanf(strBuffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &showCmd, &v[0], &v[1], &v[2],
        &v[3], &v[4], &v[5], &v[6], &v[7]);
    // sscanf returns the number of fields converted, so "0,1,-1,-1" gives 4 and is rejected; pwp
    // has not been touched by then.
    if (nRead < 10)
        return FALSE;

    WINDOWPLACEMENT wp {};
    wp.length = sizeof(wp);
    wp.flags = flags;
    wp.showCmd = showCmd;
    wp.ptMinPosition = POINT { v[0], v[1] };
    wp.ptMaxPosition = POINT { v[2], v[3] };
    wp.rcNormalPosition = RECT { v[4], v[5], v[6], v[7] };
    *pwp = wp;
    return TRUE;
}

void WriteWindowPlacement(LPWINDOWPLACEMENT pwp)
{
    CString strBuffer;
    // Same order as the sscanf in ReadWindowPlacement. The casts turn the LONG coordinates into
    // the int that %d expects.
    strBuffer.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", pwp->flags, pwp->showCmd, int(pwp->ptMinPosition.x),
        int(pwp->ptMinPosition.y), int(pwp->ptMaxPosition.x), int(pwp->ptMaxPosition.y),
        int(pwp->rcNormalPosition.left), int(pwp->rcNormalPosition.top), int(pwp->rcNormalPosition.right),
        int(pwp->rcNormalPosition.bottom));
    AfxGetApp()->WriteProfileString(kSection, kWindowPos, strBuffer);
}

void CMainFrame::OnDestroy()
{
    KillTimer(kMailStatusTimer);
    m_newmail.Stop();
    CMDIFrameWnd::OnDestroy();
}

LRESULT CMainFrame::OnNewMailFlush(WPARAM, LPARAM)
{
    m_newmail.OnFlush();
    return 0;
}

LRESULT CMainFrame::OnNewMailNotice(WPARAM, LPARAM lParam)
{
    m_newmail.OnNoticeEvent(lParam);
    return 0;
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CMDIFrameWnd::OnUpdateFrameTitle(bAddToTitle);
    if (!m_newmail.GetUnreadCount() || !m_hWnd)
        return;
    CString strTitle;
    GetWindowText(strTitle);
    SetWindowText(m_newmail.DecorateTitle(strTitle));
}
