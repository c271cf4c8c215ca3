// The IMAP store's cache beside the local store's own tables in one store file: which store folder
// is which server folder (with its UIDVALIDITY, UIDNEXT and HIGHESTMODSEQ), which message is which
// uid with the flags the server last had, and the queue of server operations still to make.
// Triggers fill the queue in the same transaction as the local change they mirror, whichever
// process makes it; the sync worker's own writes run in a quiet transaction the triggers ignore.
#pragma once

#include "mapi/detail/Sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tlv::mapi::imap {

using sqlite::Database;
using sqlite::DbStatus;
using FolderId = std::int64_t;
using MessageId = std::int64_t;

// Makes the cache's tables and triggers when missing (on every open: a store migration that
// rebuilds a table drops its triggers).
DbStatus EnsureCacheSchema(Database& db);

// What a queued operation asks of the server.
enum class PendingOp : int {
    Flags = 1, // message: send its read, answered and flagged state
    Move = 2, // message from (serverName, uidValidity, uid) to toFolder
    Append = 3, // message: a new message in a server folder (made here, or moved in from a local one)
    Delete = 4, // (serverName, uidValidity, uid): \Deleted and expunge
    CreateFolder = 5, // folder
    RenameFolder = 6, // folder, from serverName
    DeleteFolder = 7, // serverName
};

struct SPendingOp {
    std::int64_t id = 0; // ascending, never reused
    PendingOp op = PendingOp::Flags;
    MessageId message = 0;
    FolderId folder = 0;
    FolderId toFolder = 0;
    std::string serverName;
    std::uint32_t uidValidity = 0, uid = 0;
};

struct SCachedFolder {
    FolderId folder = 0;
    std::string serverName; // "" for the folder that holds the server's top level
    char delimiter = '/';
    std::uint32_t uidValidity = 0, uidNext = 0;
    std::uint64_t highestModSeq = 0;
};

struct SCachedMessage {
    MessageId message = 0;
    FolderId folder = 0;
    std::uint32_t uid = 0;
    std::uint32_t serverFlags = 0; // kImap* bits as the server last had them
    bool whole = false; // the whole message is cached, not its header only
};

// A write transaction whose changes the queue's triggers do not record (the server already has
// them). Commit once; destruction without a commit rolls back.
class CQuietTransaction {
public:
    explicit CQuietTransaction(Database& db);
    const DbStatus& Status() const { return m_status; }
    DbStatus Commit();

private:
    Database& m_db;
    sqlite::Transaction m_tx;
    DbStatus m_status;
};

class CImapCache {
public:
    explicit CImapCache(Database& db)
        : m_db(db)
    {
    }

    // Folders.
    DbStatus Folders(std::vector<SCachedFolder>& out);
    DbStatus FindFolder(FolderId folder, std::optional<SCachedFolder>& out);
    DbStatus FindFolderByName(const std::string& serverName, std::optional<SCachedFolder>& out);
    DbStatus MapFolder(FolderId folder, const std::string& serverName, char delimiter);
    DbStatus SetFolderState(
        FolderId folder, std::uint32_t uidValidity, std::uint32_t uidNext, std::uint64_t modSeq);
    // Renames a server folder and every folder below it in the mapping.
    DbStatus RenameMapped(const std::string& from, const std::string& to, char delimiter);
    DbStatus UnmapFolder(FolderId folder);

    // Messages.
    DbStatus FindMessage(MessageId message, std::optional<SCachedMessage>& out);
    DbStatus FindUid(FolderId folder, std::uint32_t uid, std::optional<SCachedMessage>& out);
    DbStatus FolderMessages(FolderId folder, std::vector<SCachedMessage>& out);
    DbStatus MapMessage(const SCachedMessage& m);
    DbStatus SetServerFlags(MessageId message, std::uint32_t flags);
    DbStatus SetWhole(MessageId message);
    DbStatus UnmapMessage(MessageId message);
    // Up to limit messages whose body is not cached yet, the newest uid first, in mapped folders.
    DbStatus HeaderOnly(std::size_t limit, std::vector<SCachedMessage>& out);

    // The queue.
    // Queued operations after the one numbered after, in order.
    DbStatus Pending(std::int64_t after, std::vector<SPendingOp>& out, std::size_t limit = 500);
    DbStatus PendingCount(std::int64_t& count);
    DbStatus LastPendingId(std::int64_t& id);
    DbStatus RemovePending(std::int64_t id);
    // Queues an operation as the triggers would (for work the worker defers to a later round).
    DbStatus Queue(const SPendingOp& op);

private:
    Database& m_db;
};

} // namespace tlv::mapi::imap
