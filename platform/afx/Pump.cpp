// The message pump of CWinThread: idle processing while the queue is empty, PreTranslateMessage
// along the window chain before each message is translated and dispatched, and WM_QUIT ending it.
#include "afx/WinApp.h"

#include "afx/CmdUI.h"
#include "afx/FrameWnd.h"
#include "afx/Wnd.h"
#include "afx/detail/Handles_p.h"

#include <algorithm>
#include <vector>

namespace {

// The caret's blink timer: not a reason to start idle processing again.
constexpr UINT kWmSysTimer = 0x0118;

std::vector<AFX_IDLEPROC>& IdleProcs()
{
    static std::vector<AFX_IDLEPROC> procs;
    return procs;
}

} // namespace

void AfxAddIdleProc(AFX_IDLEPROC pfn)
{
    auto& procs = IdleProcs();
    if (pfn && std::find(procs.begin(), procs.end(), pfn) == procs.end())
        procs.push_back(pfn);
}

void AfxRemoveIdleProc(AFX_IDLEPROC pfn)
{
    auto& procs = IdleProcs();
    procs.erase(std::remove(procs.begin(), procs.end(), pfn), procs.end());
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    // The exit code PostQuitMessage gave, when the pump ended through WM_QUIT.
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // Idle passes while the queue is empty and OnIdle still has work; once it has none,
        // PumpMessage blocks in GetMessage until a message arrives.
        while (bIdle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessage(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(pMainWnd);
        pFrame && pFrame->m_bHelpMode && pFrame->ProcessHelpMsg(*pMsg))
        return TRUE;
    if (CWnd::WalkPreTranslateTree(tlv::afx::detail::HwndOf(pMainWnd), pMsg))
        return TRUE;
    // Messages of other top-level windows (modeless dialogs) still reach the main window, for
    // its accelerators.
    if (pMainWnd && pMsg->hwnd) {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        if (pWnd && pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        if (CWnd* pMainWnd = m_pMainWnd; pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
            AfxWndProc(pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        // A copy: a procedure may add or remove procedures.
        const std::vector<AFX_IDLEPROC> procs = IdleProcs();
        for (AFX_IDLEPROC pfn : procs)
            pfn();
        return TRUE;
    }
    if (lCount == 1)
        AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // A mouse move that does not move (the toolkit repeats them) is no new work.
        if (m_nMsgLast == pMsg->message && m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    m_nMsgLast = pMsg->message;
    return pMsg->message != WM_PAINT && pMsg->message != kWmSysTimer;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        return TRUE;
    }
    if (lCount == 1)
        CWinThread::OnIdle(lCount);
    return FALSE;
}
