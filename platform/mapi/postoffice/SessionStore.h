// The message store a transport's spooler works in: the profile's default store of its session.
#pragma once

#include "mapi/Provider.h"

namespace tlv::mapi::postoffice {

// Opens the session's default store (the first row of its stores table with PR_DEFAULT_STORE) for
// writing. out *lppMDB: one reference. MAPI_E_NOT_FOUND when the profile has no default store.
HRESULT HrOpenDefaultStore(IMAPISession* lpSession, LPMDB* lppMDB);

} // namespace tlv::mapi::postoffice
