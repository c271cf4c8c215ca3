// The store file's reads and writes: validation on open, folders, messages with their column and
// property-table halves, recipients, attachments and chunked data, contents order and the change log.
#include "mapi/store/detail/StoreDb.h"

#include "mapi/store/detail/SearchIndex.h"
#include "mapi/store/detail/StoreSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <unordered_map>

namespace tlv::mapi::store {

// A stored value as a statement argument (Database::Query and Run).
void BindArg(sqlite::Statement& st, int index, const DbValue& v)
{
    // The kind of the value decides how it is bound, with no conversion, so a value written and
    // read back through ReadValue keeps its kind. Index counts from 1, as SQLite numbers its
    // parameters.
    switch (v.kind) {
    case DbValue::Kind::Null:
        st.BindNull(index);
        break;
    case DbValue::Kind::Int:
        st.Bind(index, v.i);
        break;
    case DbValue::Kind::Real:
        st.Bind(index, v.d);
        break;
    case DbValue::Kind::Text:
        st.BindText(index, v.bytes);
        break;
    case DbValue::Kind::Blob:
        st.BindBlob(index,
            std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(v.bytes.data()), v.bytes.size()));
        break;
    }
}

namespace {

// An object id as an argument: NULL for none.
std::optional<ObjectId> OrNull(ObjectId id)
{
    // Id 0 stands for "no folder" in this class. A message embedded in an attachment is stored
    // that way, with a NULL folder, and the readers turn the NULL back into 0.
    return id ? std::optional<ObjectId>(id) : std::nullopt;
}

constexpr std::uint32_t kPropId(std::uint32_t tag)
{
    // The upper half of a tag is the identifier and the lower half the type: 0x0037001E gives
    // 0x0037. Property tables are looked up by this number, with the full tag stored beside it.
    return tag >> 16;
}

// Tags the store reads for its own bookkeeping. Must match the subsystem's property tags.
constexpr std::uint32_t kTagRecipientType = 0x0C150003;
constexpr std::uint32_t kTagDisplayName = 0x3001001E;

// Message properties kept as columns of the message row. The order is the order of the columns in
// kSelectMessage. Must match the columns of the messages table.
struct MessageColumn {
    // The full tag, type included. ColumnOf compares all of it, ColumnOfId only the identifier.
    std::uint32_t tag;
    // This name is pasted into the SQL text of the sort statements, so it must stay a constant and
    // never come from input.
    const char* column;
    // Text columns are sorted without regard to case first and by bytes second.
    bool text;
    // Such a column gets 0 instead of NULL when a save has no value for it, and its sort statement
    // needs no term for absent values.
    bool notNull;
};
constexpr MessageColumn kColumns[] = {
    { 0x0E070003, "flags", false, true }, // PR_MESSAGE_FLAGS
    { 0x001A001E, "message_class", true, false }, // PR_MESSAGE_CLASS
    { 0x0037001E, "subject", true, false }, // PR_SUBJECT
    { 0x0C1A001E, "sender_name", true, false }, // PR_SENDER_NAME
    { 0x0E060040, "delivery_time", false, false }, // PR_MESSAGE_DELIVERY_TIME
    { 0x00390040, "submit_time", false, false }, // PR_CLIENT_SUBMIT_TIME
    { 0x30070040, "created", false, true }, // PR_CREATION_TIME
    { 0x30080040, "modified", false, true }, // PR_LAST_MODIFICATION_TIME
    { 0x0E080003, "size", false, true }, // PR_MESSAGE_SIZE
    { 0x0E04001E, "display_to", true, false }, // PR_DISPLAY_TO
    { 0x0E03001E, "display_cc", true, false }, // PR_DISPLAY_CC
    { 0x0E02001E, "display_bcc", true, false }, // PR_DISPLAY_BCC
    { 0x0E1B000B, "has_attach", false, true }, // PR_HASATTACH
    { 0x00260003, "priority", false, false }, // PR_PRIORITY
    { 0x00170003, "importance", false, false }, // PR_IMPORTANCE
    { 0x00360003, "sensitivity", false, false }, // PR_SENSITIVITY
    { 0x300B0102, "search_key", false, false }, // PR_SEARCH_KEY
};
// Taken from the table itself, so the loops follow when a column is added. The select list, the
// fixed indexes below and kUpdateColumns do not, and must be changed by hand.
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];
// Positions in kColumns, counted from 0. They must move when a column is inserted before them, or
// GetMessage would take its flags or attachment mark from another column.
constexpr int kFlagsColumn = 0, kHasAttachColumn = 12;

// The folder comes first, so the column at index c of kColumns is result column c + 1: the
// subject, index 2, is result column 3.
const char* const kSelectMessage
    = "SELECT folder_id, flags, message_class, subject, sender_name, delivery_time, submit_time, created, "
      "modified, size, display_to, display_cc, display_bcc, has_attach, priority, importance, sensitivity, "
      "search_key FROM messages WHERE id = ?1";

// The columns the message row sets from a property list at save; the computed ones (created, size,
// display names, attachment flag) are written by the store itself. The size counts the new values
// (the parameters): a column named on the right of SET would give the row's value before the save.
const char* const kUpdateMessage
    = "UPDATE messages SET flags = ?2, message_class = ?3, subject = ?4, sender_name = ?5, "
      "delivery_time = ?6, submit_time = ?7, priority = ?8, importance = ?9, sensitivity = ?10, "
      "search_key = ?11, modified = ?12, has_attach = EXISTS (SELECT 1 FROM attachments WHERE message_id = "
      "?1), "
      "size = min(2147483647, 200 + length(coalesce(?3, '')) + length(coalesce(?4, '')) "
      "+ length(coalesce(?5, '')) + length(coalesce(?11, '')) "
      "+ coalesce((SELECT sum(length(value) + 8) FROM message_props WHERE message_id = ?1), 0) "
      "+ coalesce((SELECT sum(length(props)) FROM recipients WHERE message_id = ?1), 0) "
      "+ coalesce((SELECT sum(length(props) + data_size) FROM attachments WHERE message_id = ?1), 0)) "
      "WHERE id = ?1";
// Column index of kColumns for each parameter 2..11 of kUpdateMessage.
constexpr int kUpdateColumns[] = { 0, 1, 2, 3, 4, 5, 13, 14, 15, 16 };
// A new message's row whole, for a message without attachments: parameters 2..11 as in
// kUpdateMessage, ?12 the time, ?13 the size of its properties and recipients, ?14..16 the display
// names. Each index of the row gets its entry once.
const char* const kInsertWholeMessage
    = "INSERT INTO messages(folder_id, flags, message_class, subject, sender_name, delivery_time, "
      "submit_time, priority, importance, sensitivity, search_key, created, modified, size, display_to, "
      "display_cc, display_bcc, has_attach) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12, "
      "min(2147483647, 200 + length(coalesce(?3, '')) + length(coalesce(?4, '')) + length(coalesce(?5, '')) "
      "+ length(coalesce(?11, '')) + ?13), ?14, ?15, ?16, 0)";

int ColumnOf(std::uint32_t tag)
{
    // Needs the exact tag, type included. Used where a value of another type must not be taken for
    // the column, as in sorting.
    for (int i = 0; i < kColumnCount; ++i) {
        if (kColumns[i].tag == tag)
            return i;
    }
    return -1;
}

int ColumnOfId(std::uint32_t tag)
{
    // Matches the identifier whatever the type. Used where a property must go either to the row or
    // to message_props, so that one identifier never lands in both.
    for (int i = 0; i < kColumnCount; ++i) {
        if (kPropId(kColumns[i].tag) == kPropId(tag))
            return i;
    }
    return -1;
}

DbValue ReadValue(Statement& st, int col)
{
    // Goes by the kind of the stored value, not by the declared type of the column, since SQLite
    // lets each row hold its own kind. A NULL falls to the default and gives an empty DbValue.
    switch (st.ColumnType(col)) {
    case SQLITE_INTEGER:
        return DbValue::Integer(st.Int(col));
    case SQLITE_FLOAT:
        return DbValue::RealNumber(st.Real(col));
    case SQLITE_TEXT:
        return DbValue::String(st.Text(col));
    case SQLITE_BLOB: {
        auto b = st.Blob(col);
        return DbValue::Bytes(std::string(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    default:
        return {};
    }
}

DbStatus CheckSize(const DbValue& v)
{
    // Only the byte buffer is measured, which is what text and blobs use. A value of exactly the
    // limit passes.
    if (static_cast<std::int64_t>(v.bytes.size()) > kMaxPropertyBytes)
        return { DbError::TooBig, kTooBigText };
    return {};
}

// Binds parameters 2..11 of kUpdateMessage (and kInsertWholeMessage): the row's columns a save sets
// from the property list; an absent one is null, or 0 where the column takes no null.
DbStatus BindSavedColumns(Statement& st, const DbPropList& props)
{
    for (int k = 0; k < 10; ++k) {
        // Parameter 1 is the row or folder, so entry k goes to parameter k + 2. For k = 6,
        // kUpdateColumns gives 13, the priority, and it is bound as ?8, where both statements
        // expect it.
        const MessageColumn& c = kColumns[kUpdateColumns[k]];
        const DbProp* p = FindProp(props, c.tag);
        // The tag is compared again in full, so a value with the column's identifier but another
        // type counts as absent and cannot put a wrong kind into the column.
        if (p && p->tag == c.tag) {
            if (DbStatus status = CheckSize(p->value); !status)
                return status;
            BindArg(st, k + 2, p->value);
        } else if (c.notNull) {
            st.Bind(k + 2, std::int64_t(0));
        } else {
            // Each parameter is bound on each pass, by one of the three branches, so a reused
            // statement cannot carry a value over from the message before.
            st.BindNull(k + 2);
        }
    }
    return {};
}

DbStatus NotFound(const char* what)
{
    return { DbError::NotFound, std::string(what) + " does not exist" };
}

// Where the table engine orders an absent value: by its type, PT_ERROR (0x000A), so after numbers
// of the smaller types (PT_LONG, PT_I2, ...) and before booleans, times and text. Must match
// CompareProps.
bool AbsentLast(std::uint32_t tag)
{
    // The low half is the property type. PT_LONG, 0x0003, is below 0x000A, so a missing priority
    // sorts after the numbers; text, 0x001E, and times, 0x0040, are above it, so a missing one
    // sorts first.
    return (tag & 0xFFFF) < 0x000A;
}

// Statements that sort a folder's messages by one stored column, built once from the constant
// column table (never from values): [column][0 ascending, 1 descending]. The order is the table
// engine's: text case-insensitively, then by bytes; equal values by ascending identifier.
const std::vector<std::array<std::string, 2>>& SortStatements()
{
    // Built on the first call and never changed after it, so ListMessages can keep a pointer to a
    // string's characters while the statement runs.
    static const std::vector<std::array<std::string, 2>> table = [] {
        std::vector<std::array<std::string, 2>> t;
        for (const MessageColumn& c : kColumns) {
            std::string col = c.column;
            std::string asc = c.text ? col + " COLLATE NOCASE ASC, " + col + " ASC" : col + " ASC";
            std::string desc = c.text ? col + " COLLATE NOCASE DESC, " + col + " DESC" : col + " DESC";
            // SQLite puts NULL first in ascending order, which already suits types above PT_ERROR.
            // For the smaller types a leading IS NULL term moves it: for importance, "importance
            // IS NULL ASC, importance ASC" puts 0 (present) before 1 (absent). In descending order
            // the term is reversed too, so absent values come first.
            if (!c.notNull && AbsentLast(c.tag)) {
                asc = col + " IS NULL ASC, " + asc;
                desc = col + " IS NULL DESC, " + desc;
            }
            t.push_back({ "SELECT id FROM messages WHERE folder_id = ?1 ORDER BY " + asc + ", id ASC",
                "SELECT id FROM messages WHERE folder_id = ?1 ORDER BY " + desc + ", id ASC" });
        }
        return t;
    }();
    return table;
}

const std::vector<std::string>& SortValueStatements()
{
    // One statement for each entry of kColumns in the same order, so an index from ColumnOf
    // selects both the column and its statement. They need no ORDER BY, as ListMessages sorts the
    // values in memory.
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        for (const MessageColumn& c : kColumns)
            t.push_back("SELECT id, " + std::string(c.column) + " FROM messages WHERE folder_id = ?1");
        return t;
    }();
    return table;
}

// The order SQLite gives values of mixed kinds: null, numbers, text (case-insensitive here, as the
// indexes sort it), bytes; null after everything when the property's absent values sort last.
int CompareValues(const DbValue& a, const DbValue& b, bool absentLast)
{
    // The rank settles values of different kinds before their contents are looked at. Whole and
    // real numbers share a rank because they compare with each other by value.
    auto rank = [absentLast](const DbValue& v) {
        switch (v.kind) {
        case DbValue::Kind::Null:
            return absentLast ? 4 : 0;
        case DbValue::Kind::Int:
        case DbValue::Kind::Real:
            return 1;
        case DbValue::Kind::Text:
            return 2;
        case DbValue::Kind::Blob:
            return 3;
        }
        return 0;
    };
    int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        double x = a.kind == DbValue::Kind::Int ? static_cast<double>(a.i) : a.d;
        double y = b.kind == DbValue::Kind::Int ? static_cast<double>(b.i) : b.d;
        // Two integers are compared as integers, since a double holds only 53 bits exactly. File
        // times of today are above 10^17, and as doubles two close ones could seem equal.
        if (a.kind == DbValue::Kind::Int && b.kind == DbValue::Kind::Int)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ra == 2) {
        int r = sqlite3_stricmp(a.bytes.c_str(), b.bytes.c_str());
        // Texts that differ only in case are told apart by their bytes, so "A" comes before "a"
        // and zero is returned only for identical text. This is the second sort term of the SQL
        // statements.
        return r != 0 ? r : a.bytes.compare(b.bytes);
    }
    if (ra == 3)
        return a.bytes.compare(b.bytes);
    return 0;
}

// Each recipient row's properties in the stored encoding; TooBig past the store's limit.
DbStatus EncodeRecipients(const std::vector<DbPropList>& rows, std::vector<std::string>& out)
{
    out.clear();
    out.reserve(rows.size());
    for (const DbPropList& row : rows) {
        // The limit applies to the whole encoded row, since a recipient is stored as one blob. On
        // failure out holds the rows encoded so far, and the caller must not store them.
        out.push_back(EncodePropList(row));
        if (static_cast<std::int64_t>(out.back().size()) > kMaxPropertyBytes)
            return { DbError::TooBig,
                "a recipient's properties together exceed the store's limit of 512 MiB" };
    }
    return {};
}

// The display columns join the names of each recipient type (to, cc, bcc) with "; ", in table order.
using DisplayNames = std::array<std::string, 3>;
DisplayNames DisplayNamesOf(const std::vector<DbPropList>& rows)
{
    DisplayNames names;
    for (const DbPropList& row : rows) {
        const DbProp* type = FindProp(row, kTagRecipientType);
        const DbProp* name = FindProp(row, kTagDisplayName);
        // The type is checked to be 1 to 3 before it is used as an index. A recipient of another
        // type, or without a name as text, is left out of the display columns but is still stored
        // as a row.
        if (type && type->value.kind == DbValue::Kind::Int && type->value.i >= 1 && type->value.i <= 3 && name
            && name->value.kind == DbValue::Kind::Text) {
            // Type 1 is written to names[0], 2 to names[1] and 3 to names[2]. Two recipients of
            // type 1 named "Ann" and "Bob" give names[0] = "Ann; Bob".
            std::string& s = names[type->value.i - 1];
            if (!s.empty())
                s += "; ";
            s += name->value.bytes;
        }
    }
    return names;
}

// SQLite's length() of a stored value, as the size of a saved message counts it: characters of
// text (up to a NUL), bytes of a blob, digits of an integer; nullopt for a real number, whose text
// form only SQLite itself gives, and for null.
std::optional<std::int64_t> SqlLength(const DbValue& v)
{
    switch (v.kind) {
    case DbValue::Kind::Text: {
        std::int64_t n = 0;
        for (char c : v.bytes) {
            if (c == 0)
                break;
            // Counts the bytes that start a UTF-8 character and passes over continuation bytes,
            // which have the form 10xxxxxx. An e with an acute accent, bytes C3 A9, adds 1 for C3
            // and 0 for A9.
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        return n;
    }
    case DbValue::Kind::Blob:
        return static_cast<std::int64_t>(v.bytes.size());
    case DbValue::Kind::Int:
        // The length of an integer in SQLite is that of its decimal text, sign included: -15
        // counts 3.
        return static_cast<std::int64_t>(std::to_string(v.i).size());
    default:
        return std::nullopt;
    }
}

} // namespace

std::int64_t NowFileTime()
{
    using namespace std::chrono;
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Microseconds since 1601, times ten, give the 100-nanosecond units of a FILETIME. The moment
    // 1970-01-01 itself becomes 116444736000000000.
    return (since1970 + std::int64_t(11644473600) * 1000000) * 10;
}

const char* DescribeDbError(DbError error)
{
    switch (error) {
    case DbError::None:
        return "No error.";
    case DbError::NotFound:
        return "The store file does not exist.";
    case DbError::CantOpen:
        return "The store file cannot be opened.";
    case DbError::Busy:
        return "The store is in use by another program; try again.";
    case DbError::NotAStore:
        return "The file is not a message store.";
    case DbError::Newer:
        return "The store was written by a newer version of the program.";
    case DbError::Corrupt:
        return "The store file is damaged.";
    case DbError::DiskFull:
        return "The disk is full; the changes were not saved.";
    case DbError::Io:
        return "A disk error occurred; the changes were not saved.";
    case DbError::ReadOnly:
        return "The store file cannot be written.";
    case DbError::Constraint:
        return "An object of that name already exists.";
    case DbError::NoMemory:
        return "Not enough memory.";
    case DbError::TooBig:
        return "A value is larger than the store allows.";
    case DbError::Other:
        return "The store reported an error.";
    }
    return "The store reported an error.";
}

DbStatus StoreDb::Create(const std::string& path, const std::string& displayName, const std::string& vfs)
{
    DbStatus status = m_db.Open(path, OpenMode::CreateNew, vfs);
    if (!status)
        return status;
    m_path = path;
    m_vfs = vfs;
    // Configure must run before the transaction below, because SQLite does not change the journal
    // mode or the foreign key setting while a transaction is open.
    status = Configure();
    if (!status) {
        Close();
        return status;
    }
    StoreUid uid {};
    std::random_device rd;
    for (auto& b : uid)
        b = static_cast<std::uint8_t>(rd());
    {
        // The schema, the identity row, the root folder and the display name are committed
        // together, so another process never sees a store that has tables but no identity or root.
        Transaction tx(m_db);
        if (!tx.Status())
            return tx.Status();
        if (!(status = CreateSchema(m_db)))
            return status;
        std::int64_t now = NowFileTime();
        {
            auto st = m_db.Query("INSERT INTO store_info(id, uid, created) VALUES (1, ?1, ?2)", uid, now);
            if (!(status = st.Run()))
                return status;
        }
        {
            // The root is the folder with a NULL parent. ReadIdentity finds it by that, not by a
            // fixed id, and GetFolder reports its parent as 0.
            auto st = m_db.Query("INSERT INTO folders(parent_id, name, folder_type, created, modified) "
                                 "VALUES (NULL, '', 0, ?1, ?1)",
                now);
            if (!(status = st.Run()))
                return status;
        }
        if (!(status = WriteStoreProp({ kTagDisplayName, DbValue::String(displayName) })))
            return status;
        if (!(status = tx.Commit()))
            return status;
    }
    // Reads the identity and root back through the path an existing store takes, so m_uid and
    // m_root are set in one place for both.
    if (!(status = ReadIdentity()))
        return status;
    return OpenSearchIndex();
}

DbStatus StoreDb::Open(const std::string& path, const std::string& vfs, std::int64_t checkAtOnceBytes,
    std::int64_t waitForCheckBytes)
{
    // Kept in members because Validate, called below, passes them to the quick check.
    m_checkAtOnceBytes = checkAtOnceBytes;
    m_waitForCheckBytes = waitForCheckBytes;
    DbStatus status = m_db.Open(path, OpenMode::Existing, vfs);
    if (!status)
        return status;
    m_path = path;
    m_vfs = vfs;
    // The order matters: Validate decides whether the file is a store at all, Configure may write
    // to it, and ReadIdentity and the search index need the schema at its current version. The
    // first failure skips the later steps.
    status = Validate();
    if (status)
        status = Configure();
    if (status)
        status = ReadIdentity();
    if (status)
        status = OpenSearchIndex();
    if (!status) {
        // Messages from Validate often name the file already, so the path is put in front only
        // when the text does not contain it.
        if (status.text.find(path) == std::string::npos)
            status.text = path + ": " + status.text;
        Close();
        return status;
    }
    // Trimming writes; while the check runs in the background it waits for the next open.
    if (!m_db.checkPending())
        TrimChangeLog();
    return status;
}

// Keeps the change log to its recent part. A reader that falls behind the trimmed part reloads its
// tables (StoreContext::Poll sees the gap). Failing to trim (a busy store) is harmless.
void StoreDb::TrimChangeLog()
{
    Transaction tx(m_db);
    if (!tx.Status())
        return;
    // With a newest entry of 5000 and 1000 kept, entries up to 4000 would go. In an empty log
    // max(seq) is NULL, the comparison is NULL, and nothing is deleted.
    auto st = m_db.Use("DELETE FROM changes WHERE seq <= (SELECT max(seq) FROM changes) - ?1");
    if (!st.valid())
        return;
    st->Bind(1, kChangeLogKept);
    // Commits only when the delete succeeded. The result of the commit is not looked at, since the
    // entries are then still there for the next open to trim.
    if (st->Run())
        tx.Commit();
}

// Reads only: nothing is written before the file is known to be a store of a version this build
// understands and passes a quick check. A failure to read (a disk error, a full disk, a lock) is
// reported as that failure; only what was read says "not a store", "newer" or "damaged".
DbStatus StoreDb::Validate()
{
    // Turns a failed read into what a user can act on. "Not a database" and unclassified errors
    // mean a foreign file, damage keeps its own status, and the rest, such as a lock or a disk
    // error, keep their error code and say what could not be read.
    auto readFailure = [&](DbStatus s, const char* what) -> DbStatus {
        switch (s.error) {
        case DbError::NotAStore:
        case DbError::Other:
            return { DbError::NotAStore, m_path + " is not a message store (" + s.text + ")", s.code };
        case DbError::Corrupt:
            return m_db.damaged() ? m_db.DamageStatus()
                                  : DbStatus { DbError::Corrupt, m_path + " is damaged: " + s.text, s.code };
        default:
            return { s.error, m_path + ": " + what + " cannot be read (" + s.text + ")", s.code };
        }
    };
    std::int64_t appId = 0, version = 0;
    {
        auto st = m_db.Query("PRAGMA application_id");
        if (!st.Step())
            return readFailure(st.Status(), "the file's kind");
        appId = st->Int(0);
    }
    // The application id is tested before the version, since the version number of a database that
    // belongs to another program says nothing about this schema.
    if (appId != kStoreApplicationId)
        return { DbError::NotAStore, m_path + " is not a message store." };
    {
        auto st = m_db.Query("PRAGMA user_version");
        if (!st.Step())
            return readFailure(st.Status(), "its schema version");
        version = st->Int(0);
    }
    // A newer schema is refused before anything is written, because this build cannot know what
    // the added tables or columns need. An equal version goes on, and an older one is migrated
    // further down.
    if (version > kSchemaVersion)
        return { DbError::Newer,
            m_path + " was written by a newer version of the program (schema " + std::to_string(version)
                + ", this one understands " + std::to_string(kSchemaVersion) + "); it is left as it is." };
    if (version < 1)
        return { DbError::Corrupt, m_path + " is damaged: it has no schema version." };
    // Damage anywhere (not only where the next delivery would write) refuses the store before it
    // takes anything in.
    if (DbStatus s = m_db.QuickCheckBeforeWriting(m_checkAtOnceBytes, m_waitForCheckBytes); !s)
        return s;
    // Reading the schema and the identity row touches the first pages a damaged file breaks.
    {
        auto st = m_db.Query("SELECT count(*) FROM sqlite_schema");
        if (!st.Step())
            return readFailure(st.Status(), "its schema");
    }
    // Reached only after the quick check has let the store through. The steps run in one
    // transaction: when one fails, the function returns before the commit, so a half-migrated
    // schema is not kept.
    if (version < kSchemaVersion) {
        Transaction tx(m_db);
        if (!tx.Status())
            return tx.Status();
        DbStatus status = MigrateSchema(m_db, static_cast<int>(version));
        if (!status)
            return status;
        return tx.Commit();
    }
    return {};
}

namespace {

// Bytes 18 and 19 of an SQLite file's header are 2 when it is in WAL mode.
// The page cache outside batches: 16 MiB.
constexpr const char* kCacheSizePragma = "PRAGMA cache_size = -16384";

bool HeaderSaysWal(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    // A file shorter than 20 bytes fails the read and counts as not in WAL mode, so Configure then
    // sets the mode through SQLite. Both bytes must be 2, one being the format for writing and the
    // other for reading.
    return in.read(header, sizeof header) && header[18] == 2 && header[19] == 2;
}

} // namespace

DbStatus StoreDb::Configure()
{
    // WAL lets readers of other processes go on while one writes; synchronous=FULL makes a returned
    // commit survive a power loss. Setting the mode counts as a write; a file already in WAL mode
    // (the header's format bytes are 2) need not wait for a check running in the background.
    if (!m_db.checkPending() || !HeaderSaysWal(m_path)) {
        auto st = m_db.Query("PRAGMA journal_mode = WAL");
        if (!st.Step())
            return st.Status();
        if (st->Text(0) != "wal")
            return { DbError::Io, "the store file cannot use write-ahead logging" };
    }
    // Temporary storage stays on disk: the statement journal of a delete holds the deleted rows,
    // and a message with a large attachment would otherwise pass through memory whole.
    DbStatus status = m_db.Exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    // The cache size, like synchronous and foreign_keys, belongs to the connection and is not kept
    // in the file, so it is set at each open.
    return status ? m_db.Exec(kCacheSizePragma) : status;
}

DbStatus StoreDb::BeginBatch()
{
    // Inside a long transaction nearly every page a statement changes was changed before it in
    // the same transaction, so its journal copies each one: on disk that is a write per page.
    // The page cache grows to hold every page the batch changes (the leaves of each index a batch
    // of new rows touches, in a large folder): a smaller one spills changed pages to the log
    // before the commit, writing them again at each later change.
    // From the first batch on, the log is moved into the file when it passes 128 MiB rather than
    // 4 MiB: consecutive batches change the same index pages again, and each page is then written
    // into the file once for many batches instead of once for each. (Commits stay durable in the
    // log; the last connection to close moves what is left.)
    DbStatus status = m_db.Exec(
        "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -262144; PRAGMA wal_autocheckpoint = 32768");
    // IMMEDIATE takes the write lock now, so a busy store is reported here and not at some write
    // in the middle of the batch. When it cannot be taken, the enlarged settings are undone, as no
    // EndBatch will follow.
    if (status && !(status = m_db.Exec("BEGIN IMMEDIATE")))
        RestoreAfterBatch();
    return status;
}

DbStatus StoreDb::EndBatch(bool commit)
{
    DbStatus status = m_db.Exec(commit ? "COMMIT" : "ROLLBACK");
    // A failed COMMIT, for example on a lock, can leave the transaction open, while other failures
    // have already rolled it back. SQLite reports autocommit as off while a transaction is open,
    // and only then is ROLLBACK needed. The status returned stays that of the first statement.
    if (!status && !sqlite3_get_autocommit(m_db.handle()))
        m_db.Exec("ROLLBACK");
    // Runs after either outcome, and after the transaction has ended, so the large cache and the
    // in-memory temporary storage last no longer than the batch.
    RestoreAfterBatch();
    return status;
}

void StoreDb::RestoreAfterBatch()
{
    // Back to files for temporary storage, and to the usual cache, which Configure explains.
    m_db.Exec("PRAGMA temp_store = DEFAULT");
    m_db.Exec(kCacheSizePragma);
}

DbStatus StoreDb::ReadIdentity()
{
    {
        auto st = m_db.Use("SELECT uid FROM store_info WHERE id = 1");
        if (!st.valid())
            return { DbError::Corrupt, m_path + " is damaged: " + st.Status().text };
        // A lock is kept apart from damage, so that a caller can try again instead of treating the
        // store as broken.
        if (!st->Step())
            return { st->Status().error == DbError::Busy ? DbError::Busy : DbError::Corrupt,
                m_path + " is damaged: it has no store identity." };
        auto b = st->Blob(0);
        // The size is compared before the copy, which would write past the end of m_uid if the
        // stored identity were longer.
        if (b.size() != m_uid.size())
            return { DbError::Corrupt, m_path + " is damaged: its store identity is malformed." };
        std::copy(b.begin(), b.end(), m_uid.begin());
    }
    // Takes the lowest id among folders without a parent, so the answer is the same on each open.
    // The result is kept in m_root.
    auto st = m_db.Use("SELECT id FROM folders WHERE parent_id IS NULL ORDER BY id LIMIT 1");
    if (!st.valid())
        return { DbError::Corrupt, m_path + " is damaged: " + st.Status().text };
    if (!st->Step())
        return { DbError::Corrupt, m_path + " is damaged: it has no root folder." };
    m_root = st->Int(0);
    return {};
}

// Store properties ------------------------------------------------------------------------------

DbStatus StoreDb::LoadStoreProps(DbPropList& out)
{
    out.clear();
    auto st = m_db.Query("SELECT tag, value FROM store_props ORDER BY prop_id");
    while (st.Step())
        out.push_back({ static_cast<std::uint32_t>(st->Int(0)), ReadValue(*st, 1) });
    // Step gives false both at the end of the rows and on an error, so the statement's status
    // tells the two apart. On an error out holds only the rows read before it. The other list
    // readers here end the same way.
    return st.Status();
}

DbStatus StoreDb::WriteStoreProp(const DbProp& prop)
{
    if (DbStatus s = CheckSize(prop.value); !s)
        return s;
    // The identifier picks the row and the full tag is stored beside it, so the type comes back
    // from LoadStoreProps as it was written.
    return m_db.Run("INSERT OR REPLACE INTO store_props(prop_id, tag, value) VALUES (?1, ?2, ?3)",
        std::int64_t(kPropId(prop.tag)), std::int64_t(prop.tag), prop.value);
}

DbStatus StoreDb::DeleteStoreProp(std::uint32_t tag)
{
    // Goes by the identifier alone, so the property is removed whatever type it was stored with.
    // When there is none, no row changes and the call succeeds.
    return m_db.Run("DELETE FROM store_props WHERE prop_id = ?1", std::int64_t(kPropId(tag)));
}

// Receive folders -------------------------------------------------------------------------------

DbStatus StoreDb::GetReceiveFolder(
    const std::string& messageClass, ObjectId& folder, std::string& explicitClass)
{
    auto st = m_db.Use("SELECT message_class, folder_id FROM receive_folders");
    if (!st.valid())
        return st.Status();
    bool found = false;
    while (st->Step()) {
        // For "IPM.Note.Memo" a registered "IPM.Note" matches, as the next character is a dot,
        // while for "IPM.Notebook" it does not. An empty registered class matches any message and
        // serves as the default.
        std::string cls = st->Text(0);
        // A registered class matches when it is the asked class or a prefix of it ending at a dot.
        bool match = cls.empty()
            || (cls.size() <= messageClass.size()
                && sqlite3_strnicmp(cls.c_str(), messageClass.c_str(), static_cast<int>(cls.size())) == 0
                && (cls.size() == messageClass.size() || messageClass[cls.size()] == '.'));
        // The longest matching class wins, so "IPM.Note" beats the empty default. The found test
        // is needed for the first match, since an empty class is not longer than whatever
        // explicitClass holds on entry.
        if (match && (!found || cls.size() > explicitClass.size())) {
            found = true;
            explicitClass = cls;
            folder = st->Int(1);
        }
    }
    if (!st->Status())
        return st->Status();
    if (!found)
        return NotFound("a receive folder for that class");
    return {};
}

DbStatus StoreDb::SetReceiveFolder(const std::string& messageClass, ObjectId folder)
{
    // Folder 0 means that the class is no longer registered; GetReceiveFolder then falls back to a
    // shorter class, if there is one.
    if (folder == 0) {
        return m_db.Run("DELETE FROM receive_folders WHERE message_class = ?1", messageClass);
    }
    return m_db.Run("INSERT OR REPLACE INTO receive_folders(message_class, folder_id) VALUES (?1, ?2)",
        messageClass, folder);
}

// Folders ---------------------------------------------------------------------------------------

DbStatus StoreDb::CreateFolder(ObjectId parent, const std::string& name, std::int32_t type, ObjectId& out)
{
    auto st = m_db.Query("INSERT INTO folders(parent_id, name, folder_type, created, modified) "
                         "VALUES (?1, ?2, ?3, ?4, ?4)",
        parent, name, std::int64_t(type), NowFileTime());
    DbStatus status = st.Run();
    if (!status)
        return status;
    // The new id must be read before AppendChange, which inserts a row of its own and would change
    // the last inserted id.
    out = m_db.LastInsertId();
    return AppendChange(ChangeKind::Created, ObjectKind::Folder, out, parent);
}

DbStatus StoreDb::FindFolder(ObjectId parent, const std::string& name, ObjectId& out)
{
    auto st = m_db.Query(
        "SELECT id FROM folders WHERE parent_id = ?1 AND name = ?2 COLLATE NOCASE", parent, name);
    // The name is compared without regard to case, for ASCII letters only, as NOCASE does. A
    // missing folder gives NotFound, and a failed read keeps its own error.
    if (st.Step()) {
        out = st->Int(0);
        return {};
    }
    return st.Status().ok() ? NotFound("the folder") : st.Status();
}

DbStatus StoreDb::GetFolder(ObjectId id, FolderRecord& out)
{
    auto st
        = m_db.Query("SELECT parent_id, name, folder_type, created, modified, content_count, content_unread, "
                     "subfolder_count FROM folders WHERE id = ?1",
            id);
    if (!st.Step())
        return st.Status().ok() ? NotFound("the folder") : st.Status();
    out.id = id;
    // The root's NULL parent becomes 0, on which the walks up the tree in FolderDepth and
    // IsAncestor stop. Out is filled only when the row was found.
    out.parent = st->IsNull(0) ? 0 : st->Int(0);
    out.name = st->Text(1);
    out.folderType = static_cast<std::int32_t>(st->Int(2));
    out.created = st->Int(3);
    out.modified = st->Int(4);
    out.contentCount = st->Int(5);
    out.contentUnread = st->Int(6);
    out.subfolderCount = st->Int(7);
    return {};
}

DbStatus StoreDb::ListSubfolders(ObjectId parent, std::vector<ObjectId>& out)
{
    out.clear();
    auto st = m_db.Query("SELECT id FROM folders WHERE parent_id = ?1 ORDER BY id", parent);
    while (st.Step())
        out.push_back(st->Int(0));
    return st.Status();
}

DbStatus StoreDb::FolderDepth(ObjectId id, int& depth)
{
    depth = 0;
    FolderRecord f;
    ObjectId at = id;
    // Bounded: a cycle in a damaged file must not hang the caller.
    for (int guard = 0; guard < 10000; ++guard) {
        if (DbStatus s = GetFolder(at, f); !s)
            return s;
        // The root has depth 0 and a folder directly under it depth 1: the first pass reads that
        // folder, counts 1 and goes to the root, and the second returns.
        if (f.parent == 0)
            return {};
        ++depth;
        at = f.parent;
    }
    return { DbError::Corrupt, "the folder tree of the store is damaged" };
}

DbStatus StoreDb::IsAncestor(ObjectId ancestor, ObjectId id, bool& out)
{
    out = false;
    FolderRecord f;
    ObjectId at = id;
    for (int guard = 0; guard < 10000 && at != 0; ++guard) {
        // Tested before the step upwards, so a folder counts as its own ancestor. For a chain
        // root, A, B, asking about A and B compares B, then A, and gives true.
        if (at == ancestor) {
            out = true;
            return {};
        }
        if (DbStatus s = GetFolder(at, f); !s)
            return s;
        at = f.parent;
    }
    return {};
}

DbStatus StoreDb::RenameFolder(ObjectId id, const std::string& name)
{
    auto st
        = m_db.Query("UPDATE folders SET name = ?2, modified = ?3 WHERE id = ?1", id, name, NowFileTime());
    DbStatus status = st.Run();
    if (!status)
        return status;
    // An update that finds no row is not an error for SQLite, so a missing folder shows only in
    // the count. The count must be read before GetFolder runs another statement.
    if (m_db.Changes() == 0)
        return NotFound("the folder");
    FolderRecord f;
    if (!(status = GetFolder(id, f)))
        return status;
    // The entry names the parent as the folder concerned, since it is there that the row of this
    // folder is listed.
    return AppendChange(ChangeKind::Modified, ObjectKind::Folder, id, f.parent);
}

DbStatus StoreDb::MoveFolder(ObjectId id, ObjectId newParent, const std::string& name)
{
    FolderRecord f;
    // Read before the update, because the change entry needs the old parent, which the update
    // overwrites. It also reports a missing folder.
    DbStatus status = GetFolder(id, f);
    if (!status)
        return status;
    auto st = m_db.Query("UPDATE folders SET parent_id = ?2, name = ?3, modified = ?4 WHERE id = ?1", id,
        newParent, name, NowFileTime());
    if (!(status = st.Run()))
        return status;
    return AppendChange(ChangeKind::Moved, ObjectKind::Folder, id, newParent, f.parent);
}

DbStatus StoreDb::TouchFolder(ObjectId id)
{
    FolderRecord f;
    DbStatus status = GetFolder(id, f);
    if (!status)
        return status;
    auto st = m_db.Query("UPDATE folders SET modified = ?2 WHERE id = ?1", id, NowFileTime());
    if (!(status = st.Run()))
        return status;
    // Logged as a modification although only the time changed, so that open tables and other
    // processes show the new time.
    return AppendChange(ChangeKind::Modified, ObjectKind::Folder, id, f.parent);
}

DbStatus StoreDb::LoadFolderProps(ObjectId id, DbPropList& out)
{
    out.clear();
    auto st = m_db.Query("SELECT tag, value FROM folder_props WHERE folder_id = ?1 ORDER BY prop_id", id);
    while (st.Step())
        out.push_back({ static_cast<std::uint32_t>(st->Int(0)), ReadValue(*st, 1) });
    return st.Status();
}

DbStatus StoreDb::WriteFolderProp(ObjectId id, const DbProp& prop)
{
    if (DbStatus s = CheckSize(prop.value); !s)
        return s;
    // One row for each identifier of a folder; writing a property again replaces its value and its
    // type together.
    return m_db.Run(
        "INSERT OR REPLACE INTO folder_props(folder_id, prop_id, tag, value) VALUES (?1, ?2, ?3, ?4)", id,
        std::int64_t(kPropId(prop.tag)), std::int64_t(prop.tag), prop.value);
}

DbStatus StoreDb::DeleteFolderProp(ObjectId id, std::uint32_t tag)
{
    return m_db.Run(
        "DELETE FROM folder_props WHERE folder_id = ?1 AND prop_id = ?2", id, std::int64_t(kPropId(tag)));
}

DbStatus StoreDb::DeleteFolder(ObjectId id)
{
    FolderRecord f;
    DbStatus status = GetFolder(id, f);
    if (!status)
        return status;
    // Messages first, folder by folder, so that each table of a deleted folder hears of its rows.
    std::vector<ObjectId> stack { id }, order;
    while (!stack.empty()) {
        ObjectId at = stack.back();
        stack.pop_back();
        order.push_back(at);
        std::vector<ObjectId> kids;
        if (!(status = ListSubfolders(at, kids)))
            return status;
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
    // Walking the list backwards deletes children before their parents, B, D, C, A in that
    // example, so no folder is removed while a folder below it remains.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        FolderRecord sub;
        // The parent has to be read while the row still exists; the change entry written after the
        // delete needs it.
        if (!(status = GetFolder(*it, sub)))
            return status;
        auto st = m_db.Query("DELETE FROM folders WHERE id = ?1", *it);
        if (!(status = st.Run()))
            return status;
        if (!(status = AppendChange(ChangeKind::Deleted, ObjectKind::Folder, *it, sub.parent)))
            return status;
    }
    return {};
}

// Messages --------------------------------------------------------------------------------------

bool StoreDb::IsMessageColumn(std::uint32_t tag)
{
    return ColumnOf(tag) >= 0;
}

bool StoreDb::IsMessageColumnWithOtherType(std::uint32_t tag)
{
    int c = ColumnOfId(tag);
    // True for a tag with the subject's identifier but a type other than 0x001E. BindSavedColumns
    // and InsertPropRows both pass over such a value, so a caller can use this to find out before
    // saving.
    return c >= 0 && kColumns[c].tag != tag;
}

DbStatus StoreDb::InsertMessage(ObjectId folder, std::int32_t flags, ObjectId& out)
{
    DbStatus status
        = m_db.Run("INSERT INTO messages(folder_id, flags, created, modified) VALUES (?1, ?2, ?3, ?3)",
            OrNull(folder), std::int64_t(flags), NowFileTime());
    if (status)
        out = m_db.LastInsertId();
    return status;
}

DbStatus StoreDb::InsertWholeMessage(
    ObjectId folder, const DbPropList& props, const std::vector<DbPropList>& recipients, ObjectId& out)
{
    DbStatus status;
    // The size the save formula gives a message without attachments: the row's own part is
    // counted by the statement, the properties and recipients here.
    std::int64_t extra = 0;
    bool exact = true;
    // Adds up what the save statement would sum from message_props: the length of each value plus
    // 8. The text "abc" adds 11. A NULL adds nothing, as SQL's sum passes over it, so it leaves
    // the size exact; only a real number clears exact.
    for (const DbProp& p : props) {
        if (ColumnOfId(p.tag) >= 0)
            continue;
        if (!(status = CheckSize(p.value)))
            return status;
        if (std::optional<std::int64_t> n = SqlLength(p.value))
            extra += *n + 8;
        else
            exact &= p.value.kind == DbValue::Kind::Null;
    }
    std::vector<std::string> encoded;
    if (!(status = EncodeRecipients(recipients, encoded)))
        return status;
    // A recipient counts with its encoded bytes alone, without the 8 that a property adds, as in
    // the formula of kUpdateMessage.
    for (const std::string& bytes : encoded)
        extra += static_cast<std::int64_t>(bytes.size());
    const DisplayNames names = DisplayNamesOf(recipients);
    {
        auto st = m_db.Use(kInsertWholeMessage);
        if (!st.valid())
            return st.Status();
        if (!(status = BindSavedColumns(*st, props)))
            return status;
        BindArg(*st, 1, OrNull(folder));
        // The one time is used for both the created and the modified column, as the statement
        // names ?12 twice.
        st->Bind(12, NowFileTime()).Bind(13, extra);
        for (int k = 0; k < 3; ++k)
            st->BindText(14 + k, names[k]);
        if (!(status = st->Run()))
            return status;
    }
    // Taken before the recipients and properties are inserted, since each of those inserts changes
    // the last inserted id.
    const ObjectId id = m_db.LastInsertId();
    if (!(status = InsertRecipientRows(id, encoded)) || !(status = InsertPropRows(id, props)))
        return status;
    // A real number's length comes only from SQLite: the saved size is then computed as a save does.
    if (!exact) {
        // The same statement as in SaveMessage sums the lengths from the rows just inserted, so it
        // must come after InsertPropRows and InsertRecipientRows.
        auto st = m_db.Use(kUpdateMessage);
        if (!st.valid())
            return st.Status();
        if (!(status = BindSavedColumns(*st, props)))
            return status;
        st->Bind(1, id).Bind(12, NowFileTime());
        if (!(status = st->Run()))
            return status;
    }
    out = id;
    // A message without a folder is part of an attachment and appears in no folder's table, so it
    // is neither indexed for search nor logged.
    if (folder == 0)
        return {};
    if (!(status = IndexNewForSearch(id, props, recipients)))
        return status;
    return AppendChange(ChangeKind::Created, ObjectKind::Message, id, folder);
}

DbStatus StoreDb::InsertPropRows(ObjectId id, const DbPropList& props)
{
    for (const DbProp& p : props) {
        // Identifiers that belong to the message row are written by BindSavedColumns. Storing them
        // here as well would give GetMessage the same property twice.
        if (ColumnOfId(p.tag) >= 0)
            continue;
        if (DbStatus status = CheckSize(p.value); !status)
            return status;
        auto ins = m_db.Query("INSERT OR REPLACE INTO message_props(message_id, prop_id, tag, value) "
                              "VALUES (?1, ?2, ?3, ?4)",
            id, std::int64_t(kPropId(p.tag)), std::int64_t(p.tag), p.value);
        if (DbStatus status = ins.Run(); !status)
            return status;
    }
    return {};
}

DbStatus StoreDb::SaveMessage(ObjectId id, const DbPropList& props, ChangeKind kind)
{
    DbStatus status;
    {
        // The list given is the whole new set: a property missing from it is removed. The delete
        // also makes room for the inserts that follow.
        auto del = m_db.Query("DELETE FROM message_props WHERE message_id = ?1", id);
        if (!(status = del.Run()))
            return status;
    }
    if (!(status = InsertPropRows(id, props)))
        return status;
    // Runs after the properties are written, because the statement sums their lengths for the
    // size. Recipients and attachments must be in place by now too, as it counts them and sets
    // has_attach from the attachment rows.
    auto st = m_db.Use(kUpdateMessage);
    if (!st.valid())
        return st.Status();
    st->Bind(1, id);
    if (!(status = BindSavedColumns(*st, props)))
        return status;
    st->Bind(12, NowFileTime());
    if (!(status = st->Run()))
        return status;
    // Shows that the message does not exist. The count has to be read before MessageFolder runs
    // its own query.
    if (m_db.Changes() == 0)
        return NotFound("the message");
    ObjectId folder = 0;
    if (!(status = MessageFolder(id, folder)))
        return status;
    if (folder == 0)
        return {};
    // The index is refreshed from the stored message, so this comes after the row and its
    // properties are written.
    if (!(status = IndexForSearch(id)))
        return status;
    return AppendChange(kind, ObjectKind::Message, id, folder);
}

DbStatus StoreDb::GetMessage(ObjectId id, MessageRecord& out)
{
    out = {};
    {
        auto st = m_db.Query(kSelectMessage, id);
        if (!st.Step())
            return st.Status().ok() ? NotFound("the message") : st.Status();
        out.id = id;
        out.folder = st->IsNull(0) ? 0 : st->Int(0);
        for (int c = 0; c < kColumnCount; ++c) {
            // A NULL column is left out of the list, so an absent property is missing from it
            // rather than present with an empty value.
            if (st->IsNull(c + 1))
                continue;
            out.props.push_back({ kColumns[c].tag, ReadValue(*st, c + 1) });
        }
        // The flags and the attachment mark are given twice, as properties above and as plain
        // members here, for callers that need no property list.
        out.flags = static_cast<std::int32_t>(st->Int(1 + kFlagsColumn));
        out.hasAttach = st->Int(1 + kHasAttachColumn) != 0;
    }
    auto st = m_db.Query("SELECT tag, value FROM message_props WHERE message_id = ?1 ORDER BY prop_id", id);
    while (st.Step())
        out.props.push_back({ static_cast<std::uint32_t>(st->Int(0)), ReadValue(*st, 1) });
    return st.Status();
}

DbStatus StoreDb::MessageFolder(ObjectId id, ObjectId& folder)
{
    auto st = m_db.Query("SELECT folder_id FROM messages WHERE id = ?1", id);
    if (!st.Step())
        return st.Status().ok() ? NotFound("the message") : st.Status();
    // A result of 0 means a message without a folder. The methods below use it to skip the change
    // log, since no folder's table shows such a message.
    folder = st->IsNull(0) ? 0 : st->Int(0);
    return {};
}

DbStatus StoreDb::SetMessageFlags(ObjectId id, std::int32_t flags)
{
    ObjectId folder = 0;
    // Looked up first so that a missing message gives NotFound. The count after the update could
    // not tell it from a message that already has these flags.
    DbStatus status = MessageFolder(id, folder);
    if (!status)
        return status;
    auto st
        = m_db.Query("UPDATE messages SET flags = ?2 WHERE id = ?1 AND flags <> ?2", id, std::int64_t(flags));
    if (!(status = st.Run()))
        return status;
    // The statement leaves equal flags alone, so marking a read message as read changes no row,
    // and no notification goes out. The modification time is not touched either.
    if (m_db.Changes() == 0 || folder == 0)
        return {};
    return AppendChange(ChangeKind::Modified, ObjectKind::Message, id, folder);
}

DbStatus StoreDb::WriteMessageProp(ObjectId id, const DbProp& prop)
{
    // ReadMessageProps takes such identifiers from the message row only, so a value put into
    // message_props would not be found by it. These properties change through SaveMessage.
    if (ColumnOfId(prop.tag) >= 0)
        return { DbError::Other, "a column of the message row cannot be written alone" };
    if (DbStatus s = CheckSize(prop.value); !s)
        return s;
    ObjectId folder = 0;
    DbStatus status = MessageFolder(id, folder);
    if (!status)
        return status;
    auto st = m_db.Query("INSERT OR REPLACE INTO message_props(message_id, prop_id, tag, value) "
                         "VALUES (?1, ?2, ?3, ?4)",
        id, std::int64_t(kPropId(prop.tag)), std::int64_t(prop.tag), prop.value);
    if (!(status = st.Run()))
        return status;
    if (folder == 0)
        return {};
    // The index is rebuilt for this message only when the property is one that searches look at;
    // for others that work would change nothing.
    if (IsSearchedProp(prop.tag) && !(status = IndexForSearch(id)))
        return status;
    return AppendChange(ChangeKind::Modified, ObjectKind::Message, id, folder);
}

DbStatus StoreDb::DeleteMessage(ObjectId id)
{
    ObjectId folder = 0;
    // The folder is asked for before the row goes, because the change entry tells that folder's
    // tables which message to drop.
    DbStatus status = MessageFolder(id, folder);
    if (!status)
        return status;
    auto st = m_db.Query("DELETE FROM messages WHERE id = ?1", id);
    if (!(status = st.Run()))
        return status;
    if (folder == 0)
        return {};
    return AppendChange(ChangeKind::Deleted, ObjectKind::Message, id, folder);
}

DbStatus StoreDb::MoveMessage(ObjectId id, ObjectId folder)
{
    ObjectId old = 0;
    DbStatus status = MessageFolder(id, old);
    if (!status)
        return status;
    // Moving a message to the folder it is in writes nothing and logs nothing, so the tables do
    // not redraw for it.
    if (old == folder)
        return {};
    auto st = m_db.Query("UPDATE messages SET folder_id = ?2 WHERE id = ?1", id, folder);
    if (!(status = st.Run()))
        return status;
    return AppendChange(ChangeKind::Moved, ObjectKind::Message, id, folder, old);
}

DbStatus StoreDb::CopyMessage(ObjectId id, ObjectId folder, ObjectId& out)
{
    DbStatus status = CopyMessageInto(id, folder, out);
    // Only the outer copy is indexed and logged. Messages embedded in it are copied by
    // CopyMessageInto with no folder, and nothing lists them.
    if (!status || !(status = IndexForSearch(out)))
        return status;
    return AppendChange(ChangeKind::Created, ObjectKind::Message, out, folder);
}

// Calls itself for messages inside attachments, one level for each level of embedding. It writes
// in several steps and leaves what it wrote when one fails, so the caller needs a transaction
// around it.
DbStatus StoreDb::CopyMessageInto(ObjectId id, ObjectId folder, ObjectId& out)
{
    DbStatus status;
    {
        auto st = m_db.Query(
            "INSERT INTO messages(folder_id, flags, message_class, subject, sender_name, delivery_time, "
            "submit_time, created, modified, size, display_to, display_cc, display_bcc, has_attach, "
            "priority, "
            "importance, sensitivity, search_key) SELECT ?2, flags, message_class, subject, sender_name, "
            "delivery_time, submit_time, created, modified, size, display_to, display_cc, display_bcc, "
            "has_attach, priority, importance, sensitivity, search_key FROM messages WHERE id = ?1",
            id, OrNull(folder));
        if (!(status = st.Run()))
            return status;
        // An INSERT from a SELECT that finds no source succeeds with no rows, so a missing message
        // shows only in the count. The last inserted id would then belong to some earlier insert.
        if (m_db.Changes() == 0)
            return NotFound("the message");
        out = m_db.LastInsertId();
    }
    // Copies the source message's rows of a child table (?1 the source, ?2 the copy).
    auto copyRows = [&](const char* sql) -> DbStatus { return m_db.Run(sql, id, out); };
    // The rows are copied inside SQLite, without being decoded here, so tags, types and recipient
    // order come over unchanged.
    if (!(status = copyRows("INSERT INTO message_props(message_id, prop_id, tag, value) "
                            "SELECT ?2, prop_id, tag, value FROM message_props WHERE message_id = ?1")))
        return status;
    if (!(status = copyRows("INSERT INTO recipients(message_id, row_num, props) "
                            "SELECT ?2, row_num, props FROM recipients WHERE message_id = ?1")))
        return status;
    std::vector<AttachmentRecord> atts;
    if (!(status = LoadAttachments(id, atts)))
        return status;
    for (AttachmentRecord& a : atts) {
        // The same variable is passed as source and result. This works because the source id is
        // taken by value; the record then names the copy when WriteAttachment stores it, and the
        // two messages share no data.
        if (a.dataBlob && !(status = CopyBlob(a.dataBlob, a.dataBlob)))
            return status;
        if (a.embedded && !(status = CopyMessageInto(a.embedded, 0, a.embedded)))
            return status;
        if (!(status = WriteAttachment(out, a)))
            return status;
    }
    return {};
}

DbStatus StoreDb::EmptyFolder(ObjectId folder)
{
    std::vector<ObjectId> ids;
    // The ids are collected before the first delete, so the list is not read while its rows
    // disappear. Messages in subfolders are not included.
    DbStatus status = ListMessages(folder, {}, ids);
    if (!status)
        return status;
    for (ObjectId id : ids) {
        if (!(status = DeleteMessage(id)))
            return status;
    }
    return {};
}

// Recipients ------------------------------------------------------------------------------------

DbStatus StoreDb::LoadRecipients(ObjectId message, std::vector<DbPropList>& out)
{
    out.clear();
    auto st = m_db.Query("SELECT props FROM recipients WHERE message_id = ?1 ORDER BY row_num", message);
    while (st.Step()) {
        auto props = DecodePropList(st->Blob(0));
        // A row that does not decode stops the whole load, rather than giving a message that
        // silently lacks a recipient.
        if (!props)
            return { DbError::Corrupt, "a recipient row of the store is damaged" };
        out.push_back(std::move(*props));
    }
    return st.Status();
}

DbStatus StoreDb::InsertRecipientRows(ObjectId message, const std::vector<std::string>& encoded)
{
    // Row numbers start at 0 and follow the order of the list, which LoadRecipients gives back.
    // The message must have no recipient rows yet; ReplaceRecipients deletes them first.
    std::int64_t n = 0;
    for (const std::string& bytes : encoded) {
        if (DbStatus status
            = m_db.Run("INSERT INTO recipients(message_id, row_num, props) VALUES (?1, ?2, ?3)", message, n++,
                sqlite::BlobOf(bytes));
            !status)
            return status;
    }
    return {};
}

DbStatus StoreDb::ReplaceRecipients(ObjectId message, const std::vector<DbPropList>& rows)
{
    DbStatus status;
    {
        auto st = m_db.Query("DELETE FROM recipients WHERE message_id = ?1", message);
        if (!(status = st.Run()))
            return status;
    }
    std::vector<std::string> encoded;
    if (!(status = EncodeRecipients(rows, encoded)) || !(status = InsertRecipientRows(message, encoded)))
        return status;
    const DisplayNames names = DisplayNamesOf(rows);
    // Only the display names are updated here. The size is counted again by the next SaveMessage,
    // so recipients are to be replaced before the message is saved.
    return m_db.Run("UPDATE messages SET display_to = ?2, display_cc = ?3, display_bcc = ?4 WHERE id = ?1",
        message, names[0], names[1], names[2]);
}

// Attachments -----------------------------------------------------------------------------------

DbStatus StoreDb::LoadAttachments(ObjectId message, std::vector<AttachmentRecord>& out)
{
    out.clear();
    auto st = m_db.Query("SELECT attach_num, props, data_blob, data_size, embedded_id FROM attachments "
                         "WHERE message_id = ?1 ORDER BY attach_num",
        message);
    while (st.Step()) {
        AttachmentRecord a;
        a.num = static_cast<std::int32_t>(st->Int(0));
        auto props = DecodePropList(st->Blob(1));
        if (!props)
            return { DbError::Corrupt, "an attachment of the store is damaged" };
        a.props = std::move(*props);
        // NULL becomes 0, which in the record means that there is no separate data, or no embedded
        // message below. WriteAttachment turns 0 back into NULL.
        a.dataBlob = st->IsNull(2) ? 0 : st->Int(2);
        a.dataSize = st->Int(3);
        a.embedded = st->IsNull(4) ? 0 : st->Int(4);
        out.push_back(std::move(a));
    }
    return st.Status();
}

DbStatus StoreDb::WriteAttachment(ObjectId message, const AttachmentRecord& att)
{
    std::string bytes = EncodePropList(att.props);
    if (static_cast<std::int64_t>(bytes.size()) > kMaxPropertyBytes)
        return { DbError::TooBig, "an attachment's properties together exceed the store's limit of 512 MiB" };
    // The message and the attachment number together are the key: a new number inserts a row, a
    // known one is overwritten in place. Each column is set from the record, so the record must be
    // complete and not only hold what changed.
    auto st = m_db.Use(
        "INSERT INTO attachments(message_id, attach_num, props, data_blob, data_size, embedded_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(message_id, attach_num) DO UPDATE SET "
        "props = excluded.props, data_blob = excluded.data_blob, data_size = excluded.data_size, "
        "embedded_id = excluded.embedded_id");
    if (!st.valid())
        return st.Status();
    st->Bind(1, message).Bind(2, std::int64_t(att.num));
    st->BindBlob(
        3, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // NULL rather than 0 is stored for "none", since 0 would read as a reference to a row.
    if (att.dataBlob)
        st->Bind(4, att.dataBlob);
    else
        st->BindNull(4);
    st->Bind(5, att.dataSize);
    if (att.embedded)
        st->Bind(6, att.embedded);
    else
        st->BindNull(6);
    return st->Run();
}

DbStatus StoreDb::DeleteAttachment(ObjectId message, std::int32_t num)
{
    // A number that does not exist deletes nothing and still succeeds.
    return m_db.Run(
        "DELETE FROM attachments WHERE message_id = ?1 AND attach_num = ?2", message, std::int64_t(num));
}

// Attachment data -------------------------------------------------------------------------------

DbStatus StoreDb::CreateBlob(ObjectId& out)
{
    // The data starts with size 0 and no chunks. A writer adds chunks with WriteBlobChunk and then
    // sets the length, without which ReadBlob returns nothing.
    auto st = m_db.Query("INSERT INTO blobs(size) VALUES (0)");
    DbStatus status = st.Run();
    if (status)
        out = m_db.LastInsertId();
    return status;
}

DbStatus StoreDb::WriteBlobChunk(ObjectId blob, std::int64_t index, std::string_view bytes)
{
    // Replaces the chunk whole, so a change of a few bytes needs the rest of the chunk passed in
    // as well. Index n covers the bytes from n * kBlobChunkSize on, and the recorded size is not
    // touched.
    return m_db.Run("INSERT OR REPLACE INTO blob_chunks(blob_id, n, data) VALUES (?1, ?2, ?3)", blob, index,
        sqlite::BlobOf(bytes));
}

DbStatus StoreDb::SetBlobSize(ObjectId blob, std::int64_t size)
{
    if (size > kMaxAttachmentBytes)
        return { DbError::TooBig, kAttachmentTooBigText };
    // This number alone is the length of the data: ReadBlob cuts its range to it, whatever chunks
    // exist.
    return m_db.Run("UPDATE blobs SET size = ?2 WHERE id = ?1", blob, size);
}

DbStatus StoreDb::BlobSize(ObjectId blob, std::int64_t& size)
{
    auto st = m_db.Query("SELECT size FROM blobs WHERE id = ?1", blob);
    if (!st.Step())
        return st.Status().ok() ? NotFound("the attachment data") : st.Status();
    size = st->Int(0);
    return {};
}

DbStatus StoreDb::ReadBlob(ObjectId blob, std::int64_t offset, std::int64_t length, std::string& out)
{
    out.clear();
    std::int64_t size = 0;
    DbStatus status = BlobSize(blob, size);
    if (!status)
        return status;
    // Reading at or past the end is not an error: out stays empty, as for a stream at its end.
    if (offset >= size || length <= 0)
        return {};
    length = std::min(length, size - offset);
    // Subtracting 1 gives the chunk of the last byte wanted. If a chunk had 100 bytes, offset 150
    // and length 100 would give first = 1 and last = 249 / 100 = 2.
    std::int64_t first = offset / kBlobChunkSize, last = (offset + length - 1) / kBlobChunkSize;
    out.assign(static_cast<size_t>(length), '\0');
    auto st
        = m_db.Query("SELECT n, data FROM blob_chunks WHERE blob_id = ?1 AND n BETWEEN ?2 AND ?3 ORDER BY n",
            blob, first, last);
    // Chunks never written read as zero bytes (a stream may grow by SetSize or seek past the end).
    while (st.Step()) {
        std::int64_t n = st->Int(0);
        auto data = st->Blob(1);
        std::int64_t chunkStart = n * kBlobChunkSize;
        // Cuts each chunk to the range asked for. In that example chunk 1 starts at 100, so from =
        // 150 and to = 200, and its bytes 50 to 99 go to the start of out; chunk 2 gives from =
        // 200 and to = 250, filling the second half. A chunk stored shorter than full size leaves
        // zeros after it.
        std::int64_t from = std::max(offset, chunkStart);
        std::int64_t to = std::min(offset + length, chunkStart + static_cast<std::int64_t>(data.size()));
        if (to > from)
            std::copy(data.begin() + (from - chunkStart), data.begin() + (to - chunkStart),
                out.begin() + (from - offset));
    }
    return st->Status();
}

DbStatus StoreDb::CopyBlob(ObjectId blob, ObjectId& out)
{
    std::int64_t size = 0;
    DbStatus status = BlobSize(blob, size);
    if (!status)
        return status;
    ObjectId copy = 0;
    if (!(status = CreateBlob(copy)) || !(status = SetBlobSize(copy, size)))
        return status;
    // The data is copied inside SQLite, so a large attachment does not have to fit into one buffer
    // here. Missing chunks stay missing and read as zeros in the copy too.
    auto st = m_db.Query("INSERT INTO blob_chunks(blob_id, n, data) SELECT ?2, n, data FROM blob_chunks "
                         "WHERE blob_id = ?1",
        blob, copy);
    if (!(status = st.Run()))
        return status;
    // Set only at the end, so on failure the caller's id is unchanged, and source and result may
    // be the same variable.
    out = copy;
    return {};
}

// Contents --------------------------------------------------------------------------------------

DbStatus StoreDb::ListMessages(ObjectId folder, const std::vector<SortKey>& keys, std::vector<ObjectId>& out)
{
    out.clear();
    // One key or none can be left to SQLite's own ORDER BY, where an index may help. Without a key
    // the messages come in ascending id order.
    if (keys.size() <= 1) {
        const char* sql = "SELECT id FROM messages WHERE folder_id = ?1 ORDER BY id";
        bool byProp = false;
        if (keys.size() == 1) {
            int c = ColumnOf(keys[0].tag);
            if (c >= 0) {
                // A tag with a column's identifier but another type meets neither condition. No
                // message has a value of that type, so the plain order by id stays.
                sql = SortStatements()[c][keys[0].descending ? 1 : 0].c_str();
            } else if (ColumnOfId(keys[0].tag) < 0) {
                byProp = true;
                // ?4: whether absent values sort last (AbsentLast).
                sql = keys[0].descending
                    ? "SELECT m.id FROM messages m LEFT JOIN message_props p ON p.message_id = m.id AND "
                      "p.prop_id = ?2 AND p.tag = ?3 WHERE m.folder_id = ?1 ORDER BY (?4 AND p.value IS "
                      "NULL) "
                      "DESC, p.value COLLATE NOCASE DESC, p.value DESC, m.id ASC"
                    : "SELECT m.id FROM messages m LEFT JOIN message_props p ON p.message_id = m.id AND "
                      "p.prop_id = ?2 AND p.tag = ?3 WHERE m.folder_id = ?1 ORDER BY (?4 AND p.value IS "
                      "NULL) "
                      "ASC, p.value COLLATE NOCASE ASC, p.value ASC, m.id ASC";
            }
        }
        auto st = m_db.Use(sql);
        if (!st.valid())
            return st.Status();
        st->Bind(1, folder);
        // Parameters 2 to 4 exist only in the property statements. The left join keeps messages
        // without the property, and the full tag in ?3 makes a value of another type count as
        // absent.
        if (byProp)
            st->Bind(2, std::int64_t(kPropId(keys[0].tag)))
                .Bind(3, std::int64_t(keys[0].tag))
                .Bind(4, std::int64_t(AbsentLast(keys[0].tag)));
        while (st->Step())
            out.push_back(st->Int(0));
        return st->Status();
    }
    // Several keys: gather each key's value per message, then sort in memory.
    std::vector<ObjectId> ids;
    // The empty key list takes the first branch, so this goes one level deep and ends.
    DbStatus status = ListMessages(folder, {}, ids);
    if (!status)
        return status;
    std::unordered_map<ObjectId, size_t> slot;
    slot.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        slot.emplace(ids[i], i);
    // One list for each key, with a place for each message in the order of ids. A place that no
    // row fills keeps its empty value and sorts as absent.
    std::vector<std::vector<DbValue>> values(keys.size(), std::vector<DbValue>(ids.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        int c = ColumnOf(keys[k].tag);
        const char* sql = c >= 0
            ? SortValueStatements()[c].c_str()
            : "SELECT m.id, p.value FROM messages m JOIN message_props p ON p.message_id = m.id "
              "AND p.prop_id = ?2 AND p.tag = ?3 WHERE m.folder_id = ?1";
        auto st = m_db.Use(sql);
        if (!st.valid())
            return st.Status();
        st->Bind(1, folder);
        if (c < 0)
            st->Bind(2, std::int64_t(kPropId(keys[k].tag))).Bind(3, std::int64_t(keys[k].tag));
        while (st->Step()) {
            // The ids and the values come from separate queries. Without a surrounding
            // transaction, a message may have arrived between them; it has no slot and is left
            // out.
            auto it = slot.find(st->Int(0));
            if (it != slot.end())
                values[k][it->second] = ReadValue(*st, 1);
        }
        if (!st->Status())
            return st->Status();
    }
    std::vector<size_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            int r = CompareValues(values[k][a], values[k][b], AbsentLast(keys[k].tag));
            // The first key that differs decides. Descending reverses the whole comparison, absent
            // values included, as the DESC forms of the SQL statements do.
            if (r != 0)
                return keys[k].descending ? r > 0 : r < 0;
        }
        // Messages equal in each key come in ascending id order, also for descending keys. As ids
        // are unique, this gives one fixed order, although std::sort does not keep equal elements
        // in place.
        return ids[a] < ids[b];
    });
    out.reserve(ids.size());
    for (size_t i : order)
        out.push_back(ids[i]);
    return {};
}

DbStatus StoreDb::ReadMessageProps(ObjectId id, const std::vector<std::uint32_t>& tags, DbPropList& out)
{
    out.clear();
    bool needRow = false, needProps = false;
    for (std::uint32_t t : tags)
        (ColumnOfId(t) >= 0 ? needRow : needProps) = true;
    if (needRow) {
        auto st = m_db.Query(kSelectMessage, id);
        if (!st.Step())
            return st.Status().ok() ? NotFound("the message") : st.Status();
        for (std::uint32_t t : tags) {
            int c = ColumnOfId(t);
            // Properties that live in the row come first in out, then the others, so the order is
            // not that of tags. An absent one is left out, and the tag returned carries the stored
            // type, which may differ from the one asked for.
            if (c >= 0 && !st->IsNull(c + 1))
                out.push_back({ kColumns[c].tag, ReadValue(*st, c + 1) });
        }
    }
    if (needProps) {
        for (std::uint32_t t : tags) {
            if (ColumnOfId(t) >= 0)
                continue;
            auto st
                = m_db.Query("SELECT tag, value FROM message_props WHERE message_id = ?1 AND prop_id = ?2",
                    id, std::int64_t(kPropId(t)));
            if (st.Step())
                out.push_back({ static_cast<std::uint32_t>(st->Int(0)), ReadValue(*st, 1) });
            else if (!st.Status())
                return st.Status();
        }
    }
    return {};
}

DbStatus StoreDb::CountMessages(ObjectId folder, std::int64_t& count, std::int64_t& unread)
{
    FolderRecord f;
    DbStatus status = GetFolder(folder, f);
    // The counts come from the folder's own row, so no messages are read. On failure count and
    // unread keep the caller's values.
    if (status) {
        count = f.contentCount;
        unread = f.contentUnread;
    }
    return status;
}

// Change log ------------------------------------------------------------------------------------

DbStatus StoreDb::AppendChange(
    ChangeKind kind, ObjectKind objectKind, ObjectId object, ObjectId folder, ObjectId oldFolder)
{
    // Opens no transaction of its own. Called within the caller's, the entry and the change it
    // describes are committed or dropped together, so no reader hears of a change that did not
    // happen.
    return m_db.Run("INSERT INTO changes(kind, object_kind, object_id, folder_id, old_folder_id) "
                    "VALUES (?1, ?2, ?3, ?4, ?5)",
        std::int64_t(kind), std::int64_t(objectKind), object, folder, oldFolder);
}

DbStatus StoreDb::LastChange(std::int64_t& seq)
{
    // An empty log gives 0, so a reader that starts there takes the first entry as new.
    auto st = m_db.Query("SELECT coalesce(max(seq), 0) FROM changes");
    if (!st.Step())
        return st.Status();
    seq = st->Int(0);
    return {};
}

DbStatus StoreDb::ReadChanges(std::int64_t after, std::vector<ChangeRecord>& out, std::size_t limit)
{
    out.clear();
    // At most limit entries come back, the oldest first. A reader goes on by passing the seq of
    // the last one as after, until nothing is returned, as StoreContext::Poll does.
    auto st = m_db.Query("SELECT seq, kind, object_kind, object_id, folder_id, old_folder_id FROM changes "
                         "WHERE seq > ?1 ORDER BY seq LIMIT ?2",
        after, static_cast<std::int64_t>(limit));
    while (st.Step()) {
        ChangeRecord c;
        c.seq = st->Int(0);
        c.kind = static_cast<ChangeKind>(st->Int(1));
        c.objectKind = static_cast<ObjectKind>(st->Int(2));
        c.object = st->Int(3);
        // NULL becomes 0, the value that StoreContext tests before it makes an entry identifier
        // for a folder.
        c.folder = st->IsNull(4) ? 0 : st->Int(4);
        c.oldFolder = st->IsNull(5) ? 0 : st->Int(5);
        out.push_back(c);
    }
    return st.Status();
}

DbStatus StoreDb::FindDeliveredMessage(
    std::int64_t after, std::uint32_t tag, const DbValue& value, ObjectId& found)
{
    found = 0;
    std::int64_t oldest = 0;
    {
        auto st = m_db.Query("SELECT coalesce(min(seq), 0) FROM changes");
        if (!st.Step())
            return st.Status();
        oldest = st->Int(0);
    }
    // With after = 10, an oldest entry of 11 proves that nothing since was trimmed, while 12 means
    // that entry 11 is gone. An empty log gives 0 and proves nothing either way, so it also takes
    // the full lookup below.
    if (oldest != 0 && oldest <= after + 1) {
        // The log reaches back: only the messages made since are candidates.
        auto st = m_db.Use(
            "SELECT c.object_id FROM changes c JOIN message_props p "
            "ON p.message_id = c.object_id AND p.prop_id = ?2 JOIN messages m ON m.id = c.object_id "
            "WHERE c.seq > ?1 AND c.kind = ?3 AND c.object_kind = ?4 AND p.value = ?5 "
            "AND m.delivery_time IS NOT NULL LIMIT 1");
        if (!st.valid())
            return st.Status();
        st->Bind(1, after).Bind(2, std::int64_t(kPropId(tag)));
        st->Bind(3, std::int64_t(ChangeKind::Created)).Bind(4, std::int64_t(ObjectKind::Message));
        BindArg(*st, 5, value);
        if (st.Step())
            found = st->Int(0);
        return st.Status();
    }
    // Looks through the whole store instead, so it may also find a message older than after. When
    // nothing matches, found stays 0 and the status is still a success.
    auto st = m_db.Query("SELECT p.message_id FROM message_props p JOIN messages m ON m.id = p.message_id "
                         "WHERE p.prop_id = ?1 AND p.value = ?2 AND m.delivery_time IS NOT NULL LIMIT 1",
        std::int64_t(kPropId(tag)), value);
    if (st.Step())
        found = st->Int(0);
    return st.Status();
}

} // namespace tlv::mapi::store
