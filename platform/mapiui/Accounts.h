// Options > Accounts...: the profile's Internet mail account and its directories, edited and
// saved to the profile file.
#pragma once

#include "mapi/Provider.h"
#include "win/WindowTypes.h"

// Shows the accounts of the profile lpSession was logged on to, owned by hwndOwner. S_OK after OK
// saved the changes, MAPI_E_USER_CANCEL after Cancel, MAPI_E_INVALID_PARAMETER for a session
// without a profile, MAPI_E_NOT_FOUND when the profile file no longer names it, MAPI_E_CALL_FAILED when the
// dialog cannot be made.
HRESULT HrShowAccountsDialog(HWND hwndOwner, LPMAPISESSION lpSession);
