// A table over every message of a store, for searching all folders at once: the contents table of
// no one folder. It takes the columns, sorts and restrictions of a folder's contents table (a
// search restriction on PR_TLV_SEARCH, mapi/SearchProps.h, included), and each row's
// PR_PARENT_ENTRYID names the folder that holds the message, where it is opened, moved or deleted.
// It follows the store's changes: messages saved, deleted and moved anywhere.
#pragma once

#include "mapi/Provider.h"

namespace tlv::mapi::store {

// out *lppTable: the table over lpMDB's folder messages (embedded messages excluded).
// MAPI_E_NO_SUPPORT for another provider's store.
HRESULT HrOpenStoreMessagesTable(IMsgStore* lpMDB, LPMAPITABLE* lppTable);

} // namespace tlv::mapi::store
