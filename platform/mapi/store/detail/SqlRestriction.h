// Restrictions on a folder's messages as SQL over the message row: the kinds the program uses
// (property comparisons and existence, bitmasks, content on text columns, and/or/not), with the
// meaning the engine gives them (an absent value matches nothing), and searches of the full-text
// index. Others are left to the engine.
#pragma once

#include "mapi/MapiTypes.h"
#include "mapi/store/detail/StoredValue.h"

#include <string>
#include <vector>

namespace tlv::mapi::store {

// A message property kept in the message row, as SQL: the expression that gives the value a table
// row shows (computed ones included), NULL when the row has none.
struct RowColumn {
    std::uint32_t tag;
    const char* expr;
};
// The row column for a property identifier, or null.
const RowColumn* FindRowColumn(std::uint32_t tag);

// Whether the restriction holds a search (RES_CONTENT on PR_TLV_SEARCH, mapi/SearchProps.h) anywhere.
bool HasSearch(const SRestriction& res);

// out sql: a condition that is 1 or 0 (never NULL) for each message row, with its values as
// arguments numbered from firstArg on (args). False when lpRes holds a kind or a column the
// store cannot evaluate in SQL.
// pDrivingMatch non-null: a search that the whole restriction requires (the restriction itself,
// or a direct part of its top-level AND) is left out of sql, its FTS5 expression given here
// instead (empty when there is none), so that the caller can read the rows through the index.
bool CompileRestriction(const SRestriction& res, int firstArg, std::string& sql, std::vector<DbValue>& args,
    std::string* pDrivingMatch = nullptr);

} // namespace tlv::mapi::store
