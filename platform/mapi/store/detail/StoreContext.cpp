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
    case DbError::Newer:
        return MAPI_E_VERSION;
    case DbError::NotAStore:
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
    // Reached only by a value outside the enumeration, since each listed error returns above.
    return MAPI_E_CALL_FAILED;
}

StoreContext::StoreContext(std::shared_ptr<StoreDb> db, bool writable, bool pump)
    : m_db(std::move(db))
    , m_writable(writable)
{
    // Starting at the newest entry means that listeners hear only of changes made after the store
    // was opened; what came before is read from the tables themselves.
    m_db->LastChange(m_lastSeq);
    // Changes written by other processes reach this store's tables and sinks at each pump.
    if (pump)
        m_pumpHook = mapi::RegisterPumpHook([this] { Poll(); });
}

StoreContext::~StoreContext()
{
    // The hook's function captures this, so it must be gone before the object is. A store opened
    // with pump false has no hook to remove.
    if (m_pumpHook)
        mapi::UnregisterPumpHook(m_pumpHook);
}

std::string StoreContext::StoreEntryId() const
{
    return EntryId(EntryKind::Store, 1);
}

void StoreContext::Poll()
{
    // A listener that saves while handling a change must not re-enter the walk.
    if (m_polling)
        return;
    // A nested call returns at once, but its changes are not lost: the loop reads the log again
    // until nothing is left, and so finds what a listener wrote.
    m_polling = true;
    std::vector<ChangeRecord> changes;
    for (;;) {
        // A read error ends the walk like an empty log. m_lastSeq keeps its place, so the next
        // Poll tries the same entries again.
        if (!m_db->ReadChanges(m_lastSeq, changes).ok() || changes.empty())
            break;
        if (changes.front().seq > m_lastSeq + 1) {
            // The log was trimmed past what this store saw: every table starts over.
            std::vector<ChangeListener*> listeners = m_listeners;
            for (ChangeListener* l : listeners) {
                if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
                    l->OnStoreReset();
            }
            // With m_lastSeq 10 and a first entry of 50, entries 11 to 49 are gone. The listeners
            // reload as a whole, so the batch just read is skipped rather than handed out one by
            // one, and advise sinks get no notification for it.
            m_lastSeq = changes.back().seq;
            continue;
        }
        for (const ChangeRecord& c : changes) {
            // A listener may add or remove listeners, itself included, while it is called. The
            // copy keeps the iteration valid, and the lookup in the live list skips one that was
            // removed since.
            std::vector<ChangeListener*> listeners = m_listeners;
            for (ChangeListener* l : listeners) {
                if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
                    l->OnStoreChange(c);
            }
            if (!m_advises.Empty())
                NotifyAdvises(c);
            // Advanced only after the entry was delivered, so lastSeq() read inside a listener
            // still gives the entry before the one being handled.
            m_lastSeq = c.seq;
        }
    }
    m_polling = false;
}

void StoreContext::NotifyAdvises(const ChangeRecord& c)
{
    bool message = c.objectKind == ObjectKind::Message;
    // The notification structures hold bare pointers into these strings, so the strings must live
    // until both Notify calls below have returned.
    std::string entry = EntryId(message ? EntryKind::Message : EntryKind::Folder, c.object);
    std::string parent = c.folder ? EntryId(EntryKind::Folder, c.folder) : std::string();
    std::string oldParent = c.oldFolder ? EntryId(EntryKind::Folder, c.oldFolder) : std::string();
    NOTIFICATION n {};
    switch (c.kind) {
    case ChangeKind::Created:
        n.ulEventType = fnevObjectCreated;
        break;
    case ChangeKind::Modified:
        n.ulEventType = fnevObjectModified;
        break;
    case ChangeKind::Deleted:
        n.ulEventType = fnevObjectDeleted;
        break;
    case ChangeKind::Moved:
        n.ulEventType = fnevObjectMoved;
        break;
    }
    n.info.obj.cbEntryID = static_cast<ULONG>(entry.size());
    n.info.obj.lpEntryID = reinterpret_cast<LPENTRYID>(entry.data());
    n.info.obj.ulObjType = message ? MAPI_MESSAGE : MAPI_FOLDER;
    n.info.obj.cbParentID = static_cast<ULONG>(parent.size());
    n.info.obj.lpParentID = parent.empty() ? nullptr : reinterpret_cast<LPENTRYID>(parent.data());
    // A move keeps the object's identifier and changes only its folder, so the old and new entry
    // identifiers are the same and only the parents differ.
    if (c.kind == ChangeKind::Moved) {
        n.info.obj.cbOldID = n.info.obj.cbEntryID;
        n.info.obj.lpOldID = n.info.obj.lpEntryID;
        n.info.obj.cbOldParentID = static_cast<ULONG>(oldParent.size());
        n.info.obj.lpOldParentID
            = oldParent.empty() ? nullptr : reinterpret_cast<LPENTRYID>(oldParent.data());
    }
    m_advises.Notify(n, n.info.obj.cbEntryID, reinterpret_cast<const BYTE*>(entry.data()));

    // New mail: a message that arrives unread and was not composed here (not MSGFLAG_UNSENT).
    if (!message || c.kind != ChangeKind::Created)
        return;
    DbPropList props;
    // The change entry carries no properties, so they are read from the row now. If the message is
    // already deleted the read fails, and no new-mail notification is sent.
    if (!m_db->ReadMessageProps(c.object, { PR_MESSAGE_FLAGS, PR_MESSAGE_CLASS }, props).ok())
        return;
    const DbProp* flags = FindProp(props, PR_MESSAGE_FLAGS);
    LONG f = flags ? static_cast<LONG>(flags->value.i) : 0;
    // Either flag is enough to stop: a created message with MSGFLAG_READ alone, or with
    // MSGFLAG_UNSENT alone, gives only the object notification above.
    if (f & (MSGFLAG_READ | MSGFLAG_UNSENT))
        return;
    const DbProp* cls = FindProp(props, PR_MESSAGE_CLASS);
    std::string className = cls ? cls->value.bytes : std::string("IPM.Note");
    NOTIFICATION mail {};
    mail.ulEventType = fnevNewMail;
    mail.info.newmail.cbEntryID = static_cast<ULONG>(entry.size());
    mail.info.newmail.lpEntryID = reinterpret_cast<LPENTRYID>(entry.data());
    mail.info.newmail.cbParentID = static_cast<ULONG>(parent.size());
    mail.info.newmail.lpParentID = reinterpret_cast<LPENTRYID>(parent.data());
    mail.info.newmail.lpszMessageClass = className.data();
    mail.info.newmail.ulMessageFlags = static_cast<ULONG>(f);
    m_advises.Notify(mail, mail.info.newmail.cbEntryID, reinterpret_cast<const BYTE*>(entry.data()));
}

void StoreContext::AddListener(ChangeListener* listener)
{
    // The pointer is not owned. A listener must call RemoveListener before it is destroyed, or
    // Poll would call a dead object.
    m_listeners.push_back(listener);
}

void StoreContext::RemoveListener(ChangeListener* listener)
{
    // Removes each occurrence of the pointer, and does nothing when it is not registered. It may
    // be called from inside a notification, since Poll walks a copy.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

} // namespace tlv::mapi::store
