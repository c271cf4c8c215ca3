// A folder's contents in one sort order and restriction, answered by SQL over the message indexes:
// keyset seeks on (sort value, message id), offset walks and counts, so a table over a folder of any
// size reads only the rows it shows.
#pragma once

#include "mapi/RowSource.h"
#include "mapi/store/detail/StoreContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi::store {

class SqlOrder final : public mapi::RowOrder {
public:
    // out order: the order of folder's messages (folder 0: every folder's) matching lpRes (NULL:
    // all) by lpSort (NULL or no keys: by id). MAPI_E_TOO_COMPLEX when the sort is not one indexed column or
    // the restriction does not compile to SQL.
    static HRESULT Open(std::shared_ptr<StoreContext> ctx, ObjectId folder, const SRestriction* lpRes,
        const SSortOrderSet* lpSort, std::unique_ptr<mapi::RowOrder>& order);

    HRESULT Count(size_t* pcRows) override;
    HRESULT Next(const mapi::RowMark* lpFrom, mapi::Direction dir, size_t cRows,
        std::vector<mapi::RowMark>& marks) override;
    HRESULT AtPosition(size_t pos, size_t cRows, std::vector<mapi::RowMark>& marks) override;
    HRESULT CountBefore(const mapi::RowMark& mark, size_t* ppos) override;
    HRESULT MarkOf(mapi::RowKey key, mapi::RowMark* pmark, bool* pfMember) override;
    int Compare(const mapi::RowMark& a, const mapi::RowMark& b) const override;
    bool Unrestricted() const override { return m_where.empty() && m_match.empty(); }
    mapi::SampleJobFn SampleJob(size_t stride) const override;
    std::int64_t SeenVersion() const override { return m_ctx->lastSeq(); }

private:
    SqlOrder() = default;
    // What a query asks of the rows: a sort value beyond a mark's (in the order's direction) or equal
    // to it, an id after or before the mark's.
    enum class Value { Any, Beyond, Equal };
    enum class Key { Any, After, Before };
    // One statement text from the parts; the order is by the value in valueAscending order and the
    // id in idAscending order.
    std::string Sql(const std::string& select, Value value, Key key, bool valueAscending, bool idAscending,
        bool limit, bool offset) const;
    HRESULT Rows(const std::string& sql, const mapi::RowMark* lpAt, std::int64_t limit, std::int64_t offset,
        std::vector<mapi::RowMark>& out);
    HRESULT CountOf(const std::string& sql, const mapi::RowMark* lpAt, size_t* pc);
    // The condition on folder_id, with its leading space.
    const char* FolderCondition() const;
    void BindCommon(Statement& st, const mapi::RowMark* lpAt, std::int64_t limit, std::int64_t offset) const;
    static void BindCommon(Statement& st, ObjectId folder, const std::vector<DbValue>& args,
        const mapi::RowMark* lpAt, std::int64_t limit, std::int64_t offset);

    std::shared_ptr<StoreContext> m_ctx;
    ObjectId m_folder = 0;
    std::string m_expr = "id"; // the sort value, never NULL
    bool m_text = false;
    bool m_ascending = true;
    bool m_byId = true; // no sort keys: the natural order
    std::string m_where; // the restriction, empty for none
    std::vector<DbValue> m_args; // its arguments, ?2 on
    // The parameter of a search the rows are read through (the search index drives the query, in
    // its row order when the order is the natural one), empty for none; its value ends m_args.
    std::string m_match;
};

} // namespace tlv::mapi::store

namespace tlv::mapi::store {

// S_OK when lpRes holds no search or the store's search index can answer it; else MAPI_E_BUSY
// while the index is being built, MAPI_E_NO_SUPPORT when the store has none.
HRESULT CheckSearchable(StoreContext& ctx, const SRestriction* lpRes);

// Makes the indexes the sortable columns are sought through (one per column, on the very
// expressions SqlOrder sorts by), dropping the earlier plain-column ones. Runs inside the caller's
// transaction.
DbStatus CreateSortIndexes(Database& db);

} // namespace tlv::mapi::store
