// The pump's timer and idle listener.
#include "mapiui/detail/NotificationPump_p.h"

#include "afx/Afx.h"
#include "mapi/Mapi.h"
#include "mapi/postoffice/Transport.h"

#include <memory>

namespace tlv::mapiui {
namespace {

constexpr UINT kIntervalMs = 250;

UINT_PTR g_idTimer = 0;
UINT_PTR g_idBusyTimer = 0;
bool g_fInPump = false;

void Pump();

// A hidden child of the main window: the class library's idle pass sends WM_IDLEUPDATECMDUI to
// the main window's descendants that have a CWnd, so this window hears of every idle pass.
class CIdleListener : public CWnd {
protected:
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM)
    {
        Pump();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleListener, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

std::unique_ptr<CIdleListener> g_pListener;

// Puts the listener under the current main window (the window goes with its parent; a new main
// window gets a new listener).
void EnsureIdleListener()
{
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain || !pMain->m_hWnd)
        return;
    if (!g_pListener)
        g_pListener = std::make_unique<CIdleListener>();
    if (g_pListener->m_hWnd && ::GetParent(g_pListener->m_hWnd) == pMain->m_hWnd)
        return;
    if (g_pListener->m_hWnd)
        g_pListener->DestroyWindow();
    RECT r {};
    g_pListener->Create(nullptr, "", WS_CHILD, r, pMain, 0);
}

void CALLBACK OnBusyTimer(HWND, UINT, UINT_PTR, DWORD);

void Pump()
{
    // A notification handler that runs a modal loop would reach here again from inside it.
    if (g_fInPump)
        return;
    g_fInPump = true;
    HrDispatchNotifications(0);
    g_fInPump = false;
    // Work left for the spoolers is done on the next turn of the loop rather than 250 ms later.
    bool fBusy = tlv::postoffice::SpoolersBusy();
    if (fBusy && !g_idBusyTimer)
        g_idBusyTimer = ::SetTimer(nullptr, 0, 0, &OnBusyTimer);
    else if (!fBusy && g_idBusyTimer) {
        ::KillTimer(nullptr, g_idBusyTimer);
        g_idBusyTimer = 0;
    }
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    EnsureIdleListener();
    Pump();
}

void CALLBACK OnBusyTimer(HWND, UINT, UINT_PTR, DWORD)
{
    Pump();
}

} // namespace

bool StartNotificationPump()
{
    if (!g_idTimer)
        g_idTimer = ::SetTimer(nullptr, 0, kIntervalMs, &OnTimer);
    EnsureIdleListener();
    return g_idTimer != 0;
}

void StopNotificationPump()
{
    if (g_idTimer)
        ::KillTimer(nullptr, g_idTimer);
    if (g_idBusyTimer)
        ::KillTimer(nullptr, g_idBusyTimer);
    g_idTimer = g_idBusyTimer = 0;
    if (g_pListener && g_pListener->m_hWnd)
        g_pListener->DestroyWindow();
    g_pListener.reset();
}

} // namespace tlv::mapiui
