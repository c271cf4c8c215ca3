// Builds a store's search index in the background, on a connection and thread of its own, a batch
// per transaction so that the store's other writers wait at most one batch. Stops (keeping what it
// built, which the next open continues) when destroyed.
#pragma once

#include "mapi/store/detail/StoreDb.h"
#include "ole/NonCopyable.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace tlv::mapi::store {

class SearchBuilder : private tlv::NonCopyable {
public:
    SearchBuilder(std::string path, std::string vfs);
    ~SearchBuilder();

    bool finished() const { return m_finished.load(); }
    // Why the build stopped before its end (ok while it runs or when it completed).
    DbStatus failure() const;

private:
    void Run();

    std::string m_path;
    std::string m_vfs;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_finished { false };
    mutable std::mutex m_mutex;
    DbStatus m_failure; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace tlv::mapi::store
