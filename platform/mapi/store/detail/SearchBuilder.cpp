// The background build of the search index.
#include "mapi/store/detail/SearchBuilder.h"

#include "mapi/store/detail/SearchIndex.h"

#include <chrono>

namespace tlv::mapi::store {

namespace {

// Messages per transaction: about a few tens of milliseconds of holding the write lock.
constexpr int kBuildBatch = 500;

} // namespace

SearchBuilder::SearchBuilder(std::string path, std::string vfs)
    : m_path(std::move(path))
    , m_vfs(std::move(vfs))
    , m_thread([this] { Run(); })
{
}

SearchBuilder::~SearchBuilder()
{
    m_stop = true;
    m_thread.join();
}

DbStatus SearchBuilder::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void SearchBuilder::Run()
{
    Database db;
    DbStatus status = db.Open(m_path, OpenMode::Existing, m_vfs);
    if (status)
        status = db.Exec("PRAGMA foreign_keys = ON");
    bool done = false;
    while (status && !done && !m_stop) {
        status = BuildSearchIndexStep(db, kBuildBatch, done);
        // Another writer held the store past the wait: the batch is tried again.
        if (!status && status.error == DbError::Busy && !m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            status = {};
        }
    }
    if (!status) {
        std::lock_guard lock(m_mutex);
        m_failure = status;
    }
    m_finished = true;
}

} // namespace tlv::mapi::store
