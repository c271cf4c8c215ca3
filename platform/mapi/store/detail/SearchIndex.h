// The store's full-text search index: an FTS5 table over each folder message's searchable text,
// with that text kept in a table of its own keyed by message id (the index's external content), so
// that deleting a message (or its folder) removes its entries through the foreign key and a
// trigger, in the deleting statement's transaction. Saves write the text in their own transaction.
// A store that had messages before the index existed is indexed by BuildSearchIndexStep, a batch at
// a time, its progress kept in the file.
#pragma once

#include "mapi/store/detail/StoreDb.h"

#include <vector>

namespace tlv::mapi::store {

// Whether this SQLite library has FTS5.
bool Fts5Available(Database& db);
// Whether the file has the index's tables.
DbStatus HasSearchIndex(Database& db, bool& out);

// Makes the index's tables when the library has FTS5 and the file lacks them (inside the caller's
// transaction). A store with messages is then marked for building; an empty one is complete.
DbStatus CreateSearchIndex(Database& db);

// out percent: how far the build is, 100 when complete (the file must have the index).
DbStatus SearchIndexProgress(Database& db, int& percent);

// Writes the searchable text of a message from what is in the file (its row, properties,
// recipients and attachments), replacing any earlier text; embedded messages are not indexed.
DbStatus IndexStoredMessage(Database& db, ObjectId id);
// The same for a new message whose properties and recipients the caller has in hand, without
// reading them back.
DbStatus IndexNewMessage(
    Database& db, ObjectId id, const DbPropList& props, const std::vector<DbPropList>& recipients);
// Whether a property is part of a message's searchable text (writing it alone must reindex).
bool IsSearchedProp(std::uint32_t tag);

// Indexes up to batch more messages of a store being built, in one transaction; out done: the
// build is complete.
DbStatus BuildSearchIndexStep(Database& db, int batch, bool& done);

} // namespace tlv::mapi::store
