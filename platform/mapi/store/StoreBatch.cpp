// Store batches: one outer SQLite transaction on the store's connection, inside which each save's
// own transaction becomes a savepoint.
#include "mapi/store/StoreBatch.h"

#include "mapi/store/detail/MsgStoreObject.h"
#include "mapi/store/detail/StoreContext.h"

#include <sqlite3.h>

namespace tlv::mapi::store {
namespace {

// The store's shared context; null for another provider's store. out *pfWritable: opened for writing.
StoreContext* ContextOf(IMsgStore* lpMDB, bool* pfWritable = nullptr)
{
    auto* store = dynamic_cast<MsgStoreObject*>(lpMDB);
    if (store && pfWritable)
        *pfWritable = store->IsWritable();
    return store ? store->context().get() : nullptr;
}

} // namespace

HRESULT HrBeginStoreBatch(IMsgStore* lpMDB)
{
    bool writable = false;
    StoreContext* ctx = ContextOf(lpMDB, &writable);
    if (!ctx)
        return MAPI_E_NO_SUPPORT;
    if (!writable)
        return MAPI_E_NO_ACCESS;
    if (!sqlite3_get_autocommit(ctx->db().db().handle()))
        return MAPI_E_CALL_FAILED;
    DbStatus status = ctx->db().BeginBatch();
    return status ? S_OK : ResultFor(status);
}

HRESULT HrEndStoreBatch(IMsgStore* lpMDB, bool fCommit)
{
    StoreContext* ctx = ContextOf(lpMDB);
    if (!ctx)
        return MAPI_E_NO_SUPPORT;
    if (sqlite3_get_autocommit(ctx->db().db().handle()))
        return MAPI_E_CALL_FAILED;
    DbStatus status = ctx->db().EndBatch(fCommit);
    if (status)
        ctx->Poll();
    return status ? S_OK : ResultFor(status);
}

} // namespace tlv::mapi::store
