// CFrameWnd's help mode (Shift+F1): the help pointer over the whole program until the user picks
// a command, clicks a window or presses Escape, and the help for what was picked; and the
// frame's answer to WM_COMMANDHELP.
#include "afx/FrameWnd.h"

#include "afx/WinApp.h"

namespace {

// The help pointer: the program's cursor resource, else the system's help shape. Loaded once and
// kept for the run.
HCURSOR HelpCursor()
{
    static HCURSOR s_hcur = nullptr;
    if (!s_hcur) {
        if (CWinApp* pApp = AfxGetApp())
            s_hcur = pApp->LoadCursor(AFX_IDC_CONTEXTHELP);
        if (!s_hcur)
            s_hcur = ::LoadCursor(nullptr, IDC_HELP);
    }
    return s_hcur;
}

bool IsWithin(HWND hWnd, HWND hWndAncestor)
{
    for (HWND h = hWnd; h; h = ::GetParent(h))
        if (h == hWndAncestor)
            return true;
    return false;
}

} // namespace

void CFrameWnd::OnContextHelp()
{
    CFrameWnd* pTop = GetTopLevelFrame();
    if (!pTop)
        pTop = this;
    if (pTop != this) {
        pTop->OnContextHelp();
        return;
    }
    if (m_bHelpMode || !m_hWnd)
        return;
    m_bHelpMode = TRUE;
    tlv::win::SetOverrideCursor(HelpCursor());
    SetMessageText(AFX_IDS_HELPMODEMESSAGE);
}

void CFrameWnd::ExitHelpMode()
{
    if (!m_bHelpMode)
        return;
    m_bHelpMode = FALSE;
    tlv::win::SetOverrideCursor(nullptr);
    if (m_hWnd && ::IsWindow(m_hWnd))
        SetMessageText(AFX_IDS_IDLEMESSAGE);
}

BOOL CFrameWnd::ProcessHelpMsg(MSG& msg)
{
    // Other top-level windows (the help window itself) work as usual.
    if (!msg.hwnd || !IsWithin(msg.hwnd, m_hWnd))
        return FALSE;
    switch (msg.message) {
    case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
            ExitHelpMode();
            return TRUE;
        }
        [[fallthrough]];
    case WM_KEYUP:
    case WM_CHAR: {
        // Accelerators still give their commands (and so their help); other keys reach no window.
        if (msg.message == WM_KEYDOWN) {
            CFrameWnd* pActive = GetActiveFrame();
            if (pActive && pActive != this)
                if (HACCEL hAccel = pActive->GetDefaultAccelerator();
                    hAccel && ::TranslateAccelerator(pActive->m_hWnd, hAccel, &msg))
                    return TRUE;
            if (HACCEL hAccel = GetDefaultAccelerator();
                hAccel && ::TranslateAccelerator(m_hWnd, hAccel, &msg))
                return TRUE;
        }
        return TRUE;
    }
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        ExitHelpMode();
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: {
        // From the window under the click outwards: the first that names a context, else the
        // nearest frame's resource.
        POINT ptScreen = msg.pt;
        if (msg.message != WM_NCLBUTTONDOWN) {
            ptScreen = POINT { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
            ::ClientToScreen(msg.hwnd, &ptScreen);
        }
        DWORD_PTR dwContext = 0;
        for (HWND h = msg.hwnd; h && !dwContext; h = ::GetParent(h)) {
            POINT pt = ptScreen;
            ::ScreenToClient(h, &pt);
            dwContext = DWORD_PTR(::SendMessage(h, WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
            if (!dwContext)
                if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h));
                    pFrame && pFrame->m_nIDHelp)
                    dwContext = HID_BASE_RESOURCE + pFrame->m_nIDHelp;
            if (h == m_hWnd)
                break;
        }
        ExitHelpMode();
        if (CWinApp* pApp = AfxGetApp()) {
            if (dwContext)
                pApp->WinHelp(dwContext, HELP_CONTEXT);
            else
                pApp->WinHelp(0, HELP_CONTENTS);
        }
        return TRUE;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CFrameWnd* pTop = GetTopLevelFrame();
    if (pTop && pTop->m_bHelpMode && lParam == 0 && LOWORD(wParam) != 0) {
        UINT nID = LOWORD(wParam);
        pTop->ExitHelpMode();
        if (!SendMessage(WM_COMMANDHELP, 0, LPARAM(HID_BASE_COMMAND + nID)))
            SendMessage(WM_COMMAND, ID_DEFAULT_HELP, 0);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    DWORD_PTR dwContext = DWORD_PTR(lParam);
    if (!dwContext) {
        if (!m_nIDHelp)
            return FALSE;
        dwContext = HID_BASE_RESOURCE + m_nIDHelp;
    }
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    pApp->WinHelp(dwContext, HELP_CONTEXT);
    return TRUE;
}
