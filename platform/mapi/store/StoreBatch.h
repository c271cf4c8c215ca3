// Batches of saves on one store: between HrBeginStoreBatch and HrEndStoreBatch every SaveChanges
// (and other write) on the store's objects joins one store transaction, so bulk loaders such as
// telvane-admin seed pay for one durable commit per batch instead of one per message.
#pragma once

#include "mapi/Provider.h"

namespace tlv::mapi::store {

// Opens a batch on a store of this provider opened for writing. Saves inside it succeed or fail
// one by one as usual, but reach the disk only when the batch is committed; other processes wait
// for the store meanwhile, and saves made in this process through other objects of the same store
// (the spooler, run from the pump) join the batch too. MAPI_E_NO_SUPPORT for another provider's store,
// MAPI_E_NO_ACCESS for a read-only one, MAPI_E_CALL_FAILED when a batch is already open, MAPI_E_BUSY when the
// store is locked beyond the busy timeout.
HRESULT HrBeginStoreBatch(IMsgStore* lpMDB);

// Commits the batch (fCommit) or rolls every change of it back. Notifications already delivered
// for saves of a rolled-back batch are not withdrawn. MAPI_E_CALL_FAILED without an open batch.
HRESULT HrEndStoreBatch(IMsgStore* lpMDB, bool fCommit);

} // namespace tlv::mapi::store
