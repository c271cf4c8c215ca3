// The notification queue and the session pump: notifications wait here, deep-copied, until
// HrDispatchNotifications delivers them one by one on its caller's thread.
#include "mapi/Notify.h"

#include "mapi/Memory.h"
#include "mapi/Session.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace tlv::mapi {
namespace {

// One queued delivery. The entry owns both pointers from QueueNotification until ReleasePending
// gives them back, so the sink and the data outlive the caller's notification and the end of the
// advise connection.
struct Pending {
    ULONG ulConnection;
    IMAPIAdviseSink* lpSink; // one reference
    LPNOTIFICATION lpNotif; // a MAPIAllocateBuffer block
};

// The mutex guards every other member. It is not recursive, so sinks, hooks and Release are called
// with it unlocked: any of them may queue, cancel or register in turn.
struct Queue {
    std::mutex mutex;
    std::deque<Pending> pending;
    std::map<ULONG, std::function<void()>> hooks;
    // Starts at 1 because PumpHook uses 0 to mean that it holds no hook.
    ULONG nextHook = 1;
};

Queue& TheQueue()
{
    static Queue q;
    return q;
}

std::atomic<ULONG> g_nextConnection { 1 };

// The copy is allocated against root, so freeing root frees it too. A zero size or a null source
// gives a null pointer and still succeeds.
SCODE CopyEntry(ULONG cb, LPENTRYID src, LPVOID root, LPENTRYID* dst)
{
    *dst = nullptr;
    if (!cb || !src)
        return S_OK;
    void* p = nullptr;
    if (SCODE sc = MAPIAllocateMore(cb, root, &p); sc != S_OK)
        return sc;
    std::memcpy(p, src, cb);
    *dst = static_cast<LPENTRYID>(p);
    return S_OK;
}

// A null string stays null.
SCODE CopyString(LPSTR src, LPVOID root, LPSTR* dst)
{
    *dst = nullptr;
    return src ? ScCopyStringMore(src, root, dst) : S_OK;
}

// The array is one block against root, and PropCopyMore adds whatever each value points to against
// the same root. A failure part-way needs no cleanup here, since the caller frees root.
SCODE CopyProps(ULONG c, LPSPropValue src, LPVOID root, LPSPropValue* dst)
{
    *dst = nullptr;
    if (!c || !src)
        return S_OK;
    void* p = nullptr;
    if (SCODE sc = MAPIAllocateMore(c * sizeof(SPropValue), root, &p); sc != S_OK)
        return sc;
    *dst = static_cast<LPSPropValue>(p);
    for (ULONG i = 0; i < c; ++i)
        if (SCODE sc = PropCopyMore(&(*dst)[i], &src[i], root); sc != S_OK)
            return sc;
    return S_OK;
}

// Copies the structure flat first, which brings over counts and plain fields, then replaces the
// pointers of the event type at hand with copies hanging off the same root. One MAPIFreeBuffer on
// the result therefore frees everything.
SCODE CopyNotification(const NOTIFICATION& n, LPNOTIFICATION* out)
{
    void* root = nullptr;
    if (SCODE sc = MAPIAllocateBuffer(sizeof(NOTIFICATION), &root); sc != S_OK)
        return sc;
    auto* d = static_cast<LPNOTIFICATION>(root);
    *d = n;
    SCODE sc = S_OK;
    switch (n.ulEventType) {
    case fnevTableModified:
        // Each step runs only if the one before returned S_OK, and sc keeps the first error. The
        // casts are there because the source is const and PropCopyMore is given a plain pointer.
        if ((sc = PropCopyMore(&d->info.tab.propIndex, const_cast<LPSPropValue>(&n.info.tab.propIndex), root))
                == S_OK
            && (sc = PropCopyMore(
                    &d->info.tab.propPrior, const_cast<LPSPropValue>(&n.info.tab.propPrior), root))
                == S_OK)
            sc = CopyProps(n.info.tab.row.cValues, n.info.tab.row.lpProps, root, &d->info.tab.row.lpProps);
        break;
    case fnevNewMail:
        if ((sc = CopyEntry(
                 n.info.newmail.cbEntryID, n.info.newmail.lpEntryID, root, &d->info.newmail.lpEntryID))
                == S_OK
            && (sc = CopyEntry(
                    n.info.newmail.cbParentID, n.info.newmail.lpParentID, root, &d->info.newmail.lpParentID))
                == S_OK)
            sc = CopyString(n.info.newmail.lpszMessageClass, root, &d->info.newmail.lpszMessageClass);
        break;
    case fnevObjectCreated:
    case fnevObjectDeleted:
    case fnevObjectModified:
    case fnevObjectMoved:
    case fnevObjectCopied:
    case fnevSearchComplete: {
        const OBJECT_NOTIFICATION& o = n.info.obj;
        OBJECT_NOTIFICATION& od = d->info.obj;
        if ((sc = CopyEntry(o.cbEntryID, o.lpEntryID, root, &od.lpEntryID)) == S_OK
            && (sc = CopyEntry(o.cbParentID, o.lpParentID, root, &od.lpParentID)) == S_OK
            && (sc = CopyEntry(o.cbOldID, o.lpOldID, root, &od.lpOldID)) == S_OK
            && (sc = CopyEntry(o.cbOldParentID, o.lpOldParentID, root, &od.lpOldParentID)) == S_OK) {
            // After the flat copy this still points at the caller's array, so it is cleared before
            // the copy is made.
            od.lpPropTagArray = nullptr;
            if (o.lpPropTagArray) {
                void* p = nullptr;
                // The tags lie in the same block as their count, so a single memcpy of this size
                // takes the whole array.
                size_t cb = CbSPropTagArray(o.lpPropTagArray);
                if ((sc = MAPIAllocateMore(static_cast<ULONG>(cb), root, &p)) == S_OK) {
                    std::memcpy(p, o.lpPropTagArray, cb);
                    od.lpPropTagArray = static_cast<LPSPropTagArray>(p);
                }
            }
        }
        break;
    }
    case fnevCriticalError:
        if ((sc = CopyEntry(n.info.err.cbEntryID, n.info.err.lpEntryID, root, &d->info.err.lpEntryID))
            == S_OK) {
            d->info.err.lpMAPIError = nullptr;
            if (n.info.err.lpMAPIError) {
                void* p = nullptr;
                if ((sc = MAPIAllocateMore(sizeof(MAPIERROR), root, &p)) == S_OK) {
                    // The error structure gets the same treatment as the notification: a flat
                    // copy, then its two strings replaced by copies.
                    auto* e = static_cast<LPMAPIERROR>(p);
                    *e = *n.info.err.lpMAPIError;
                    if ((sc = CopyString(n.info.err.lpMAPIError->lpszError, root, &e->lpszError)) == S_OK)
                        sc = CopyString(n.info.err.lpMAPIError->lpszComponent, root, &e->lpszComponent);
                    d->info.err.lpMAPIError = e;
                }
            }
        }
        break;
    case fnevStatusObjectModified:
        if ((sc = CopyEntry(
                 n.info.statobj.cbEntryID, n.info.statobj.lpEntryID, root, &d->info.statobj.lpEntryID))
            == S_OK)
            sc = CopyProps(
                n.info.statobj.cValues, n.info.statobj.lpPropVals, root, &d->info.statobj.lpPropVals);
        break;
    case fnevExtended:
        // The parameters are a counted run of bytes, just like an entry identifier, so CopyEntry
        // serves for them as well.
        sc = CopyEntry(n.info.ext.cb, reinterpret_cast<LPENTRYID>(n.info.ext.pbEventParameters), root,
            reinterpret_cast<LPENTRYID*>(&d->info.ext.pbEventParameters));
        break;
    default:
        break;
    }
    // Until this point the half-made copy may still hold pointers of the source. Only root is
    // freed, which takes the blocks allocated against it and leaves the source's memory alone.
    if (sc != S_OK) {
        MAPIFreeBuffer(root);
        return sc;
    }
    *out = d;
    return S_OK;
}

// Call this without the queue lock: the last Release may destroy the sink, and its destructor may
// come back into the queue.
void ReleasePending(Pending& p)
{
    MAPIFreeBuffer(p.lpNotif);
    if (p.lpSink)
        p.lpSink->Release();
}

void RunHooks()
{
    Queue& q = TheQueue();
    // The ids are collected first so that hooks can register and unregister while running. A hook
    // added by another hook waits for the next pump.
    std::vector<ULONG> ids;
    {
        std::lock_guard lock(q.mutex);
        for (const auto& [id, fn] : q.hooks)
            ids.push_back(id);
    }
    for (ULONG id : ids) {
        std::function<void()> fn;
        {
            std::lock_guard lock(q.mutex);
            auto it = q.hooks.find(id);
            // An earlier hook of this same pump has unregistered this one, so it is skipped.
            if (it == q.hooks.end())
                continue;
            // Calling a copy keeps the function object alive even when the hook unregisters
            // itself.
            fn = it->second;
        }
        fn();
    }
}

// Delivers the notifications queued so far; those queued by the sinks meanwhile wait for the
// next round. Returns false when the queue was empty.
bool DeliverRound()
{
    Queue& q = TheQueue();
    size_t count;
    {
        std::lock_guard lock(q.mutex);
        // The size at the start bounds the round. With 3 entries waiting and a sink that queues
        // one more at each call, the round still makes 3 calls.
        count = q.pending.size();
    }
    if (count == 0)
        return false;
    for (size_t i = 0; i < count; ++i) {
        Pending p;
        {
            std::lock_guard lock(q.mutex);
            // A sink may cancel entries during the round. If the first of 3 cancels the other two,
            // the queue is empty at the second pass and the round ends early, still returning
            // true.
            if (q.pending.empty())
                break;
            p = q.pending.front();
            q.pending.pop_front();
        }
        // The entry has already left the queue and keeps its own reference, so a sink that
        // unadvises itself in this call stays alive until ReleasePending.
        p.lpSink->OnNotify(1, p.lpNotif);
        ReleasePending(p);
    }
    return true;
}

} // namespace

ULONG AllocateConnection()
{
    ULONG c = g_nextConnection++;
    // After the largest ULONG the counter wraps to 0, which is skipped by drawing again.
    if (c == 0)
        c = g_nextConnection++;
    return c;
}

HRESULT QueueNotification(ULONG ulConnection, IMAPIAdviseSink* lpSink, const NOTIFICATION& notification)
{
    if (!lpSink)
        return MAPI_E_INVALID_PARAMETER;
    LPNOTIFICATION copy = nullptr;
    // Copying comes before AddRef and before the lock, so a failed copy leaves no reference to
    // undo and the queue unchanged.
    if (SCODE sc = CopyNotification(notification, &copy); sc != S_OK)
        return sc;
    lpSink->AddRef();
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.pending.push_back({ ulConnection, lpSink, copy });
    return S_OK;
}

void CancelNotifications(ULONG ulConnection)
{
    // Matching entries are only moved aside under the lock and released after it, because Release
    // may run code that needs the queue.
    std::vector<Pending> dropped;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        for (auto it = q.pending.begin(); it != q.pending.end();) {
            if (it->ulConnection == ulConnection) {
                dropped.push_back(*it);
                it = q.pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Pending& p : dropped)
        ReleasePending(p);
}

size_t PendingNotificationCount()
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

ULONG RegisterPumpHook(std::function<void()> fn)
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    ULONG id = q.nextHook++;
    q.hooks[id] = std::move(fn);
    return id;
}

void UnregisterPumpHook(ULONG ulHookId)
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.hooks.erase(ulHookId);
}

AdviseList::~AdviseList()
{
    Clear();
}

HRESULT AdviseList::Advise(
    ULONG ulEventMask, IMAPIAdviseSink* lpSink, ULONG* lpulConnection, std::vector<BYTE> entryId)
{
    if (!lpSink || !lpulConnection || ulEventMask == 0)
        return MAPI_E_INVALID_PARAMETER;
    // This reference belongs to the connection and is given back by Unadvise or Clear. Each queued
    // notification takes another of its own.
    lpSink->AddRef();
    ULONG conn = AllocateConnection();
    m_connections.push_back({ conn, ulEventMask, lpSink, std::move(entryId) });
    *lpulConnection = conn;
    return S_OK;
}

HRESULT AdviseList::Unadvise(ULONG ulConnection)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->ulConnection != ulConnection)
            continue;
        // The pointer is saved first because erase destroys the connection. The connection goes
        // before its queued notifications do, and the list's reference is dropped last, once the
        // list no longer refers to the sink.
        IMAPIAdviseSink* sink = it->lpSink;
        m_connections.erase(it);
        CancelNotifications(ulConnection);
        sink->Release();
        return S_OK;
    }
    return MAPI_E_NOT_FOUND;
}

void AdviseList::Notify(const NOTIFICATION& notification, ULONG cbEntryID, const BYTE* lpEntryID)
{
    for (const Connection& c : m_connections) {
        // The event types are bits. A mask of fnevObjectCreated | fnevObjectDeleted shares none
        // with fnevObjectMoved, so that notification passes this connection by.
        if (!(c.ulEventMask & notification.ulEventType))
            continue;
        // Sizes are compared before bytes, so memcmp stays within both identifiers. A connection
        // bound to an entry gets nothing when Notify is called without one, as cbEntryID is then
        // 0.
        if (!c.entryId.empty()
            && (cbEntryID != c.entryId.size() || !lpEntryID
                || std::memcmp(lpEntryID, c.entryId.data(), cbEntryID) != 0))
            continue;
        // This only queues and never calls the sink, so no sink can change m_connections while the
        // loop walks it.
        QueueNotification(c.ulConnection, c.lpSink, notification);
    }
}

void AdviseList::Clear()
{
    // The connections are moved out first. If a Release leads back to this object, it finds an
    // empty list rather than one being walked.
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (Connection& c : connections) {
        CancelNotifications(c.ulConnection);
        c.lpSink->Release();
    }
}

} // namespace tlv::mapi

HRESULT HrDispatchNotifications(ULONG)
{
    // Hooks come first so that what they queue is delivered by this same pump.
    tlv::mapi::RunHooks();
    // Notifications caused by the sinks themselves get a few more rounds, so one pump settles a
    // chain of changes without looping for ever on a sink that keeps changing things.
    for (int round = 0; round < 8 && tlv::mapi::DeliverRound(); ++round) { }
    // The result is the same whether or not anything was delivered. Whatever remains after the
    // eighth round stays queued for the next pump.
    return S_OK;
}
