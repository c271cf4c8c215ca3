// The table engine: every IMAPITable of the subsystem is made here over a provider's RowSource.
// A table holds a cursor and bookmarks, and either the ordered keys of its rows (in a counted tree)
// or, over a source that keeps the order in an index, only a window of rows near the cursor; values
// are read from the source only for the rows a call returns.
#pragma once

#include "mapi/MapiTable.h"
#include "mapi/RowSource.h"

#include <memory>

namespace tlv::mapi {

// out *lppTable: a new table over source with the source's default columns in natural order.
// Several tables may share one source.
HRESULT HrCreateTable(std::shared_ptr<RowSource> source, LPMAPITABLE* lppTable);

// For tests and benchmarks: blocks until a table over an indexed order has read its position index
// (which it otherwise reads on a thread of its own while it serves calls). out *pfReady: whether the
// table now uses one (false for small tables and tables that hold their keys).
HRESULT HrWaitForPositionIndex(LPMAPITABLE lpTable, bool* pfReady);

// The PR_INSTANCE_KEY value a table gives the row with key: 8 bytes, least significant first.
void InstanceKeyBytes(RowKey key, BYTE (&ab)[8]);

} // namespace tlv::mapi
