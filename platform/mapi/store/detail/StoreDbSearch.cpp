// The store file's side of the search index: finding or making it at open, starting its build in
// the background, writing a message's text with each save, and the store-wide message list that
// searches of all folders start from. The builder lives with the
// connection, so the store's lifetime functions are here too.
#include "mapi/store/detail/SearchBuilder.h"
#include "mapi/store/detail/SearchIndex.h"
#include "mapi/store/detail/StoreDb.h"

#include <chrono>
#include <thread>

namespace tlv::mapi::store {

StoreDb::StoreDb() = default;

StoreDb::~StoreDb()
{
    m_builder.reset();
}

void StoreDb::Close()
{
    m_builder.reset();
    m_fSearch = false;
    m_db.Close();
}

DbStatus StoreDb::OpenSearchIndex()
{
    m_fSearch = false;
    if (!Fts5Available(m_db))
        return {};
    bool has = false;
    if (DbStatus s = HasSearchIndex(m_db, has); !s)
        return s;
    if (!has) {
        // A file made where SQLite had no FTS5.
        Transaction tx(m_db);
        DbStatus s = tx.Status();
        if (s)
            s = CreateSearchIndex(m_db);
        if (s)
            s = tx.Commit();
        if (!s)
            return s;
    }
    m_fSearch = true;
    int percent = 0;
    if (DbStatus s = SearchIndexProgress(m_db, percent); !s)
        return s;
    if (percent < 100)
        m_builder = std::make_unique<SearchBuilder>(m_path, m_vfs);
    return {};
}

DbStatus StoreDb::SearchProgress(int& percent)
{
    if (!m_fSearch) {
        percent = -1;
        return {};
    }
    if (DbStatus s = SearchIndexProgress(m_db, percent); !s)
        return s;
    // A build that stopped short (its connection failed) says why.
    if (percent < 100 && m_builder && m_builder->finished())
        if (DbStatus s = m_builder->failure(); !s)
            return s;
    return {};
}

DbStatus StoreDb::WaitForSearchIndex()
{
    if (!m_builder)
        return {};
    while (!m_builder->finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_builder->failure();
}

DbStatus StoreDb::ListFolderMessages(std::vector<ObjectId>& out)
{
    out.clear();
    auto st = m_db.Query("SELECT id FROM messages WHERE folder_id IS NOT NULL ORDER BY id");
    while (st.Step())
        out.push_back(st->Int(0));
    return st.Status();
}

DbStatus StoreDb::IndexForSearch(ObjectId id)
{
    return m_fSearch ? IndexStoredMessage(m_db, id) : DbStatus {};
}

DbStatus StoreDb::IndexNewForSearch(
    ObjectId id, const DbPropList& props, const std::vector<DbPropList>& recipients)
{
    return m_fSearch ? IndexNewMessage(m_db, id, props, recipients) : DbStatus {};
}

} // namespace tlv::mapi::store
