// Options > Accounts...: the subsystem's account options for the session's profile.
#include "app/heron.h"

#include "mapisupport/MAPIERR.h"
#include "mapiui/MapiUI.h"
#include "resource.h"

void CHeronApp::OnOptionsAccounts()
{
    if (!m_pSession)
        return;
    HRESULT hr = HrShowAccountsDialog(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, m_pSession);
    if (FAILED(hr) && hr != MAPI_E_USER_CANCEL)
        AfxMessageBox("The accounts of this profile cannot be shown.", MB_OK | MB_ICONSTOP);
}
