// The forward migrations of the personal address book's file, from each older schema version to
// the current one. Private to the address book.
#pragma once

#include "mapi/detail/Sqlite.h"

namespace tlv::mapi::abook::detail {

// Brings a book of schema fromVersion to CPabDatabase::kSchemaVersion and records the version, inside
// the caller's transaction. Version 2 keeps property tags of the standard numbering
// (mapi/detail/RenumberedTags.h).
tlv::mapi::sqlite::DbStatus MigratePabSchema(tlv::mapi::sqlite::Database& db, int fromVersion);

} // namespace tlv::mapi::abook::detail
