// The store file's schema, version 1 with the sort indexes of version 3 and the search index of
// version 4, and the table of forward migrations.
#include "mapi/store/detail/StoreSchema.h"

#include "mapi/PropTags.h"
#include "mapi/detail/RenumberedTags.h"
#include "mapi/store/detail/SearchIndex.h"
#include "mapi/store/detail/SqlOrder.h"
#include "mapi/store/detail/StoreDb.h"
#include "mapi/store/detail/StoredValue.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tlv::mapi::store {

namespace {

// Counts of messages, unread messages and subfolders are kept in the folder row by triggers, so
// the hierarchy table reads them without counting and they can never disagree with the rows.
const char* const kSchemaV1 = R"sql(
CREATE TABLE store_info(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    uid BLOB NOT NULL,
    created INTEGER NOT NULL);

CREATE TABLE store_props(
    prop_id INTEGER PRIMARY KEY,
    tag INTEGER NOT NULL,
    value);

CREATE TABLE folders(
    id INTEGER PRIMARY KEY,
    parent_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folder_type INTEGER NOT NULL DEFAULT 1,
    created INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    content_count INTEGER NOT NULL DEFAULT 0,
    content_unread INTEGER NOT NULL DEFAULT 0,
    subfolder_count INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX folders_by_name ON folders(parent_id, name COLLATE NOCASE);

CREATE TABLE folder_props(
    folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
    prop_id INTEGER NOT NULL,
    tag INTEGER NOT NULL,
    value,
    PRIMARY KEY (folder_id, prop_id));

CREATE TABLE receive_folders(
    message_class TEXT PRIMARY KEY COLLATE NOCASE,
    folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE);

CREATE TABLE messages(
    id INTEGER PRIMARY KEY,
    folder_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,
    flags INTEGER NOT NULL DEFAULT 0,
    message_class TEXT,
    subject TEXT,
    sender_name TEXT,
    delivery_time INTEGER,
    submit_time INTEGER,
    created INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    size INTEGER NOT NULL DEFAULT 0,
    display_to TEXT,
    display_cc TEXT,
    display_bcc TEXT,
    has_attach INTEGER NOT NULL DEFAULT 0,
    priority INTEGER,
    importance INTEGER,
    sensitivity INTEGER,
    search_key BLOB);
-- Each index ends in the row id, so equal values come in ascending identifier order, as tables
-- want them; the folder index gives the natural order, the descending one the newest first.
CREATE INDEX messages_by_folder ON messages(folder_id);
CREATE INDEX messages_by_delivery ON messages(folder_id, delivery_time);
CREATE INDEX messages_by_delivery_desc ON messages(folder_id, delivery_time DESC);
CREATE INDEX messages_by_subject ON messages(folder_id, subject COLLATE NOCASE, subject);
CREATE INDEX messages_by_sender ON messages(folder_id, sender_name COLLATE NOCASE, sender_name);
CREATE INDEX messages_by_size ON messages(folder_id, size);
CREATE INDEX messages_by_modified ON messages(folder_id, modified);

CREATE TABLE message_props(
    message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
    prop_id INTEGER NOT NULL,
    tag INTEGER NOT NULL,
    value,
    UNIQUE (message_id, prop_id));

CREATE TABLE recipients(
    message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
    row_num INTEGER NOT NULL,
    props BLOB NOT NULL,
    PRIMARY KEY (message_id, row_num));

CREATE TABLE blobs(
    id INTEGER PRIMARY KEY,
    size INTEGER NOT NULL DEFAULT 0);
CREATE TABLE blob_chunks(
    blob_id INTEGER NOT NULL REFERENCES blobs(id) ON DELETE CASCADE,
    n INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE (blob_id, n));

CREATE TABLE attachments(
    message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
    attach_num INTEGER NOT NULL,
    props BLOB NOT NULL,
    data_blob INTEGER REFERENCES blobs(id),
    data_size INTEGER NOT NULL DEFAULT 0,
    embedded_id INTEGER REFERENCES messages(id),
    PRIMARY KEY (message_id, attach_num));

CREATE TABLE changes(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind INTEGER NOT NULL,
    object_kind INTEGER NOT NULL,
    object_id INTEGER NOT NULL,
    folder_id INTEGER,
    old_folder_id INTEGER);

CREATE TRIGGER messages_count_insert AFTER INSERT ON messages WHEN NEW.folder_id IS NOT NULL BEGIN
    UPDATE folders SET content_count = content_count + 1,
        content_unread = content_unread + ((NEW.flags & 1) = 0) WHERE id = NEW.folder_id;
END;
CREATE TRIGGER messages_count_delete AFTER DELETE ON messages WHEN OLD.folder_id IS NOT NULL BEGIN
    UPDATE folders SET content_count = content_count - 1,
        content_unread = content_unread - ((OLD.flags & 1) = 0) WHERE id = OLD.folder_id;
END;
CREATE TRIGGER messages_count_update AFTER UPDATE OF folder_id, flags ON messages BEGIN
    UPDATE folders SET content_count = content_count - 1,
        content_unread = content_unread - ((OLD.flags & 1) = 0) WHERE id = OLD.folder_id;
    UPDATE folders SET content_count = content_count + 1,
        content_unread = content_unread + ((NEW.flags & 1) = 0) WHERE id = NEW.folder_id;
END;
CREATE TRIGGER folders_count_insert AFTER INSERT ON folders WHEN NEW.parent_id IS NOT NULL BEGIN
    UPDATE folders SET subfolder_count = subfolder_count + 1 WHERE id = NEW.parent_id;
END;
CREATE TRIGGER folders_count_delete AFTER DELETE ON folders WHEN OLD.parent_id IS NOT NULL BEGIN
    UPDATE folders SET subfolder_count = subfolder_count - 1 WHERE id = OLD.parent_id;
END;
CREATE TRIGGER folders_count_move AFTER UPDATE OF parent_id ON folders BEGIN
    UPDATE folders SET subfolder_count = subfolder_count - 1 WHERE id = OLD.parent_id;
    UPDATE folders SET subfolder_count = subfolder_count + 1 WHERE id = NEW.parent_id;
END;

-- An attachment owns its data and its embedded message.
CREATE TRIGGER attachments_delete AFTER DELETE ON attachments BEGIN
    DELETE FROM blobs WHERE id = OLD.data_blob;
    DELETE FROM messages WHERE id = OLD.embedded_id;
END;
CREATE TRIGGER attachments_replace_data AFTER UPDATE OF data_blob ON attachments
    WHEN OLD.data_blob IS NOT NEW.data_blob BEGIN
    DELETE FROM blobs WHERE id = OLD.data_blob;
END;
CREATE TRIGGER attachments_replace_embedded AFTER UPDATE OF embedded_id ON attachments
    WHEN OLD.embedded_id IS NOT NEW.embedded_id BEGIN
    DELETE FROM messages WHERE id = OLD.embedded_id;
END;
)sql";

// Brings a property list of the old numbering to the standard one: a value under an old number
// moves to the new number, replacing one kept there. True when the list changed.
bool RenumberList(DbPropList& props)
{
    // Only the upper 16 bits of a tag, the property number, are compared below, so a value is
    // found under its old number whatever type its tag carries.
    bool fChanged = false;
    // The pairs are applied one after another, each to the list as the pair before it left it.
    // MigrateToStandardTags walks the same table in the same order for the rows kept in SQL.
    for (const auto& r : ::tlv::mapi::detail::kRenumberedIds) {
        auto hasId = [](std::uint32_t id) { return [id](const DbProp& p) { return (p.tag >> 16) == id; }; };
        // A list without the old number is skipped, together with any value it has under the new
        // one. Without this test the erase below would drop that value with nothing to take its
        // place.
        if (std::none_of(props.begin(), props.end(), hasId(r.oldId)))
            continue;
        // The erase has to come before the retagging. Afterwards both values would share the new
        // number, and the erase would remove the moved one as well.
        std::erase_if(props, hasId(r.newId));
        for (DbProp& p : props)
            if ((p.tag >> 16) == r.oldId)
                p.tag = ::tlv::mapi::detail::RenumberedTag(p.tag);
        fChanged = true;
    }
    return fChanged;
}

// Rewrites the encoded property lists of one table (recipients or attachments). Lists that do not
// decode are left for the reader to report.
DbStatus RenumberEncodedLists(Database& db, const char* select, const char* update, bool fAttachments)
{
    // Rewritten lists are gathered here and written only after the select is done, so that no row
    // is updated in a table that is still being read. The price is that all changed lists of the
    // table are in memory at once.
    std::vector<std::pair<std::int64_t, std::string>> changed;
    {
        // The inner block ends the use of the select statement before the first update begins.
        auto st = db.Use(select);
        if (!st.valid())
            return st.Status();
        // Both callers select the rowid as column 0 and the encoded list as column 1; a new caller
        // must keep that order.
        while (st->Step()) {
            auto props = DecodePropList(st->Blob(1));
            if (!props)
                continue;
            // The attachment step uses |= and not ||, because its erase must run even when the
            // renumbering has already changed the list. The number itself is not lost, since it
            // has its own column, attach_num.
            bool fChanged = RenumberList(*props);
            // The store computes PR_ATTACH_NUM of an attachment; a value kept under its number
            // before would hide nothing and only repeat the tag.
            if (fAttachments)
                fChanged |= std::erase_if(*props, [](const DbProp& p) {
                    return (p.tag >> 16) == PROP_ID(PR_ATTACH_NUM);
                }) > 0;
            // Lists that needed no change are not written back, so running this on a table already
            // in the standard numbering updates no row.
            if (fChanged)
                changed.emplace_back(st->Int(0), EncodePropList(*props));
        }
        // Step gives only true or false, so this status is what tells a failed read from the end
        // of the rows. Without it a read broken off halfway would pass as a complete migration.
        if (DbStatus status = st->Status(); !status)
            return status;
    }
    // recipients and attachments have composite primary keys but are ordinary rowid tables, so the
    // rowid names one row and does not change when only props is updated.
    for (const auto& [rowid, bytes] : changed) {
        auto st = db.Use(update);
        if (!st.valid())
            return st.Status();
        // EncodePropList returns its bytes in a std::string, and the span only views them. The
        // string stays alive in changed until Run has finished.
        st->Bind(1, rowid).BindBlob(2,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (DbStatus status = st->Run(); !status)
            return status;
    }
    return {};
}

// Version 2: property tags of the standard numbering (mapi/detail/RenumberedTags.h), in every
// table that keeps tags.
DbStatus MigrateToStandardTags(Database& db)
{
    // The statements come in pairs, one pair for each table, with ?1 the old number and ?2 the
    // new. The DELETE must precede its UPDATE: the number is part of a unique key in all three
    // tables, so an owner with both values would make the UPDATE fail. The UPDATE keeps the type
    // in the low 16 bits: for a new number 0x1234, a tag ending in 001E becomes 0x1234001E.
    const char* const kPropTables[] = {
        "DELETE FROM store_props WHERE prop_id = ?2 AND EXISTS (SELECT 1 FROM store_props WHERE prop_id = "
        "?1)",
        "UPDATE store_props SET prop_id = ?2, tag = (?2 << 16) | (tag & 65535) WHERE prop_id = ?1",
        "DELETE FROM folder_props WHERE prop_id = ?2 AND folder_id IN "
        "(SELECT folder_id FROM folder_props WHERE prop_id = ?1)",
        "UPDATE folder_props SET prop_id = ?2, tag = (?2 << 16) | (tag & 65535) WHERE prop_id = ?1",
        "DELETE FROM message_props WHERE prop_id = ?2 AND message_id IN "
        "(SELECT message_id FROM message_props WHERE prop_id = ?1)",
        "UPDATE message_props SET prop_id = ?2, tag = (?2 << 16) | (tag & 65535) WHERE prop_id = ?1",
    };
    // All three tables are finished for one pair before the next pair starts, and the first
    // failure ends the migration at once.
    for (const auto& r : ::tlv::mapi::detail::kRenumberedIds)
        for (const char* sql : kPropTables)
            if (DbStatus status = db.Run(sql, std::int64_t(r.oldId), std::int64_t(r.newId)); !status)
                return status;
    // Recipients and attachments keep their properties as one encoded blob, which the UPDATE
    // statements above cannot reach, so these lists are decoded, changed and encoded again.
    if (DbStatus status = RenumberEncodedLists(db, "SELECT rowid, props FROM recipients",
            "UPDATE recipients SET props = ?2 WHERE rowid = ?1", false);
        !status)
        return status;
    // The last argument also drops stored values of PR_ATTACH_NUM, which applies to attachments
    // only.
    return RenumberEncodedLists(db, "SELECT rowid, props FROM attachments",
        "UPDATE attachments SET props = ?2 WHERE rowid = ?1", true);
}

// Version 3: one index per sortable column on the expression a contents table seeks by.
DbStatus MigrateToSortIndexes(Database& db)
{
    // CreateSchema calls the same function, so new and migrated stores get the same indexes.
    // Whatever is changed in it reaches only stores that are new or older than version 3; others
    // need a further migration.
    return CreateSortIndexes(db);
}

// Version 4: the full-text search index, empty and marked for building when the store has messages
// (StoreDb builds it in the background after the open).
DbStatus MigrateToSearchIndex(Database& db)
{
    // This too is shared with CreateSchema, so the search index has one definition for new and
    // migrated stores.
    return CreateSearchIndex(db);
}

// Migrations[i] takes a store from version i + 1 to version i + 2.
using Migration = DbStatus (*)(Database&);
// The position is the version, so new steps go at the end and existing ones keep their place. A
// store of version 1 runs all three; one of version 3 starts at index 2 and runs only
// MigrateToSearchIndex.
const Migration kMigrations[] = { MigrateToStandardTags, MigrateToSortIndexes, MigrateToSearchIndex };
constexpr int kMigrationCount = static_cast<int>(std::size(kMigrations));

} // namespace

// Builds the version 1 tables and adds the later indexes directly. The tag renumbering of version
// 2 is not run, as it changes only rows and a new store has none.
DbStatus CreateSchema(Database& db)
{
    DbStatus status = db.Exec(kSchemaV1);
    // Each step runs only if the one before it succeeded, and status then holds the first failure.
    // The tables must come first, because the indexes are built on them.
    if (!status || !(status = CreateSortIndexes(db)) || !(status = CreateSearchIndex(db)))
        return status;
    // Pragmas take no bound parameters; both values are constants of this build.
    static const std::string setIds = "PRAGMA application_id = " + std::to_string(kStoreApplicationId)
        + "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    // The identifiers are written last, so the file is marked with the current version only when
    // all its tables and indexes exist.
    return db.Exec(setIds.c_str());
}

// Runs the steps between the two versions in order, each relying on the state the previous one
// left, and records the new version at the end.
DbStatus MigrateSchema(Database& db, int fromVersion)
{
    // v is the version the store has before the step. From version 2 to version 4, v takes the
    // values 2 and 3, which are the entries at index 1 and 2.
    for (int v = fromVersion; v < kSchemaVersion; ++v) {
        // Catches a kSchemaVersion that was raised without adding a step to kMigrations; without
        // it the lookup below would read past the end of the array.
        if (v - 1 >= kMigrationCount)
            return { DbError::Other, "no migration from schema version " + std::to_string(v) };
        // A failed step returns before the version is written. The steps already done are not
        // undone here; that is left to the caller's transaction.
        DbStatus status = kMigrations[v - 1](db);
        if (!status)
            return status;
    }
    // The version is written once, after the last step, and not after each one, so the number does
    // not name a state between two migrations.
    static const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    return db.Exec(setVersion.c_str());
}

} // namespace tlv::mapi::store
