// Notification delivery: providers queue notifications for advise sinks, and the session pump
// (HrDispatchNotifications) delivers them, on its caller's thread and nowhere else. AdviseList keeps
// the connections of one object. Pump hooks are the providers' work run at each pump.
#pragma once

#include "mapi/MapiTable.h"
#include "ole/NonCopyable.h"

#include <functional>
#include <utility>
#include <vector>

namespace tlv::mapi {

// A new connection number, unique in the process and never 0.
ULONG AllocateConnection();

// Queues a deep copy of notification for lpSink under ulConnection; the sink keeps a reference
// until delivered.
HRESULT QueueNotification(ULONG ulConnection, IMAPIAdviseSink* lpSink, const NOTIFICATION& notification);
// Drops the notifications still queued for ulConnection (after Unadvise nothing more is delivered).
void CancelNotifications(ULONG ulConnection);
size_t PendingNotificationCount();

// Runs fn at the start of every pump, before delivery. out: an id for UnregisterPumpHook.
ULONG RegisterPumpHook(std::function<void()> fn);
void UnregisterPumpHook(ULONG ulHookId);

// A pump hook held by its owner: registered from construction until Reset or destruction.
class PumpHook {
public:
    PumpHook() = default;
    explicit PumpHook(std::function<void()> fn)
        : m_id(RegisterPumpHook(std::move(fn)))
    {
    }
    ~PumpHook() { Reset(); }
    PumpHook(const PumpHook&) = delete;
    PumpHook& operator=(const PumpHook&) = delete;
    PumpHook& operator=(PumpHook&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }

    void Reset()
    {
        if (m_id)
            UnregisterPumpHook(std::exchange(m_id, 0));
    }

private:
    ULONG m_id = 0;
};

// The advise connections of one object: Advise/Unadvise and queuing to every matching sink.
class AdviseList : private tlv::NonCopyable {
public:
    AdviseList() = default;
    ~AdviseList();

    // entryId empty: every notification of the object; else only those about that entry.
    // out *lpulConnection. MAPI_E_INVALID_PARAMETER without a sink or event mask.
    HRESULT Advise(
        ULONG ulEventMask, IMAPIAdviseSink* lpSink, ULONG* lpulConnection, std::vector<BYTE> entryId = {});
    // MAPI_E_NOT_FOUND for a connection this list does not hold.
    HRESULT Unadvise(ULONG ulConnection);
    // Queues notification for every connection whose mask holds its event type: connections
    // without an entry get all, connections with one only those about that entry (lpEntryID).
    void Notify(const NOTIFICATION& notification, ULONG cbEntryID = 0, const BYTE* lpEntryID = nullptr);
    bool Empty() const { return m_connections.empty(); }
    void Clear();

private:
    struct Connection {
        ULONG ulConnection;
        ULONG ulEventMask;
        IMAPIAdviseSink* lpSink; // one reference held
        std::vector<BYTE> entryId;
    };
    std::vector<Connection> m_connections;
};

} // namespace tlv::mapi
