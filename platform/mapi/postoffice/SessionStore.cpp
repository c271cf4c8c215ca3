// Finding and opening a session's default store.
#include "mapi/postoffice/SessionStore.h"

#include <memory>

namespace tlv::mapi::postoffice {

// Reads the session's whole stores table into memory, looks for the row flagged as default and
// opens that store by the entry id in the same row.
HRESULT HrOpenDefaultStore(IMAPISession* lpSession, LPMDB* lppMDB)
{
    LPMAPITABLE lpTable = nullptr;
    HRESULT hr = lpSession->GetMsgStoresTable(0, &lpTable);
    if (FAILED(hr))
        return hr;
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
    LPSRowSet lpRows = nullptr;
    hr = HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows);
    lpTable->Release();
    if (FAILED(hr))
        return hr;
    // Frees the rows on every return; the entry id passed to OpenMsgStore points into them.
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue* p = rows->aRow[i].lpProps;
        // Columns keep the order asked for, but a missing property has a PT_ERROR tag, so both
        // tags are checked before the values.
        if (p[0].ulPropTag == PR_ENTRYID && p[1].ulPropTag == PR_DEFAULT_STORE && p[1].Value.b)
            return lpSession->OpenMsgStore(0, p[0].Value.bin.cb,
                reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb), nullptr, MDB_WRITE, lppMDB);
    }
    return MAPI_E_NOT_FOUND;
}

} // namespace tlv::mapi::postoffice
