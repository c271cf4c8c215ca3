// The search query language of PR_TLV_SEARCH (mapi/SearchProps.h) turned into an FTS5 match
// expression over the store's search index. Every word and phrase the user typed becomes a quoted
// FTS5 string, so no input can reach FTS5's own operators or SQL.
#pragma once

#include <string>
#include <string_view>

namespace tlv::mapi::store {

// The FTS5 expression for a query; empty when the query has no word to look for (it then matches
// every message).
std::string SearchMatchExpression(std::string_view query);

} // namespace tlv::mapi::store
