// The store file's schema: the tables, indexes and counting triggers of each schema version, and
// the forward migrations from each older version to the current one.
#pragma once

#include "mapi/detail/Sqlite.h"

namespace tlv::mapi::store {

using mapi::sqlite::Database;
using mapi::sqlite::DbStatus;

// Creates the current schema in an empty database (inside the caller's transaction).
DbStatus CreateSchema(Database& db);
// Brings a store of an older version up to the current one (inside the caller's transaction).
DbStatus MigrateSchema(Database& db, int fromVersion);

} // namespace tlv::mapi::store
