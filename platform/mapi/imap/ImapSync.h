// The sync worker of one logged-on IMAP store: on a thread of its own, with its own connection to
// the server and its own opening of the cache file, it replays the queued operations, then brings
// the server's folders, flags, new and expunged messages into the cache (only what changed since
// the last mod-sequence when the server offers CONDSTORE/QRESYNC, by uid ranges and a uid search
// otherwise), fetches whole messages ahead, and waits on the Inbox with IDLE (or polls). The
// session sees the cache's changes through the store's change log, as another process's.
#pragma once

#include "mapi/imap/ImapClient.h"
#include "ole/NonCopyable.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlv::mapi::imap {

struct SSyncConfig {
    std::string cachePath;
    SImapServer server;
    int pollSeconds = 60; // how long one wait on the Inbox lasts
    int retrySeconds = 30; // how long an unreachable server is left before the next try
    std::uint32_t headerBatch = 500; // uids per header fetch (and per cache transaction)
    std::size_t bodiesAhead = 200; // whole messages fetched ahead at a time while there is nothing else to do
};

// Where the worker is, for the status line. Syncing: online, in a sync long enough to show its
// progress.
enum class SyncState { Starting, Online, Syncing, Offline, Stopped };

// Whether the calling thread is a sync worker (whose own opening of messages asks for nothing).
bool OnSyncWorker();

class CImapSync : private tlv::NonCopyable {
public:
    explicit CImapSync(SSyncConfig config);
    ~CImapSync();

    void Start();
    // Ends the wait and the thread; work in flight is left queued.
    void Stop();
    // Ends a wait early: queued work or a retry is wanted now. out: a ticket that Synced() reaches
    // once a whole round has started after this call and finished.
    std::uint64_t Wake();
    std::uint64_t Synced() const { return m_synced.load(); }
    // Fetches the whole of a header-only message (a row of the store file) before any other.
    void WantWhole(std::int64_t message);
    // Watches a server folder besides the Inbox (the one a list shows now; "" for none) on a
    // second connection: news there starts a round at once.
    void Watch(const std::string& serverName);

    SyncState State() const { return m_state.load(); }
    // A line for the status bar: what the worker does, or why the server cannot be reached.
    std::string StatusText() const;
    // Rounds finished (replay and sync of every folder), for callers that wait for one.
    std::uint64_t Rounds() const { return m_rounds.load(); }

private:
    void Run();
    void RunWatcher();
    HRESULT Round();
    HRESULT FetchAhead();
    HRESULT FetchWanted();
    void SetStatus(SyncState state, const std::string& text);
    void WaitFor(int seconds);

    struct SWork;
    SSyncConfig m_config;
    std::unique_ptr<SWork> m_work;
    std::thread m_thread;
    std::atomic<bool> m_stop { false }, m_wake { false };
    std::atomic<SyncState> m_state { SyncState::Starting };
    std::atomic<std::uint64_t> m_rounds { 0 }, m_tickets { 0 }, m_synced { 0 };
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_status; // guarded by m_mutex
    std::vector<std::int64_t> m_wanted; // guarded by m_mutex
    // The second connection's thread, its folder (guarded by m_mutex) and the flag that ends its
    // wait when the folder changes or the worker stops.
    std::thread m_watcher;
    std::string m_watched;
    std::atomic<bool> m_rewatch { false };
};

} // namespace tlv::mapi::imap
