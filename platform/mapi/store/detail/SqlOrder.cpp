// Contents orders answered by SQL: keyset seeks from a mark (the sort value and the message id),
// offset walks, counts, and the indexes they go through.
#include "mapi/store/detail/SqlOrder.h"

#include "mapi/PropTags.h"
#include "mapi/Restriction.h"
#include "mapi/store/detail/SqlRestriction.h"

#include <sqlite3.h>

#include <cstring>

namespace tlv::mapi::store {

namespace {

// The columns a contents table sorts by through an index. Each expression gives the value the
// table row shows, with absent values replaced so that they sort where CompareProps puts them
// (by the type PT_ERROR: after every PT_LONG, before times and text).
struct SortColumn {
    std::uint32_t tag;
    const char* name; // of the index
    // The same text goes into queries and into CREATE INDEX, because SQLite uses an index on an
    // expression only when the query repeats that expression.
    const char* expr;
    // Set for text columns, which order without case first and then by the exact value, so "Apple"
    // and "apple" sit side by side but remain two different sort values.
    bool text;
};
constexpr SortColumn kSortColumns[] = {
    { PR_MESSAGE_DELIVERY_TIME, "delivery", "ifnull(delivery_time, -9223372036854775807 - 1)", false },
    { PR_CLIENT_SUBMIT_TIME, "submit", "ifnull(submit_time, -9223372036854775807 - 1)", false },
    { PR_SUBJECT, "subject", "ifnull(subject, 0)", true },
    { PR_SENDER_NAME, "sender", "ifnull(sender_name, 0)", true },
    { PR_MESSAGE_SIZE, "size", "size", false },
    { PR_MESSAGE_FLAGS, "flags", "(flags | (has_attach * 16))", false },
    { PR_IMPORTANCE, "importance", "ifnull(importance, 4294967296)", false },
    { PR_PRIORITY, "priority", "ifnull(priority, 4294967296)", false },
    { PR_SENSITIVITY, "sensitivity", "ifnull(sensitivity, 4294967296)", false },
    { PR_HASATTACH, "hasattach", "has_attach", false },
    { PR_MESSAGE_CLASS, "class", "ifnull(message_class, 'IPM.Note')", true },
};

// A mark's value: a kind byte, then 8 bytes of an integer (least significant first) or the text.
std::string EncodeValue(Statement& st, int col)
{
    std::string out;
    switch (st.ColumnType(col)) {
    case SQLITE_INTEGER: {
        // The unsigned copy makes the shifts below well defined for negative values too. 258 is
        // stored as I, 2, 1 and six zero bytes.
        auto v = static_cast<std::uint64_t>(st.Int(col));
        out.push_back('I');
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
        break;
    }
    case SQLITE_TEXT:
        out = "T";
        out += st.Text(col);
        break;
    default:
        out = "N";
        break;
    }
    return out;
}

// Reverses the integer form of EncodeValue: byte 1 + i returns to bit 8 * i, so the bytes 2, 1 and
// zeros give 2 + 256 = 258. Bytes absent from a short string count as zero.
std::int64_t DecodeInt(const std::string& v)
{
    std::uint64_t x = 0;
    for (int i = 0; i < 8 && i + 1 < static_cast<int>(v.size()); ++i)
        x |= static_cast<std::uint64_t>(static_cast<unsigned char>(v[1 + i])) << (8 * i);
    return static_cast<std::int64_t>(x);
}

// The kind byte decides the bound type, which has to be the type the column expression yields,
// because SQLite never finds an integer equal to a text. An empty or N value binds NULL, and a
// comparison with NULL selects no row.
void BindValue(Statement& st, int index, const std::string& v)
{
    if (!v.empty() && v[0] == 'I')
        st.Bind(index, DecodeInt(v));
    else if (!v.empty() && v[0] == 'T')
        st.BindText(index, std::string_view(v).substr(1));
    else
        st.BindNull(index);
}

// The text of statement parameter n.
std::string Param(int n)
{
    std::string p = "?";
    p += std::to_string(n);
    return p;
}

// Follows SQLite's order of storage classes, NULL before integers before text, so Compare places
// an absent subject (integer 0) ahead of every real one, as the queries do.
int Rank(const std::string& v)
{
    return v.empty() ? 0 : (v[0] == 'I' ? 1 : (v[0] == 'T' ? 2 : 0));
}

} // namespace

HRESULT SqlOrder::Open(std::shared_ptr<StoreContext> ctx, ObjectId folder, const SRestriction* lpRes,
    const SSortOrderSet* lpSort, std::unique_ptr<mapi::RowOrder>& order)
{
    // The caller's pointer is cleared first and set only at the end, so every failure below leaves
    // it empty.
    order.reset();
    std::unique_ptr<SqlOrder> o(new SqlOrder);
    o->m_ctx = std::move(ctx);
    o->m_folder = folder;
    if (lpSort && (lpSort->cCategories > 0 || lpSort->cSorts > 1))
        return MAPI_E_TOO_COMPLEX;
    if (lpSort && lpSort->cSorts == 1) {
        const SSortOrder& s = lpSort->aSort[0];
        const SortColumn* col = nullptr;
        // The property id must match and so must the type, except that a text column also accepts
        // the Unicode form of its tag. With no match the sort is refused, since no index could
        // serve it.
        for (const SortColumn& c : kSortColumns)
            if (PROP_ID(c.tag) == PROP_ID(s.ulPropTag)
                && (PROP_TYPE(c.tag) == PROP_TYPE(s.ulPropTag)
                    || (c.text && PROP_TYPE(s.ulPropTag) == PT_UNICODE)))
                col = &c;
        if (!col)
            return MAPI_E_TOO_COMPLEX;
        o->m_expr = col->expr;
        o->m_text = col->text;
        // Any order value other than descending counts as ascending.
        o->m_ascending = s.ulOrder != TABLE_SORT_DESCEND;
        o->m_byId = false;
    }
    // Asked before compiling, so a search against an index still being built reports MAPI_E_BUSY
    // and not a restriction that is too complex.
    if (HRESULT hr = CheckSearchable(*o->m_ctx, lpRes); FAILED(hr))
        return hr;
    std::string match;
    if (lpRes && !CompileRestriction(*lpRes, 2, o->m_where, o->m_args, &match))
        return MAPI_E_TOO_COMPLEX;
    if (!match.empty()) {
        // The search text has to be the last argument, as its parameter number is taken from the
        // count after the push: with two restriction arguments at ?2 and ?3 the count becomes 3
        // and the search is ?4.
        o->m_args.push_back(DbValue::String(std::move(match)));
        o->m_match = Param(1 + static_cast<int>(o->m_args.size()));
    }
    order = std::move(o);
    return S_OK;
}

// Builds every statement but MarkOf's. The two directions are separate because the index can be
// walked cheaply only with value and id running the same way, while the table always wants ties by
// ascending id.
std::string SqlOrder::Sql(const std::string& select, Value value, Key key, bool valueAscending,
    bool idAscending, bool limit, bool offset) const
{
    // Parameter layout shared with BindCommon, MarkOf and SampleJob: ?1 is the folder, the
    // arguments start at ?2, then come mark value, mark id, limit and offset. With two arguments
    // these last four are ?4, ?5, ?6 and ?7. A change here must be made in all of them.
    const int base = 2 + static_cast<int>(m_args.size());
    const std::string v = Param(base), k = Param(base + 1);
    const std::string& e = m_expr;
    const std::string ec = e + " COLLATE NOCASE";
    // Through a search the index gives the rows (CROSS JOIN keeps it the outer loop: probing it once
    // per message would run the search again for each), by its row id (the message id) when the
    // order is the natural one.
    const std::string id = m_match.empty() ? "id" : "search_index.rowid";
    std::string sql = "SELECT " + select
        + (m_match.empty()
                ? std::string(" FROM messages WHERE")
                : " FROM search_index CROSS JOIN messages ON messages.id = search_index.rowid WHERE "
                  "search_index MATCH "
                    + m_match + " AND")
        + FolderCondition();
    if (!m_where.empty())
        sql += " AND " + m_where;
    switch (value) {
    case Value::Any:
        break;
    // For text, going up from "B" over a, B, b, C: the leading bound keeps B, b and C, then C
    // passes as different without case and b passes as greater in exact comparison, which leaves b
    // and C.
    case Value::Beyond: {
        const char* op = valueAscending ? " > " : " < ";
        if (m_text)
            // The leading bound lets the index range start at the value.
            sql += " AND " + ec + (valueAscending ? " >= " : " <= ") + v + " AND (" + ec + " <> " + v + " OR "
                + e + op + v + ")";
        else
            sql += " AND " + e + op + v;
        break;
    }
    case Value::Equal:
        // For text the comparison without case adds nothing to the result, but it matches the
        // leading index column, and the exact one then narrows the range.
        sql += m_text ? " AND " + ec + " = " + v + " AND " + e + " = " + v : " AND " + e + " = " + v;
        break;
    }
    if (key == Key::After)
        sql += " AND " + id + " > " + k;
    else if (key == Key::Before)
        sql += " AND " + id + " < " + k;
    // ORDER BY is written only together with LIMIT, as the counts need neither. A caller that
    // wants all rows in order must ask for a limit and bind -1, which SQLite takes as no limit.
    if (limit) {
        const char* vd = valueAscending ? " ASC" : " DESC";
        const char* kd = idAscending ? " ASC" : " DESC";
        sql += " ORDER BY ";
        // In the natural order the sort value is the id itself, so the id term alone orders the
        // rows.
        if (!m_byId)
            sql += m_text ? ec + vd + ", " + e + vd + ", " : e + vd + ", ";
        sql += id + kd + " LIMIT " + Param(base + 2);
        if (offset)
            sql += " OFFSET " + Param(base + 3);
    }
    return sql;
}

void SqlOrder::BindCommon(
    Statement& st, const mapi::RowMark* lpAt, std::int64_t limit, std::int64_t offset) const
{
    BindCommon(st, m_folder, m_args, lpAt, limit, offset);
}

// Static so that the sampling job can bind from its own copies without touching the order. A null
// mark or a negative limit or offset is left unbound, which suits statements built without those
// parts.
void SqlOrder::BindCommon(Statement& st, ObjectId folder, const std::vector<DbValue>& args,
    const mapi::RowMark* lpAt, std::int64_t limit, std::int64_t offset)
{
    const int base = 2 + static_cast<int>(args.size());
    st.Bind(1, folder);
    for (size_t i = 0; i < args.size(); ++i)
        BindArg(st, 2 + static_cast<int>(i), args[i]);
    if (lpAt) {
        BindValue(st, base, lpAt->values);
        st.Bind(base + 1, static_cast<std::int64_t>(lpAt->key));
    }
    if (limit >= 0)
        st.Bind(base + 2, limit);
    if (offset >= 0)
        st.Bind(base + 3, offset);
}

// Runs a statement whose columns are the id and the sort value, in that order. out is cleared
// before lpAt is read, so lpAt must not point into out. After a failure out may hold the rows read
// so far.
HRESULT SqlOrder::Rows(const std::string& sql, const mapi::RowMark* lpAt, std::int64_t limit,
    std::int64_t offset, std::vector<mapi::RowMark>& out)
{
    out.clear();
    auto st = m_ctx->db().db().Prepare(sql);
    if (!st.valid())
        return ResultFor(st.Status());
    BindCommon(*st, lpAt, limit, offset);
    while (st->Step())
        out.push_back({ static_cast<mapi::RowKey>(st->Int(0)), EncodeValue(*st, 1) });
    return ResultFor(st->Status());
}

HRESULT SqlOrder::CountOf(const std::string& sql, const mapi::RowMark* lpAt, size_t* pc)
{
    auto st = m_ctx->db().db().Prepare(sql);
    if (!st.valid())
        return ResultFor(st.Status());
    BindCommon(*st, lpAt, -1, -1);
    // count(*) gives one row even when nothing matches, so the lack of a row is a failure even if
    // the statement reports none.
    if (!st->Step())
        return st->Status().ok() ? MAPI_E_CALL_FAILED : ResultFor(st->Status());
    *pc = static_cast<size_t>(st->Int(0));
    return S_OK;
}

const char* SqlOrder::FolderCondition() const
{
    // Folder 0 stands for every folder (and ?1, its number, is still bound).
    return m_folder == 0 ? " folder_id IS NOT NULL AND ?1 = 0" : " folder_id = ?1";
}

HRESULT SqlOrder::Count(size_t* pcRows)
{
    // The folder's own message count answers only when nothing filters the rows and a single
    // folder is meant; otherwise the rows are counted by query.
    if (Unrestricted() && m_folder != 0) {
        std::int64_t count = 0, unread = 0;
        if (DbStatus s = m_ctx->db().CountMessages(m_folder, count, unread); !s)
            return ResultFor(s);
        *pcRows = static_cast<size_t>(count);
        return S_OK;
    }
    return CountOf(Sql("count(*)", Value::Any, Key::Any, true, true, false, false), nullptr, pcRows);
}

// Reads up to cRows marks after lpFrom, or from the end the direction starts at when it is NULL.
// Going backward, marks come nearest first. The position is a value and an id, so it holds even if
// the marked message has since gone. lpFrom must not point into marks, which is cleared first.
HRESULT SqlOrder::Next(
    const mapi::RowMark* lpFrom, mapi::Direction dir, size_t cRows, std::vector<mapi::RowMark>& marks)
{
    marks.clear();
    const bool forward = dir == mapi::Direction::Forward;
    // Ascending forward and descending backward walk values upward; the other two pairs walk them
    // downward.
    const bool valueAsc = m_ascending == forward;
    // Ties come in ascending id order; when the value runs the other way, the index gives each run
    // of equal values backwards and the run is read again by id.
    const bool uniform = m_byId || valueAsc == forward;
    const auto n = static_cast<std::int64_t>(cRows);
    std::vector<mapi::RowMark> rows;
    mapi::RowMark cur;
    bool haveCur = false;
    if (lpFrom) {
        cur = *lpFrom;
        haveCur = true;
        // The rest of the mark's own run of equal values comes first, because the loop below looks
        // only beyond that value and would skip those ties. Ids have no ties, so the natural order
        // needs no such read.
        if (!m_byId) {
            HRESULT hr = Rows(Sql("id, " + m_expr, Value::Equal, forward ? Key::After : Key::Before, valueAsc,
                                  forward, true, false),
                lpFrom, n, -1, rows);
            if (FAILED(hr))
                return hr;
            marks = rows;
        }
    }
    while (marks.size() < cRows) {
        const auto rem = static_cast<std::int64_t>(cRows - marks.size());
        HRESULT hr = Rows(Sql("id, " + m_expr, haveCur ? Value::Beyond : Value::Any, Key::Any, valueAsc,
                              valueAsc, true, false),
            haveCur ? &cur : nullptr, rem, -1, rows);
        if (FAILED(hr))
            return hr;
        if (rows.empty())
            break;
        // One pass is enough here: the query either fills the request or returns too few rows,
        // which means the end was reached.
        if (uniform) {
            marks.insert(marks.end(), rows.begin(), rows.end());
            cur = rows.back();
            haveCur = true;
            if (static_cast<std::int64_t>(rows.size()) < rem)
                break;
            continue;
        }
        // The limit may have cut the last run short, so lastRun is set to where that run begins
        // and only the runs before it are taken from this read.
        size_t lastRun = rows.size();
        while (lastRun > 0 && rows[lastRun - 1].values == rows.back().values)
            --lastRun;
        // Each complete run from i up to j is appended back to front, which turns the index's id
        // order into the table's.
        for (size_t i = 0; i < lastRun;) {
            size_t j = i;
            while (j < lastRun && rows[j].values == rows[i].values)
                ++j;
            marks.insert(marks.end(), rows.rbegin() + static_cast<std::ptrdiff_t>(rows.size() - j),
                rows.rbegin() + static_cast<std::ptrdiff_t>(rows.size() - i));
            i = j;
        }
        // Take value 9 for id 1 and value 7 for ids 2, 3 and 4, descending, with three rows
        // wanted. The index gives 1, 4, 3. Id 1 is kept, and the run of 7 is read again by
        // ascending id with a limit of 2, giving 2 and 3. Merely reversing the cut run would give
        // 3 and 4 and lose 2.
        mapi::RowMark runValue = rows.back();
        std::vector<mapi::RowMark> run;
        const auto want = static_cast<std::int64_t>(cRows - marks.size());
        if (want <= 0)
            break;
        hr = Rows(Sql("id, " + m_expr, Value::Equal, Key::Any, valueAsc, forward, true, false), &runValue,
            want, -1, run);
        if (FAILED(hr))
            return hr;
        if (run.empty())
            break;
        marks.insert(marks.end(), run.begin(), run.end());
        // If rows are still wanted, the whole run was read, so the next pass can safely look
        // beyond its value.
        cur = run.back();
        haveCur = true;
    }
    if (marks.size() > cRows)
        marks.resize(cRows);
    return S_OK;
}

HRESULT SqlOrder::AtPosition(size_t pos, size_t cRows, std::vector<mapi::RowMark>& marks)
{
    marks.clear();
    const auto n = static_cast<std::int64_t>(cRows);
    const auto at = static_cast<std::int64_t>(pos);
    const std::string select = "id, " + m_expr;
    if (m_ascending || m_byId)
        return Rows(
            Sql(select, Value::Any, Key::Any, m_ascending, m_ascending, true, true), nullptr, n, at, marks);
    // Descending: the index gives each run of equal values in descending id order, the table in
    // ascending. The one walk to pos in index order finds the run that holds pos; the rows of that
    // run before pos in index order (the higher ids) are as many as the run's rows before pos in the
    // table's order, so the page starts that far into the run read by ascending id. Only the walk
    // grows with pos; the rest reads within the run.
    std::vector<mapi::RowMark> probe;
    // A position past the end finds no row and returns success with no marks.
    if (HRESULT hr = Rows(Sql(select, Value::Any, Key::Any, false, false, true, true), nullptr, 1, at, probe);
        FAILED(hr) || probe.empty())
        return hr;
    // Take table order 1, 2, 3, 4 with ids 2 to 4 sharing a value, and position 2. The index order
    // is 1, 4, 3, 2, so the probe is id 3. One id in the run is higher, so the page starts at
    // offset 1 of 2, 3, 4, which is id 3 again.
    size_t intoRun = 0;
    if (HRESULT hr
        = CountOf(Sql("count(*)", Value::Equal, Key::After, true, true, false, false), &probe[0], &intoRun);
        FAILED(hr))
        return hr;
    if (HRESULT hr = Rows(Sql(select, Value::Equal, Key::Any, false, true, true, true), &probe[0], n,
            static_cast<std::int64_t>(intoRun), marks);
        FAILED(hr))
        return hr;
    // The read above stops at the end of the run, so Next supplies the rest of the page from the
    // runs that follow.
    if (!marks.empty() && marks.size() < cRows) {
        std::vector<mapi::RowMark> more;
        // Copied because Next needs its starting mark to stay unchanged while the results are
        // gathered.
        mapi::RowMark last = marks.back();
        if (HRESULT hr = Next(&last, mapi::Direction::Forward, cRows - marks.size(), more); FAILED(hr))
            return hr;
        marks.insert(marks.end(), more.begin(), more.end());
    }
    return S_OK;
}

// The position is the number of rows whose value comes earlier plus the ties with a lower id. The
// value direction is inverted to look back: in a descending order, earlier means greater. The mark
// need not belong to a present row.
HRESULT SqlOrder::CountBefore(const mapi::RowMark& mark, size_t* ppos)
{
    size_t before = 0, ties = 0;
    if (HRESULT hr
        = CountOf(Sql("count(*)", Value::Beyond, Key::Any, !m_ascending, true, false, false), &mark, &before);
        FAILED(hr))
        return hr;
    if (!m_byId) {
        if (HRESULT hr
            = CountOf(Sql("count(*)", Value::Equal, Key::Before, true, true, false, false), &mark, &ties);
            FAILED(hr))
            return hr;
    }
    *ppos = before + ties;
    return S_OK;
}

// Fetches a message's current sort value and whether it passes the restriction. A message outside
// the folder yields no row, leaving the value empty and pfMember false.
HRESULT SqlOrder::MarkOf(mapi::RowKey key, mapi::RowMark* pmark, bool* pfMember)
{
    *pfMember = false;
    *pmark = { key, {} };
    const int base = 2 + static_cast<int>(m_args.size());
    // The restriction is selected as a column and not put in WHERE, so a message in the folder
    // that fails it still gets its sort value, with pfMember false.
    std::string member = m_where.empty() ? std::string("1") : m_where;
    if (!m_match.empty())
        member += " AND EXISTS (SELECT 1 FROM search_index WHERE search_index MATCH " + m_match
            + " AND search_index.rowid = messages.id)";
    std::string sql = "SELECT " + m_expr + ", " + member + " FROM messages WHERE" + FolderCondition()
        + " AND id = " + Param(base + 1);
    auto st = m_ctx->db().db().Prepare(sql);
    if (!st.valid())
        return ResultFor(st.Status());
    st->Bind(1, m_folder);
    for (size_t i = 0; i < m_args.size(); ++i)
        BindArg(*st, 2 + static_cast<int>(i), m_args[i]);
    st->Bind(base + 1, static_cast<std::int64_t>(key));
    if (st->Step()) {
        pmark->values = EncodeValue(*st, 0);
        *pfMember = st->Int(1) != 0;
        return S_OK;
    }
    return ResultFor(st->Status());
}

// Orders two marks without a query, and must agree with the order the statements give, or marks
// would be placed wrongly among the rows read.
int SqlOrder::Compare(const mapi::RowMark& a, const mapi::RowMark& b) const
{
    int c = 0;
    int ra = Rank(a.values), rb = Rank(b.values);
    if (ra != rb) {
        c = ra < rb ? -1 : 1;
    } else if (ra == 1) {
        std::int64_t x = DecodeInt(a.values), y = DecodeInt(b.values);
        c = x < y ? -1 : (y < x ? 1 : 0);
    } else if (ra == 2) {
        std::string sa = a.values.substr(1), sb = b.values.substr(1);
        SPropValue va {}, vb {};
        // The tag only tells CompareProps to compare as text; it serves every text column. The
        // pointers refer to sa and sb, which must outlive the call.
        va.ulPropTag = vb.ulPropTag = PR_SUBJECT;
        va.Value.lpszA = sa.data();
        vb.Value.lpszA = sb.data();
        c = CompareProps(va, vb);
    }
    // Only the value comparison is reversed. Ties stay in ascending id order in both directions,
    // as in Next and AtPosition.
    if (!m_ascending)
        c = -c;
    if (c != 0)
        return c;
    return a.key < b.key ? -1 : (b.key < a.key ? 1 : 0);
}

// Returns a job that walks the whole order and keeps every stride-th mark: with a stride of 100,
// marks[3] is the row at position 300. The stride must not be zero, as it is a divisor. Ids are
// read ascending whatever the value direction, so the positions are those of the table.
mapi::SampleJobFn SqlOrder::SampleJob(size_t stride) const
{
    // Everything the job needs is copied: it runs on its own connection while this order goes on.
    std::string sql = Sql("id, " + m_expr, Value::Any, Key::Any, m_ascending, true, true, false);
    std::string path = m_ctx->db().path();
    ObjectId folder = m_folder;
    std::vector<DbValue> args = m_args;
    return [sql = std::move(sql), path = std::move(path), folder, args = std::move(args), stride](
               mapi::PositionSamples& out, const std::atomic<bool>& cancel) -> HRESULT {
        out = {};
        Database db;
        if (DbStatus s = db.Open(path, OpenMode::Existing); !s)
            return ResultFor(s);
        // One read transaction: the rows and the log's last change are of the same moment.
        if (DbStatus s = db.Exec("BEGIN"); !s)
            return ResultFor(s);
        HRESULT hr = S_OK;
        {
            // A plain BEGIN takes no snapshot in SQLite; this first read does, and the row walk
            // below then shares it. An empty log gives version 0.
            auto last = db.Query("SELECT coalesce(max(seq), 0) FROM changes");
            if (last.Step())
                out.version = last->Int(0);
            else
                hr = ResultFor(last.Status());
        }
        if (SUCCEEDED(hr)) {
            auto st = db.Prepare(sql);
            if (!st.valid())
                return ResultFor(st.Status());
            BindCommon(*st, folder, args, nullptr, -1, -1);
            // BindCommon skips negative limits, so the unlimited -1 is bound here, at the limit's
            // place in the layout Sql uses.
            st->Bind(2 + static_cast<int>(args.size()) + 2, std::int64_t(-1));
            for (size_t i = 0; st->Step(); ++i) {
                if (i % stride != 0)
                    continue;
                // Looked at only on sampled rows, so up to a stride of rows may pass before a
                // cancel takes effect. The marks gathered by then stay in out beside the error.
                if (cancel.load(std::memory_order_relaxed)) {
                    hr = MAPI_E_USER_CANCEL;
                    break;
                }
                out.marks.push_back({ static_cast<mapi::RowKey>(st->Int(0)), EncodeValue(*st, 1) });
            }
            if (SUCCEEDED(hr))
                hr = ResultFor(st->Status());
        }
        // Reached after a cancel or a failed walk too; the transaction only read, so there is
        // nothing to undo.
        db.Exec("COMMIT");
        return hr;
    };
}

HRESULT CheckSearchable(StoreContext& ctx, const SRestriction* lpRes)
{
    if (!lpRes || !HasSearch(*lpRes))
        return S_OK;
    int percent = 0;
    if (DbStatus s = ctx.db().SearchProgress(percent); !s)
        return ResultFor(s);
    // A negative percentage means the store has no index; 0 to 99 means the build is still under
    // way.
    return percent == 100 ? S_OK : (percent < 0 ? MAPI_E_NO_SUPPORT : MAPI_E_BUSY);
}

DbStatus CreateSortIndexes(Database& db)
{
    for (const char* old : { "messages_by_delivery", "messages_by_delivery_desc", "messages_by_subject",
             "messages_by_sender", "messages_by_size", "messages_by_modified" }) {
        // Index names are constants of this build, never values.
        if (DbStatus s = db.Exec(("DROP INDEX IF EXISTS " + std::string(old)).c_str()); !s)
            return s;
    }
    // IF NOT EXISTS goes by name alone, so after changing an expression in kSortColumns an index
    // already in a file keeps the old one unless it is dropped or renamed, and queries on that
    // column could no longer use it.
    for (const SortColumn& c : kSortColumns) {
        // The subject index covers folder_id, ifnull(subject, 0) COLLATE NOCASE and
        // ifnull(subject, 0), the same sequence as the folder condition and ORDER BY in Sql.
        std::string sql = std::string("CREATE INDEX IF NOT EXISTS messages_sort_") + c.name
            + " ON messages(folder_id, "
            + (c.text ? std::string(c.expr) + " COLLATE NOCASE, " + c.expr : std::string(c.expr)) + ")";
        if (DbStatus s = db.Exec(sql.c_str()); !s)
            return s;
    }
    return {};
}

} // namespace tlv::mapi::store
