// The pump's timer and its idle procedure.
#include "mapiui/detail/NotificationPump_p.h"

#include "afx/Afx.h"
#include "mapi/Provider.h"
#include "mapi/postoffice/Transport.h"

namespace tlv::mapiui {
namespace {

constexpr UINT kIntervalMs = 250;

UINT_PTR g_idTimer = 0;
UINT_PTR g_idBusyTimer = 0;
bool g_fInPump = false;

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
    bool fBusy = tlv::mapi::postoffice::SpoolersBusy();
    if (fBusy && !g_idBusyTimer)
        g_idBusyTimer = ::SetTimer(nullptr, 0, 0, &OnBusyTimer);
    else if (!fBusy && g_idBusyTimer) {
        ::KillTimer(nullptr, g_idBusyTimer);
        g_idBusyTimer = 0;
    }
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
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
    AfxAddIdleProc(&Pump);
    return g_idTimer != 0;
}

void StopNotificationPump()
{
    if (g_idTimer)
        ::KillTimer(nullptr, g_idTimer);
    if (g_idBusyTimer)
        ::KillTimer(nullptr, g_idBusyTimer);
    g_idTimer = g_idBusyTimer = 0;
    AfxRemoveIdleProc(&Pump);
}

} // namespace tlv::mapiui
