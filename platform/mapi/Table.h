// The table engine: every IMAPITable of the subsystem is made here over a provider's RowSource.
// A table holds the ordered keys of its rows, a cursor and bookmarks; values are read from the
// source only for the rows a call returns.
#pragma once

#include "mapi/MapiTable.h"
#include "mapi/RowSource.h"

#include <memory>

namespace tlv::mapi {

// out *lppTable: a new table over source with the source's default columns in natural order.
// Several tables may share one source.
HRESULT HrCreateTable(std::shared_ptr<RowSource> source, LPMAPITABLE* lppTable);

// The PR_INSTANCE_KEY value a table gives the row with key: 8 bytes, least significant first.
void InstanceKeyBytes(RowKey key, BYTE (&ab)[8]);

} // namespace tlv::mapi
