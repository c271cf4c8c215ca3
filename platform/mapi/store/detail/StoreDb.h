// The store file: schema, validation on open, and every read and write the message store provider
// makes. Folders, messages, recipients, attachments and their data live in one SQLite file in WAL
// mode; the properties a contents table sorts and shows most are columns of the message row (with
// indexes per folder), all others rows of a property table keyed by (object, property identifier).
#pragma once

#include "mapi/detail/Sqlite.h"
#include "mapi/store/detail/StoredValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi::store {

// The store speaks in the shared SQLite wrapper's terms.
using mapi::sqlite::ClassifySqliteCode;
using mapi::sqlite::Database;
using mapi::sqlite::DbError;
using mapi::sqlite::DbStatus;
using mapi::sqlite::OpenMode;
using mapi::sqlite::Statement;
using mapi::sqlite::StatementUse;
using mapi::sqlite::Transaction;

using ObjectId = std::int64_t;
using StoreUid = std::array<std::uint8_t, 16>;

// The schema this build writes. A file with a higher version is refused unmodified; a lower one is
// migrated forward at open.
inline constexpr int kSchemaVersion = 4;
// "TLVS" in the SQLite header tells a store file from any other database.
inline constexpr std::int32_t kStoreApplicationId = 0x544C5653;
// Attachment data is kept in chunks of this size, so a stream reads and writes only what it touches.
inline constexpr std::int64_t kBlobChunkSize = 64 * 1024;
// Limits the store documents: longer values are refused with TooBig (SetProps names the property in
// its problem array). One property value is one SQLite value, which SQLite caps at about 1 GB; half
// of that leaves room for the row around it. Attachment data is chunked and has no such cap: the
// limit only guards against a runaway writer.
inline constexpr std::int64_t kMaxPropertyBytes = std::int64_t(512) * 1024 * 1024;
inline constexpr std::int64_t kMaxAttachmentBytes = std::int64_t(1) << 40;
inline constexpr const char* kTooBigText = "a property value exceeds the store's limit of 512 MiB";
inline constexpr const char* kAttachmentTooBigText = "attachment data exceeds the store's limit of 1 TiB";
// Changes the log keeps for readers in other processes; older ones are trimmed at open.
inline constexpr std::int64_t kChangeLogKept = 20000;

struct FolderRecord {
    ObjectId id = 0;
    ObjectId parent = 0; // 0 for the root folder
    std::string name;
    std::int32_t folderType = 1;
    std::int64_t created = 0; // FILETIME ticks
    std::int64_t modified = 0; // FILETIME ticks
    std::int64_t contentCount = 0;
    std::int64_t contentUnread = 0;
    std::int64_t subfolderCount = 0;
};

struct AttachmentRecord {
    std::int32_t num = 0;
    DbPropList props;
    ObjectId dataBlob = 0; // 0: no data by value
    std::int64_t dataSize = 0;
    ObjectId embedded = 0; // 0: no embedded message
};

struct MessageRecord {
    ObjectId id = 0;
    ObjectId folder = 0; // 0 for a message embedded in an attachment
    std::int32_t flags = 0;
    bool hasAttach = false;
    DbPropList props; // the stored properties, hot columns included
};

// Kinds of the change log that carries notifications to every open table, in this and other processes.
enum class ChangeKind : std::int32_t { Created = 1, Modified = 2, Deleted = 3, Moved = 4 };
enum class ObjectKind : std::int32_t { Folder = 1, Message = 2 };

struct ChangeRecord {
    std::int64_t seq = 0;
    ChangeKind kind = ChangeKind::Modified;
    ObjectKind objectKind = ObjectKind::Message;
    ObjectId object = 0;
    ObjectId folder = 0; // the folder holding the object now (the parent, for a folder)
    ObjectId oldFolder = 0; // for a move: where it was
};

struct SortKey {
    std::uint32_t tag = 0;
    bool descending = false;
};

// A stored value as a statement argument.
void BindArg(sqlite::Statement& st, int index, const DbValue& v);

// Current FILETIME ticks (100 ns since 1601), the store's time unit.
std::int64_t NowFileTime();

class SearchBuilder;

class StoreDb {
public:
    StoreDb();
    ~StoreDb();
    StoreDb(const StoreDb&) = delete;
    StoreDb& operator=(const StoreDb&) = delete;

    // Makes a new store file with its root folder and display name. Fails if the file exists.
    DbStatus Create(const std::string& path, const std::string& displayName, const std::string& vfs = {});
    // Opens an existing store. A missing file, a file that is not a store, a newer schema or a
    // damaged file give their errors and leave the file as it was. Every page is checked: at once
    // for a file up to checkAtOnceBytes, else in the background while reads go on, and writes too
    // on a file over waitForCheckBytes (Database::QuickCheckBeforeWriting); damage then fails every
    // write from the check's answer on.
    DbStatus Open(const std::string& path, const std::string& vfs = {},
        std::int64_t checkAtOnceBytes = Database::kQuickCheckAtOnceBytes,
        std::int64_t waitForCheckBytes = Database::kWaitForCheckBytes);
    void Close();

    Database& db() { return m_db; }
    // A batch of writes in one transaction (BEGIN IMMEDIATE), for bulk filling: the statement
    // journals of its statements stay in memory, as each holds only the few pages one statement
    // touches. EndBatch commits or rolls back; a failed commit rolls back too, leaving the store as
    // it was before the batch.
    DbStatus BeginBatch();
    DbStatus EndBatch(bool commit);
    const StoreUid& uid() const { return m_uid; }
    ObjectId rootFolder() const { return m_root; }
    const std::string& path() const { return m_path; }

    // Store properties (display name, standard folder identifiers, ...). Writers run inside a
    // Transaction the caller holds.
    DbStatus LoadStoreProps(DbPropList& out);
    DbStatus WriteStoreProp(const DbProp& prop);
    DbStatus DeleteStoreProp(std::uint32_t tag);

    // Receive folders: the explicit class registered for the longest prefix of messageClass (whole
    // dot-separated parts, case-insensitive; the empty class matches every class). NotFound if none.
    DbStatus GetReceiveFolder(const std::string& messageClass, ObjectId& folder, std::string& explicitClass);
    // folder 0 removes the registration.
    DbStatus SetReceiveFolder(const std::string& messageClass, ObjectId folder);

    // Folders. CreateFolder gives Constraint when the parent already has a folder of that name.
    DbStatus CreateFolder(ObjectId parent, const std::string& name, std::int32_t type, ObjectId& out);
    DbStatus FindFolder(ObjectId parent, const std::string& name, ObjectId& out);
    DbStatus GetFolder(ObjectId id, FolderRecord& out);
    DbStatus ListSubfolders(ObjectId parent, std::vector<ObjectId>& out);
    DbStatus FolderDepth(ObjectId id, int& depth); // the root is depth 0
    DbStatus RenameFolder(ObjectId id, const std::string& name);
    DbStatus MoveFolder(ObjectId id, ObjectId newParent, const std::string& name);
    DbStatus TouchFolder(ObjectId id);
    DbStatus LoadFolderProps(ObjectId id, DbPropList& out);
    DbStatus WriteFolderProp(ObjectId id, const DbProp& prop);
    DbStatus DeleteFolderProp(ObjectId id, std::uint32_t tag);
    // Deletes the folder, its subfolders and their messages.
    DbStatus DeleteFolder(ObjectId id);
    // True when `ancestor` is `id` or one of its parents.
    DbStatus IsAncestor(ObjectId ancestor, ObjectId id, bool& out);

    // Messages. InsertMessage makes the row (folder 0 for an embedded message); SaveMessage then
    // writes the whole property set (after the recipients and attachments, so that the size, the
    // attachment flag and the display columns come out right) and logs the change.
    DbStatus InsertMessage(ObjectId folder, std::int32_t flags, ObjectId& out);
    // A new message without attachments in one go, its row written whole (so each index of the row
    // gets one entry), then its recipients and properties; the change is logged as a creation. The
    // result is that of InsertMessage, ReplaceRecipients and SaveMessage. This is the bulk path.
    DbStatus InsertWholeMessage(
        ObjectId folder, const DbPropList& props, const std::vector<DbPropList>& recipients, ObjectId& out);
    DbStatus SaveMessage(ObjectId id, const DbPropList& props, ChangeKind kind);
    DbStatus GetMessage(ObjectId id, MessageRecord& out); // with all stored properties
    DbStatus MessageFolder(ObjectId id, ObjectId& folder);
    DbStatus SetMessageFlags(ObjectId id, std::int32_t flags);
    // For the transport: writes one property of a stored message that is not a column of its row,
    // and logs the change, without rewriting the rest.
    DbStatus WriteMessageProp(ObjectId id, const DbProp& prop);
    DbStatus DeleteMessage(ObjectId id);
    DbStatus MoveMessage(ObjectId id, ObjectId folder);
    DbStatus CopyMessage(ObjectId id, ObjectId folder, ObjectId& out);
    // Deletes every message of the folder (not its subfolders).
    DbStatus EmptyFolder(ObjectId folder);

    // Recipients: rows in order, each a property list; ReplaceRecipients also updates the display
    // columns (PR_DISPLAY_TO, _CC, _BCC).
    DbStatus LoadRecipients(ObjectId message, std::vector<DbPropList>& out);
    DbStatus ReplaceRecipients(ObjectId message, const std::vector<DbPropList>& rows);

    // Attachments.
    DbStatus LoadAttachments(ObjectId message, std::vector<AttachmentRecord>& out);
    DbStatus WriteAttachment(ObjectId message, const AttachmentRecord& att);
    DbStatus DeleteAttachment(ObjectId message, std::int32_t num);

    // Attachment data in chunks.
    DbStatus CreateBlob(ObjectId& out);
    DbStatus WriteBlobChunk(ObjectId blob, std::int64_t index, std::string_view bytes);
    DbStatus SetBlobSize(ObjectId blob, std::int64_t size);
    DbStatus BlobSize(ObjectId blob, std::int64_t& size);
    // Reads up to `length` bytes at `offset` (fewer at the end).
    DbStatus ReadBlob(ObjectId blob, std::int64_t offset, std::int64_t length, std::string& out);
    DbStatus CopyBlob(ObjectId blob, ObjectId& out);

    // Contents of a folder: message identifiers in the order of the keys (identifier last, so the
    // order is total). One key on a stored column walks that column's index.
    DbStatus ListMessages(ObjectId folder, const std::vector<SortKey>& keys, std::vector<ObjectId>& out);
    // The asked properties of one message, for a table row; absent ones are left out.
    DbStatus ReadMessageProps(ObjectId id, const std::vector<std::uint32_t>& tags, DbPropList& out);
    // Every folder message of the store (no embedded ones), by identifier (StoreDbSearch.cpp).
    DbStatus ListFolderMessages(std::vector<ObjectId>& out);
    DbStatus CountMessages(ObjectId folder, std::int64_t& count, std::int64_t& unread);

    // The change log, appended to in the same transaction as each change it records.
    DbStatus LastChange(std::int64_t& seq);
    DbStatus ReadChanges(std::int64_t after, std::vector<ChangeRecord>& out, std::size_t limit = 10000);
    // For the transport: a delivered message (one with a delivery time) made after the change
    // `after` that holds value in the property tag (not a column of the message row); out found:
    // its id, 0 for none. Only the messages the log names since are looked at, unless the log no
    // longer reaches back that far.
    DbStatus FindDeliveredMessage(
        std::int64_t after, std::uint32_t tag, const DbValue& value, ObjectId& found);

    // The full-text search index (SearchIndex.h): out percent is how far it is built, 100 when
    // searches can run, -1 when this SQLite library has no FTS5. A store without the index gets it
    // at open and builds it in the background; WaitForSearchIndex waits for that build's end.
    DbStatus SearchProgress(int& percent);
    DbStatus WaitForSearchIndex();

    // Whether a property tag is kept as a column of the message row; such tags carry a fixed type.
    static bool IsMessageColumn(std::uint32_t tag);
    // The property identifier is a column but the type differs: the store refuses the value.
    static bool IsMessageColumnWithOtherType(std::uint32_t tag);

private:
    DbStatus Validate();
    void TrimChangeLog();
    DbStatus Configure();
    void RestoreAfterBatch();
    DbStatus ReadIdentity();
    DbStatus CopyMessageInto(ObjectId id, ObjectId folder, ObjectId& out);
    DbStatus InsertPropRows(ObjectId id, const DbPropList& props);
    DbStatus InsertRecipientRows(ObjectId message, const std::vector<std::string>& encoded);
    DbStatus AppendChange(
        ChangeKind kind, ObjectKind objectKind, ObjectId object, ObjectId folder, ObjectId oldFolder = 0);
    // Search index upkeep (StoreDbSearch.cpp), in the caller's transaction; nothing when the file
    // has no index.
    DbStatus OpenSearchIndex();
    DbStatus IndexForSearch(ObjectId id);
    DbStatus IndexNewForSearch(
        ObjectId id, const DbPropList& props, const std::vector<DbPropList>& recipients);

    Database m_db;
    StoreUid m_uid {};
    ObjectId m_root = 0;
    std::string m_path;
    std::int64_t m_checkAtOnceBytes = Database::kQuickCheckAtOnceBytes;
    std::int64_t m_waitForCheckBytes = Database::kWaitForCheckBytes;
    std::string m_vfs;
    bool m_fSearch = false; // the file has the search index
    // Declared after m_db: it stops before the connection closes.
    std::unique_ptr<SearchBuilder> m_builder;
};

// The readable text for an error kind, the start of GetLastError's message.
const char* DescribeDbError(DbError error);

} // namespace tlv::mapi::store
