// What every object of one opened store shares: the store file, its identity and access, entry
// identifiers, the mapping of store errors to results, and the hub that turns the change log into
// notifications for the store's advise sinks and open tables.
#pragma once

#include "mapi/Provider.h"
#include "mapi/store/detail/EntryIds.h"
#include "mapi/store/detail/StoreDb.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi::store {

// The result for a store error: MAPI_E_BUSY, MAPI_E_NOT_ENOUGH_DISK, MAPI_E_DISK_ERROR,
// MAPI_E_CORRUPT_STORE, MAPI_E_COLLISION, MAPI_E_NOT_FOUND, ...
HRESULT ResultFor(const DbStatus& status);

// Receives the store's changes as the change log gives them, in order (tables, advise sinks).
class ChangeListener {
public:
    virtual void OnStoreChange(const ChangeRecord& change) = 0;
    // The log was trimmed past what this listener saw: everything may have changed.
    virtual void OnStoreReset() = 0;

protected:
    ~ChangeListener() = default;
};

class StoreContext : public std::enable_shared_from_this<StoreContext> {
public:
    // pump false: the store is a worker thread's own, and the session pump must not poll it.
    StoreContext(std::shared_ptr<StoreDb> db, bool writable, bool pump = true);
    ~StoreContext();

    StoreDb& db() { return *m_db; }
    const std::shared_ptr<StoreDb>& dbPtr() const { return m_db; }
    const StoreUid& uid() const { return m_db->uid(); }
    bool writable() const { return m_writable; }

    std::string EntryId(EntryKind kind, ObjectId id) const { return MakeEntryId(uid(), kind, id); }
    // The identifier of the store itself, as the session's stores table gives it.
    std::string StoreEntryId() const;

    // Reads the change log past the last change seen and hands each change to every listener.
    // Called after each of this store's own commits and by the session pump for other processes'.
    void Poll();
    // The last change of the log that the listeners have been handed.
    std::int64_t lastSeq() const { return m_lastSeq; }
    void AddListener(ChangeListener* listener);
    void RemoveListener(ChangeListener* listener);

    // The advise connections of the store (IMsgStore::Advise): object and new-mail notifications.
    mapi::AdviseList& advises() { return m_advises; }

private:
    void NotifyAdvises(const ChangeRecord& change);

    std::shared_ptr<StoreDb> m_db;
    bool m_writable = false;
    std::int64_t m_lastSeq = 0;
    std::vector<ChangeListener*> m_listeners;
    bool m_polling = false;
    mapi::AdviseList m_advises;
    ULONG m_pumpHook = 0;
};

} // namespace tlv::mapi::store
