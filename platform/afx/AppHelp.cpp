// The application's help commands: F1 asks the focus window and its parents first, then the
// application's help; Help > Index and Help > Using Help go to the application's help directly;
// Shift+F1 starts the main frame's help mode.
#include "afx/WinApp.h"

#include "afx/FrameMessages.h"
#include "afx/FrameWnd.h"
#include "afx/MessageBox.h"

void CWinApp::WinHelp(DWORD_PTR, UINT)
{
    AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_OK | MB_ICONEXCLAMATION);
}

void CWinApp::OnHelp()
{
    for (HWND hWnd = ::GetFocus(); hWnd; hWnd = ::GetParent(hWnd)) {
        if (::SendMessage(hWnd, WM_COMMANDHELP, 0, 0))
            return;
        if (!(::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    WinHelp(0, HELP_CONTENTS);
}

void CWinApp::OnHelpIndex()
{
    WinHelp(0, HELP_CONTENTS);
}

void CWinApp::OnHelpUsing()
{
    WinHelp(0, HELP_HELPONHELP);
}

void CWinApp::OnContextHelp()
{
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        pFrame->OnContextHelp();
}
