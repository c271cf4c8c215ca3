// The search index's tables, its upkeep per message, and its build for older stores.
#include "mapi/store/detail/SearchIndex.h"

#include "mapi/PropTags.h"

#include <sqlite3.h>

#include <algorithm>

namespace tlv::mapi::store {

namespace {

// search_text holds what was indexed, so that FTS5 can be told exactly which entries to drop.
// Prefixes of two and three letters have entries of their own: the words typed first would
// otherwise merge the entries of every word they start. The
// subject column is "subj", so that a join of the index with the message table names each column
// once.
const char* const kSearchSchema = R"sql(
CREATE TABLE search_text(
    id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
    subj TEXT, body TEXT, sender TEXT, recipients TEXT, attachments TEXT);
CREATE VIRTUAL TABLE search_index USING fts5(subj, body, sender, recipients, attachments,
    content = 'search_text', content_rowid = 'id', tokenize = 'unicode61 remove_diacritics 2',
    prefix = '2 3');
CREATE TRIGGER search_text_insert AFTER INSERT ON search_text BEGIN
    INSERT INTO search_index(rowid, subj, body, sender, recipients, attachments)
        VALUES (NEW.id, NEW.subj, NEW.body, NEW.sender, NEW.recipients, NEW.attachments);
END;
CREATE TRIGGER search_text_delete AFTER DELETE ON search_text BEGIN
    INSERT INTO search_index(search_index, rowid, subj, body, sender, recipients, attachments)
        VALUES ('delete', OLD.id, OLD.subj, OLD.body, OLD.sender, OLD.recipients, OLD.attachments);
END;
CREATE TABLE search_build(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    next_id INTEGER NOT NULL,
    done INTEGER NOT NULL,
    total INTEGER NOT NULL);
)sql";

// The text of one message, one member for each indexed column. It is gathered in full first, then
// written as a single row by WriteText.
struct SearchText {
    std::string subject, body, sender, recipients, attachments;
};

// Values that are absent, empty or not text add nothing. The space keeps the last word of one
// value from running into the first of the next, which would index them as one word.
void Append(std::string& to, const DbValue* v)
{
    if (!v || v->kind != DbValue::Kind::Text || v->bytes.empty())
        return;
    if (!to.empty())
        to += ' ';
    to += v->bytes;
}

// The result points into props, so it is valid only while that list is neither changed nor
// destroyed.
const DbValue* ValueOf(const DbPropList& props, std::uint32_t tag)
{
    const DbProp* p = FindProp(props, tag);
    return p ? &p->value : nullptr;
}

// The message's own properties the text takes (its subject and sender name included).
constexpr std::uint32_t kMessageTags[] = { PR_SUBJECT, PR_BODY, PR_SENDER_NAME, PR_SENDER_EMAIL_ADDRESS,
    PR_SENT_REPRESENTING_NAME, PR_SENT_REPRESENTING_EMAIL_ADDRESS };

// Adds to what t already holds. IndexStoredMessage relies on this: it fills the subject and sender
// name from columns first, and the repeat test below then sees that name too.
void AddMessageProps(SearchText& t, const DbPropList& props)
{
    Append(t.subject, ValueOf(props, PR_SUBJECT));
    Append(t.body, ValueOf(props, PR_BODY));
    for (std::uint32_t tag : { PR_SENDER_NAME, PR_SENDER_EMAIL_ADDRESS, PR_SENT_REPRESENTING_NAME,
             PR_SENT_REPRESENTING_EMAIL_ADDRESS }) {
        const DbValue* v = ValueOf(props, tag);
        // The representing sender is most often the sender again.
        if (v && v->kind == DbValue::Kind::Text && t.sender.find(v->bytes) != std::string::npos)
            continue;
        Append(t.sender, v);
    }
}

void AddRecipient(SearchText& t, const DbPropList& row)
{
    Append(t.recipients, ValueOf(row, PR_DISPLAY_NAME));
    Append(t.recipients, ValueOf(row, PR_EMAIL_ADDRESS));
}

// Presence decides, not content: the long name wins whenever the property exists, and the display
// name is used only when the attachment has neither file name.
void AddAttachment(SearchText& t, const DbPropList& props)
{
    const DbValue* longName = ValueOf(props, PR_ATTACH_LONG_FILENAME);
    const DbValue* shortName = ValueOf(props, PR_ATTACH_FILENAME);
    Append(t.attachments, longName ? longName : shortName);
    if (!longName && !shortName)
        Append(t.attachments, ValueOf(props, PR_DISPLAY_NAME));
}

DbStatus WriteText(Database& db, ObjectId id, const SearchText& t)
{
    // The old row is deleted rather than replaced in place, so that the delete trigger hands FTS5
    // the exact old text to drop. SQLite's INSERT OR REPLACE would by default not fire that
    // trigger. It also makes indexing the same message twice harmless.
    if (DbStatus s = db.Run("DELETE FROM search_text WHERE id = ?1", id); !s)
        return s;
    return db.Run("INSERT INTO search_text(id, subj, body, sender, recipients, attachments) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        id, t.subject, t.body, t.sender, t.recipients, t.attachments);
}

// Each row of a child table's encoded property lists (recipients or attachments) of a message.
template<class F> DbStatus ForEachList(Database& db, const char* sql, ObjectId id, F&& f)
{
    auto st = db.Query(sql, id);
    // A list that does not decode is skipped, so one damaged row does not stop the message from
    // being indexed. The status after the loop tells a read error from the end of the rows.
    while (st.Step())
        if (auto props = DecodePropList(st->Blob(0)))
            f(*props);
    return st.Status();
}

} // namespace

bool Fts5Available(Database& db)
{
    (void)db;
    // Asks the SQLite library about its build options, so the answer is the same for every
    // database.
    return sqlite3_compileoption_used("ENABLE_FTS5") != 0;
}

// out is set only on success; on a failed read it keeps the caller's value.
DbStatus HasSearchIndex(Database& db, bool& out)
{
    auto st = db.Query("SELECT count(*) FROM sqlite_schema WHERE name = 'search_index'");
    if (!st.Step())
        return st.Status();
    out = st->Int(0) != 0;
    return {};
}

DbStatus CreateSearchIndex(Database& db)
{
    bool has = false;
    // An existing index or a library without FTS5 ends here with success, so the call can be
    // repeated and a store can do without the index.
    if (DbStatus s = HasSearchIndex(db, has); !s || has || !Fts5Available(db))
        return s;
    if (DbStatus s = db.Exec(kSearchSchema); !s)
        return s;
    // The single row marks a build still to be done, starting from id 0. HAVING leaves it out when
    // no message is in a folder, so an empty store counts as fully built at once.
    return db.Run("INSERT INTO search_build(id, next_id, done, total) "
                  "SELECT 1, 0, 0, count(*) FROM messages WHERE folder_id IS NOT NULL HAVING count(*) > 0");
}

DbStatus SearchIndexProgress(Database& db, int& percent)
{
    auto st = db.Query("SELECT done, total FROM search_build");
    // No row in search_build means that no build is pending, hence 100.
    percent = 100;
    if (st.Step()) {
        std::int64_t done = st->Int(0), total = st->Int(1);
        // Held at 99 while the row exists, so 100 is reported only when the build has ended: 500
        // of 2000 gives 25, and 2000 of 2000 gives 99. The count can also pass total when messages
        // arrive during the build.
        percent = total > 0 ? static_cast<int>(std::min<std::int64_t>(99, done * 100 / total)) : 99;
    }
    return st.Status();
}

// Compares identifiers without types, so a property matches whether its tag says PT_STRING8 or
// PT_UNICODE. Recipient and attachment properties are not covered.
bool IsSearchedProp(std::uint32_t tag)
{
    for (std::uint32_t t : kMessageTags)
        if (PROP_ID(t) == PROP_ID(tag))
            return true;
    return false;
}

DbStatus IndexStoredMessage(Database& db, ObjectId id)
{
    SearchText t;
    {
        auto st = db.Query("SELECT folder_id, subject, sender_name FROM messages WHERE id = ?1", id);
        if (!st.Step())
            return st.Status();
        // A message with no folder is not indexed, and this counts as success. An id that does not
        // exist ends the same way just above.
        if (st->IsNull(0))
            return {};
        if (!st->IsNull(1))
            t.subject = st->Text(1);
        if (!st->IsNull(2))
            t.sender = st->Text(2);
    }
    DbPropList props;
    {
        // The subject and sender name are not asked for here because they came from the message's
        // own columns. Rows whose value is not text are ignored.
        auto st = db.Query("SELECT tag, value FROM message_props WHERE message_id = ?1 AND prop_id IN "
                           "(?2, ?3, ?4, ?5)",
            id, std::int64_t(PROP_ID(PR_BODY)), std::int64_t(PROP_ID(PR_SENDER_EMAIL_ADDRESS)),
            std::int64_t(PROP_ID(PR_SENT_REPRESENTING_NAME)),
            std::int64_t(PROP_ID(PR_SENT_REPRESENTING_EMAIL_ADDRESS)));
        while (st.Step())
            if (st->ColumnType(1) == SQLITE_TEXT)
                props.push_back({ static_cast<std::uint32_t>(st->Int(0)), DbValue::String(st->Text(1)) });
        if (DbStatus s = st.Status(); !s)
            return s;
    }
    AddMessageProps(t, props);
    DbStatus s = ForEachList(db, "SELECT props FROM recipients WHERE message_id = ?1 ORDER BY row_num", id,
        [&](const DbPropList& row) { AddRecipient(t, row); });
    if (s)
        s = ForEachList(db, "SELECT props FROM attachments WHERE message_id = ?1 ORDER BY attach_num", id,
            [&](const DbPropList& a) { AddAttachment(t, a); });
    return s ? WriteText(db, id, t) : s;
}

// Works from values in memory and reads nothing back. The attachments column stays empty, so
// attachment names become searchable only through IndexStoredMessage.
DbStatus IndexNewMessage(
    Database& db, ObjectId id, const DbPropList& props, const std::vector<DbPropList>& recipients)
{
    SearchText t;
    AddMessageProps(t, props);
    for (const DbPropList& row : recipients)
        AddRecipient(t, row);
    return WriteText(db, id, t);
}

// Indexes the next batch in id order and records where to go on in the same transaction, so a
// build that was stopped continues from the last committed batch. batch must be at least 1.
DbStatus BuildSearchIndexStep(Database& db, int batch, bool& done)
{
    done = false;
    Transaction tx(db);
    if (!tx.Status())
        return tx.Status();
    std::int64_t next = 0, count = 0;
    {
        auto st = db.Query("SELECT next_id, done FROM search_build");
        if (!st.Step()) {
            // Without a row there is nothing to build, so done is set, but only if the read itself
            // did not fail.
            done = st.Status().ok();
            return st.Status();
        }
        next = st->Int(0);
        count = st->Int(1);
    }
    std::vector<ObjectId> ids;
    {
        auto st = db.Query("SELECT id FROM messages WHERE id >= ?1 AND folder_id IS NOT NULL ORDER BY id "
                           "LIMIT ?2",
            next, std::int64_t(batch));
        while (st.Step())
            ids.push_back(st->Int(0));
        if (DbStatus s = st.Status(); !s)
            return s;
    }
    for (ObjectId id : ids)
        if (DbStatus s = IndexStoredMessage(db, id); !s)
            return s;
    DbStatus s;
    // A short batch means that the last message was reached. With batches of 500, 1200 messages
    // take steps of 500, 500 and 200; exactly 1000 need a third, empty step to find the end.
    // Deleting the row is what marks the index as complete.
    if (static_cast<int>(ids.size()) < batch) {
        s = db.Run("DELETE FROM search_build");
        done = true;
    } else {
        // A full batch is never empty, so ids.back() is valid. The next step starts one past it,
        // which skips gaps in the ids.
        s = db.Run("UPDATE search_build SET next_id = ?1, done = ?2", ids.back() + 1,
            count + static_cast<std::int64_t>(ids.size()));
    }
    return s ? tx.Commit() : s;
}

} // namespace tlv::mapi::store
