// The cache's side tables, the triggers that queue server operations, and their reads and writes.
#include "mapi/imap/ImapCache.h"

namespace tlv::mapi::imap {

namespace {

// imap_quiet holds a row only inside the worker's own transactions, which no other connection
// sees before they commit (and the row is gone by then): the triggers test it to skip them.
// Message ids of the store may be reused after a delete, so a deleted message's mapping and its
// queued work go with it, while what the server needs (folder, uid) is copied into the queue.
const char* const kCacheSchema = R"sql(
CREATE TABLE IF NOT EXISTS imap_folder(
    folder_id INTEGER PRIMARY KEY,
    server_name TEXT NOT NULL UNIQUE,
    delimiter TEXT NOT NULL DEFAULT '/',
    uid_validity INTEGER NOT NULL DEFAULT 0,
    uid_next INTEGER NOT NULL DEFAULT 0,
    highest_modseq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS imap_message(
    message_id INTEGER PRIMARY KEY,
    folder_id INTEGER NOT NULL,
    uid INTEGER NOT NULL,
    server_flags INTEGER NOT NULL DEFAULT 0,
    whole INTEGER NOT NULL DEFAULT 0,
    UNIQUE (folder_id, uid));
CREATE INDEX IF NOT EXISTS imap_message_header_only ON imap_message(whole, uid);
CREATE TABLE IF NOT EXISTS imap_pending(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    op INTEGER NOT NULL,
    message_id INTEGER,
    folder_id INTEGER,
    to_folder_id INTEGER,
    server_name TEXT,
    uid_validity INTEGER,
    uid INTEGER);
CREATE TABLE IF NOT EXISTS imap_quiet(id INTEGER PRIMARY KEY);

CREATE TRIGGER IF NOT EXISTS imap_queue_flags AFTER UPDATE OF flags ON messages
WHEN (OLD.flags & 1) <> (NEW.flags & 1) AND NOT EXISTS (SELECT 1 FROM imap_quiet)
    AND EXISTS (SELECT 1 FROM imap_message WHERE message_id = NEW.id) BEGIN
    INSERT INTO imap_pending(op, message_id) VALUES (1, NEW.id);
END;

-- A reply or forward recorded, or a follow-up flag set or cleared: the message's properties are
-- written anew on each save, so both the old rows' going and the new rows' coming are looked at.
CREATE TRIGGER IF NOT EXISTS imap_queue_marks_new AFTER INSERT ON message_props
WHEN NEW.prop_id IN (4225, 4240) AND NOT EXISTS (SELECT 1 FROM imap_quiet)
    AND EXISTS (SELECT 1 FROM imap_message WHERE message_id = NEW.message_id)
    AND NOT EXISTS (SELECT 1 FROM imap_pending WHERE op = 1 AND message_id = NEW.message_id) BEGIN
    INSERT INTO imap_pending(op, message_id) VALUES (1, NEW.message_id);
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_marks_gone AFTER DELETE ON message_props
WHEN OLD.prop_id IN (4225, 4240) AND NOT EXISTS (SELECT 1 FROM imap_quiet)
    AND EXISTS (SELECT 1 FROM imap_message WHERE message_id = OLD.message_id)
    AND NOT EXISTS (SELECT 1 FROM imap_pending WHERE op = 1 AND message_id = OLD.message_id) BEGIN
    INSERT INTO imap_pending(op, message_id) VALUES (1, OLD.message_id);
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_move AFTER UPDATE OF folder_id ON messages
WHEN OLD.folder_id IS NOT NEW.folder_id AND NOT EXISTS (SELECT 1 FROM imap_quiet) BEGIN
    INSERT INTO imap_pending(op, message_id, to_folder_id, server_name, uid_validity, uid)
        SELECT 2, NEW.id, NEW.folder_id, f.server_name, f.uid_validity, m.uid
        FROM imap_message m JOIN imap_folder f ON f.folder_id = m.folder_id
        WHERE m.message_id = NEW.id
            AND NOT EXISTS (SELECT 1 FROM imap_pending WHERE op = 2 AND message_id = NEW.id);
    UPDATE imap_pending SET to_folder_id = NEW.folder_id WHERE op = 2 AND message_id = NEW.id;
    INSERT INTO imap_pending(op, message_id, to_folder_id)
        SELECT 3, NEW.id, NEW.folder_id
        WHERE NOT EXISTS (SELECT 1 FROM imap_message WHERE message_id = NEW.id)
            AND EXISTS (SELECT 1 FROM imap_folder WHERE folder_id = NEW.folder_id AND server_name <> '')
            AND NOT EXISTS (SELECT 1 FROM imap_pending WHERE op = 3 AND message_id = NEW.id);
    UPDATE imap_pending SET to_folder_id = NEW.folder_id WHERE op = 3 AND message_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_new AFTER INSERT ON messages
WHEN NOT EXISTS (SELECT 1 FROM imap_quiet)
    AND EXISTS (SELECT 1 FROM imap_folder WHERE folder_id = NEW.folder_id AND server_name <> '') BEGIN
    INSERT INTO imap_pending(op, message_id, to_folder_id) VALUES (3, NEW.id, NEW.folder_id);
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_delete BEFORE DELETE ON messages
WHEN NOT EXISTS (SELECT 1 FROM imap_quiet) BEGIN
    INSERT INTO imap_pending(op, server_name, uid_validity, uid)
        SELECT 4, f.server_name, f.uid_validity, m.uid
        FROM imap_message m JOIN imap_folder f ON f.folder_id = m.folder_id
        WHERE m.message_id = OLD.id;
END;

CREATE TRIGGER IF NOT EXISTS imap_forget_message AFTER DELETE ON messages BEGIN
    DELETE FROM imap_message WHERE message_id = OLD.id;
    DELETE FROM imap_pending WHERE message_id = OLD.id AND op IN (1, 2, 3);
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_new_folder AFTER INSERT ON folders
WHEN NOT EXISTS (SELECT 1 FROM imap_quiet)
    AND EXISTS (SELECT 1 FROM imap_folder WHERE folder_id = NEW.parent_id) BEGIN
    INSERT INTO imap_pending(op, folder_id) VALUES (5, NEW.id);
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_rename_folder AFTER UPDATE OF name, parent_id ON folders
WHEN (OLD.name IS NOT NEW.name OR OLD.parent_id IS NOT NEW.parent_id)
    AND NOT EXISTS (SELECT 1 FROM imap_quiet) BEGIN
    INSERT INTO imap_pending(op, folder_id, server_name)
        SELECT 6, NEW.id, server_name FROM imap_folder WHERE folder_id = NEW.id AND server_name <> '';
END;

CREATE TRIGGER IF NOT EXISTS imap_queue_delete_folder BEFORE DELETE ON folders
WHEN NOT EXISTS (SELECT 1 FROM imap_quiet) BEGIN
    INSERT INTO imap_pending(op, server_name)
        SELECT 7, server_name FROM imap_folder WHERE folder_id = OLD.id AND server_name <> '';
END;

CREATE TRIGGER IF NOT EXISTS imap_forget_folder AFTER DELETE ON folders BEGIN
    DELETE FROM imap_folder WHERE folder_id = OLD.id;
    DELETE FROM imap_pending WHERE folder_id = OLD.id AND op IN (5, 6);
END;
)sql";

// Reads columns by position, in the order TLV_FOLDER_COLUMNS lists them; a change to one needs the
// same change in the other.
SCachedFolder FolderRow(sqlite::StatementUse& st)
{
    SCachedFolder f;
    f.folder = st->Int(0);
    f.serverName = st->Text(1);
    std::string d = st->Text(2);
    // An empty delimiter in the table falls back to '/', the column's own default.
    f.delimiter = d.empty() ? '/' : d[0];
    f.uidValidity = static_cast<std::uint32_t>(st->Int(3));
    f.uidNext = static_cast<std::uint32_t>(st->Int(4));
    // SQLite integers are signed, so SetFolderState stores the same 64 bits as a signed number and
    // this cast restores them.
    f.highestModSeq = static_cast<std::uint64_t>(st->Int(5));
    return f;
}

// The positions follow TLV_MESSAGE_COLUMNS, as FolderRow's follow its own list.
SCachedMessage MessageRow(sqlite::StatementUse& st)
{
    SCachedMessage m;
    m.message = st->Int(0);
    m.folder = st->Int(1);
    m.uid = static_cast<std::uint32_t>(st->Int(2));
    m.serverFlags = static_cast<std::uint32_t>(st->Int(3));
    m.whole = st->Int(4) != 0;
    return m;
}

// A macro and not a constant, because the queries join it to their neighbouring string literals at
// compile time.
#define TLV_FOLDER_COLUMNS "folder_id, server_name, delimiter, uid_validity, uid_next, highest_modseq"
// MapMessage also uses this list for its INSERT, so a new column needs a value there and a read in
// MessageRow.
#define TLV_MESSAGE_COLUMNS "message_id, folder_id, uid, server_flags, whole"

} // namespace

// Running it on a store that has the tables and triggers changes nothing, as each statement says
// IF NOT EXISTS. For the same reason an edited trigger does not replace one already in the file:
// the old one would have to be dropped first.
DbStatus EnsureCacheSchema(Database& db)
{
    sqlite::Transaction tx(db);
    if (!tx.Status())
        return tx.Status();
    // Leaving before Commit drops the transaction, so a store does not end up with half of the
    // triggers.
    if (DbStatus st = db.Exec(kCacheSchema); !st)
        return st;
    return tx.Commit();
}

// The marker row goes in as part of the transaction, and the queueing triggers test for it. The
// two forget triggers do not test it, so deleting a message or folder in a quiet transaction still
// removes its mapping. Check Status before writing: if the marker could not be set, the triggers
// would queue the changes.
CQuietTransaction::CQuietTransaction(Database& db)
    : m_db(db)
    , m_tx(db)
    , m_status(m_tx.Status())
{
    // OR IGNORE lets the insert succeed if the row is there already.
    if (m_status)
        m_status = m_db.Run("INSERT OR IGNORE INTO imap_quiet(id) VALUES (1)");
}

DbStatus CQuietTransaction::Commit()
{
    if (!m_status)
        return m_status;
    // The marker must go before the commit. Were it committed, the triggers would stay off for
    // every connection, and local changes would no longer reach the queue.
    if (DbStatus st = m_db.Run("DELETE FROM imap_quiet"); !st)
        return st;
    return m_tx.Commit();
}

// Sorting by name puts a folder ahead of the ones below it, since "Work" sorts before "Work/2024";
// the top-level row with the empty name comes first.
DbStatus CImapCache::Folders(std::vector<SCachedFolder>& out)
{
    out.clear();
    auto st = m_db.Query("SELECT " TLV_FOLDER_COLUMNS " FROM imap_folder ORDER BY server_name");
    while (st->Step())
        out.push_back(FolderRow(st));
    // The loop ends the same way on the last row and on an error, so the status has to be read
    // afterwards; on failure out may hold part of the list.
    return st->Status();
}

// An unmapped folder is no error: out stays empty and the status speaks of the query alone. The
// other Find methods work the same way.
DbStatus CImapCache::FindFolder(FolderId folder, std::optional<SCachedFolder>& out)
{
    out.reset();
    auto st = m_db.Query("SELECT " TLV_FOLDER_COLUMNS " FROM imap_folder WHERE folder_id = ?1", folder);
    if (st->Step())
        out = FolderRow(st);
    return st->Status();
}

// The name is compared in the form the table keeps; server_name is unique, so one row at most can
// match.
DbStatus CImapCache::FindFolderByName(const std::string& serverName, std::optional<SCachedFolder>& out)
{
    out.reset();
    auto st = m_db.Query("SELECT " TLV_FOLDER_COLUMNS " FROM imap_folder WHERE server_name = ?1", serverName);
    if (st->Step())
        out = FolderRow(st);
    return st->Status();
}

// Mapping a known folder again changes its name and delimiter but keeps its uid state; a new row
// starts with zeros there. The conflict rule covers folder_id alone, so a name that belongs to
// another folder breaks the UNIQUE rule and the call fails.
DbStatus CImapCache::MapFolder(FolderId folder, const std::string& serverName, char delimiter)
{
    return m_db.Run("INSERT INTO imap_folder(folder_id, server_name, delimiter) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(folder_id) DO UPDATE SET server_name = ?2, delimiter = ?3",
        folder, serverName, std::string(1, delimiter));
}

// Updates an existing row; for a folder that is not mapped it changes nothing and reports no
// error, so MapFolder comes first.
DbStatus CImapCache::SetFolderState(
    FolderId folder, std::uint32_t uidValidity, std::uint32_t uidNext, std::uint64_t modSeq)
{
    return m_db.Run(
        "UPDATE imap_folder SET uid_validity = ?2, uid_next = ?3, highest_modseq = ?4 WHERE folder_id = ?1",
        folder, std::int64_t(uidValidity), std::int64_t(uidNext), static_cast<std::int64_t>(modSeq));
}

// A single UPDATE rewrites the folder and its descendants, so either all of them change or none
// does.
DbStatus CImapCache::RenameMapped(const std::string& from, const std::string& to, char delimiter)
{
    // The folder itself, then every name that starts with its name and the delimiter.
    const std::string prefix = from + delimiter;
    // From "Work" to "Jobs" with '/', "Work/2024" keeps its text from character 5 on and becomes
    // "Jobs/2024", while "Workshop" does not start with "Work/" and stays. Comparing with substr
    // and not LIKE keeps "%" and "_" in names from acting as wildcards.
    return m_db.Run("UPDATE imap_folder SET server_name = CASE WHEN server_name = ?1 THEN ?2 "
                    "ELSE ?2 || substr(server_name, length(?1) + 1) END "
                    "WHERE server_name = ?1 OR substr(server_name, 1, length(?3)) = ?3",
        from, to, prefix);
}

// Makes two deletes without a transaction of its own; a caller that needs both or neither must
// hold one. Queued operations are left in place.
DbStatus CImapCache::UnmapFolder(FolderId folder)
{
    if (DbStatus st = m_db.Run("DELETE FROM imap_message WHERE folder_id = ?1", folder); !st)
        return st;
    return m_db.Run("DELETE FROM imap_folder WHERE folder_id = ?1", folder);
}

DbStatus CImapCache::FindMessage(MessageId message, std::optional<SCachedMessage>& out)
{
    out.reset();
    auto st = m_db.Query("SELECT " TLV_MESSAGE_COLUMNS " FROM imap_message WHERE message_id = ?1", message);
    if (st->Step())
        out = MessageRow(st);
    return st->Status();
}

// A uid means something only together with its folder; the table's UNIQUE (folder_id, uid) allows
// one match and gives the lookup its index.
DbStatus CImapCache::FindUid(FolderId folder, std::uint32_t uid, std::optional<SCachedMessage>& out)
{
    out.reset();
    auto st = m_db.Query("SELECT " TLV_MESSAGE_COLUMNS " FROM imap_message WHERE folder_id = ?1 AND uid = ?2",
        folder, std::int64_t(uid));
    if (st->Step())
        out = MessageRow(st);
    return st->Status();
}

// Ascending uids let a caller walk this list side by side with CImapClient::SearchUids, which
// sorts the same way.
DbStatus CImapCache::FolderMessages(FolderId folder, std::vector<SCachedMessage>& out)
{
    out.clear();
    auto st = m_db.Query(
        "SELECT " TLV_MESSAGE_COLUMNS " FROM imap_message WHERE folder_id = ?1 ORDER BY uid", folder);
    while (st->Step())
        out.push_back(MessageRow(st));
    return st->Status();
}

// REPLACE removes the message's old row and also another message's row that holds the same folder
// and uid, so both unique keys hold afterwards.
DbStatus CImapCache::MapMessage(const SCachedMessage& m)
{
    return m_db.Run("INSERT OR REPLACE INTO imap_message(" TLV_MESSAGE_COLUMNS
                    ") VALUES (?1, ?2, ?3, ?4, ?5)",
        m.message, m.folder, std::int64_t(m.uid), std::int64_t(m.serverFlags), std::int64_t(m.whole));
}

// Overwrites the whole mask. The messages table is not touched, so the local flags and the
// server's last known ones stay separate.
DbStatus CImapCache::SetServerFlags(MessageId message, std::uint32_t flags)
{
    return m_db.Run(
        "UPDATE imap_message SET server_flags = ?2 WHERE message_id = ?1", message, std::int64_t(flags));
}

// Takes the message out of what HeaderOnly returns; MapMessage with whole false would put it back.
DbStatus CImapCache::SetWhole(MessageId message)
{
    return m_db.Run("UPDATE imap_message SET whole = 1 WHERE message_id = ?1", message);
}

// The store's message stays, but the triggers no longer find a uid for it: flag changes and a
// delete queue nothing, and a move into a mapped folder with a server name queues an append.
DbStatus CImapCache::UnmapMessage(MessageId message)
{
    return m_db.Run("DELETE FROM imap_message WHERE message_id = ?1", message);
}

// The index on (whole, uid) serves both the filter and the order. Uids of different folders are
// compared as plain numbers, so the newest uid is not necessarily the newest message.
DbStatus CImapCache::HeaderOnly(std::size_t limit, std::vector<SCachedMessage>& out)
{
    out.clear();
    auto st = m_db.Query("SELECT " TLV_MESSAGE_COLUMNS " FROM imap_message WHERE whole = 0 "
                         "ORDER BY uid DESC LIMIT ?1",
        static_cast<std::int64_t>(limit));
    while (st->Step())
        out.push_back(MessageRow(st));
    return st->Status();
}

// To page through the queue, pass 0 first and then the last id received: with ids 3, 5 and 9,
// after = 5 yields 9. Ascending ids keep the order in which the changes were made.
DbStatus CImapCache::Pending(std::int64_t after, std::vector<SPendingOp>& out, std::size_t limit)
{
    out.clear();
    auto st = m_db.Query("SELECT id, op, message_id, folder_id, to_folder_id, server_name, uid_validity, uid "
                         "FROM imap_pending WHERE id > ?1 ORDER BY id LIMIT ?2",
        after, static_cast<std::int64_t>(limit));
    while (st->Step()) {
        SPendingOp p;
        p.id = st->Int(0);
        // The triggers write these values as bare numbers, 1 to 7, so PendingOp must keep its
        // numbering; rows in existing stores depend on it. Which of the fields below mean
        // something depends on op.
        p.op = static_cast<PendingOp>(st->Int(1));
        p.message = st->Int(2);
        p.folder = st->Int(3);
        p.toFolder = st->Int(4);
        p.serverName = st->Text(5);
        p.uidValidity = static_cast<std::uint32_t>(st->Int(6));
        p.uid = static_cast<std::uint32_t>(st->Int(7));
        out.push_back(std::move(p));
    }
    return st->Status();
}

// Counts operations of every kind, including those put back through Queue.
DbStatus CImapCache::PendingCount(std::int64_t& count)
{
    count = 0;
    auto st = m_db.Query("SELECT count(*) FROM imap_pending");
    if (st->Step())
        count = st->Int(0);
    return st->Status();
}

// The highest id still in the queue, or 0 when it is empty; ids that were removed do not count.
DbStatus CImapCache::LastPendingId(std::int64_t& id)
{
    id = 0;
    auto st = m_db.Query("SELECT coalesce(max(id), 0) FROM imap_pending");
    if (st->Step())
        id = st->Int(0);
    return st->Status();
}

// Since ids are not reused, a repeated removal cannot hit a later operation; it deletes nothing.
DbStatus CImapCache::RemovePending(std::int64_t id)
{
    return m_db.Run("DELETE FROM imap_pending WHERE id = ?1", id);
}

// p.id is ignored: the row gets a fresh id and goes to the end of the queue. No check is made for
// an equal operation already waiting, and unused fields are stored as 0 or empty text where the
// triggers leave NULL.
DbStatus CImapCache::Queue(const SPendingOp& p)
{
    return m_db.Run("INSERT INTO imap_pending(op, message_id, folder_id, to_folder_id, server_name, "
                    "uid_validity, uid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        static_cast<int>(p.op), p.message, p.folder, p.toFolder, p.serverName, std::int64_t(p.uidValidity),
        std::int64_t(p.uid));
}

} // namespace tlv::mapi::imap
