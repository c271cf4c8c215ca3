// The shared state of one opened store and its change hub.
#include "mapi/store/detail/StoreContext.h"

#include <algorithm>

namespace tlv::mapi::store {

HRESULT ResultFor(const DbStatus& status)
{
    switch (status.error) {
    case DbError::None:
        return S_OK;
    case DbError::NotFound:
        return MAPI_E_NOT_FOUND;
    case DbError::CantOpen:
    case DbError::ReadOnly:
        return MAPI_E_NO_ACCESS;
    case DbError::Busy:
        return MAPI_E_BUSY;
    case DbError::NotAStore:
    case DbError::Newer:
    case DbError::Corrupt:
        return MAPI_E_CORRUPT_STORE;
    case DbError::DiskFull:
        return MAPI_E_NOT_ENOUGH_DISK;
    case DbError::Io:
        return MAPI_E_DISK_ERROR;
    case DbError::Constraint:
        return MAPI_E_COLLISION;
    case DbError::NoMemory:
        return MAPI_E_NOT_ENOUGH_MEMORY;
    case DbError::TooBig:
        return MAPI_E_TOO_BIG;
    case DbError::Other:
        return MAPI_E_CALL_FAILED;
    }
    return MAPI_E_CALL_FAILED;
}

StoreContext::StoreContext(std::shared_ptr<StoreDb> db, bool writable) : m_db(std::move(db)), m_writable(writable)
{
    m_db->LastChange(m_lastSeq);
}

StoreContext::~StoreContext() = default;

std::string StoreContext::StoreEntryId() const
{
    return m_storeEntryId.empty() ? EntryId(EntryKind::Store, 1) : m_storeEntryId;
}

void StoreContext::Poll()
{
    // A listener that saves while handling a change must not re-enter the walk.
    if (m_polling)
        return;
    m_polling = true;
    std::vector<ChangeRecord> changes;
    for (;;) {
        if (!m_db->ReadChanges(m_lastSeq, changes).ok() || changes.empty())
            break;
        for (const ChangeRecord& c : changes) {
            std::vector<ChangeListener*> listeners = m_listeners;
            for (ChangeListener* l : listeners) {
                if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
                    l->OnStoreChange(c);
            }
            m_lastSeq = c.seq;
        }
    }
    m_polling = false;
}

void StoreContext::AddListener(ChangeListener* listener) { m_listeners.push_back(listener); }

void StoreContext::RemoveListener(ChangeListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

} // namespace tlv::mapi::store
