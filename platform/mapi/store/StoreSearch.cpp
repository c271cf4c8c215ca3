// The store-wide messages table: a contents row source over folder 0, which stands for every
// folder.
#include "mapi/store/StoreSearch.h"

#include "mapi/Table.h"
#include "mapi/store/detail/MsgStoreObject.h"
#include "mapi/store/detail/StoreTables.h"

namespace tlv::mapi::store {

HRESULT HrOpenStoreMessagesTable(IMsgStore* lpMDB, LPMAPITABLE* lppTable)
{
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    *lppTable = nullptr;
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (!store)
        return MAPI_E_NO_SUPPORT;
    return mapi::HrCreateTable(std::make_shared<ContentsSource>(store->context(), kAllFolders), lppTable);
}

} // namespace tlv::mapi::store
