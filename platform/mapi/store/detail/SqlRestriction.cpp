// Restrictions compiled to SQL conditions over the message row.
#include "mapi/store/detail/SqlRestriction.h"

#include "mapi/MapiFlags.h"
#include "mapi/PropTags.h"
#include "mapi/SearchProps.h"
#include "mapi/store/detail/SearchQuery.h"

namespace tlv::mapi::store {

namespace {

// The computed PR_MESSAGE_FLAGS and PR_MESSAGE_CLASS are those the contents rows show. Must match
// MessageComputedProp.
constexpr RowColumn kRowColumns[] = {
    { PR_MESSAGE_FLAGS, "(flags | (has_attach * 16))" },
    { PR_MESSAGE_CLASS, "ifnull(message_class, 'IPM.Note')" },
    { PR_SUBJECT, "subject" },
    { PR_SENDER_NAME, "sender_name" },
    { PR_MESSAGE_DELIVERY_TIME, "delivery_time" },
    { PR_CLIENT_SUBMIT_TIME, "submit_time" },
    { PR_CREATION_TIME, "created" },
    { PR_LAST_MODIFICATION_TIME, "modified" },
    { PR_MESSAGE_SIZE, "size" },
    { PR_HASATTACH, "has_attach" },
    { PR_PRIORITY, "priority" },
    { PR_IMPORTANCE, "importance" },
    { PR_SENSITIVITY, "sensitivity" },
};

// The value of a restriction as a statement argument, when its type is the column's.
bool ArgOf(const SPropValue& v, DbValue& out)
{
    // The value's own type picks the conversion, so the caller must first see that it equals the
    // column's type, as Property and Content do. A type outside this list gives false, and the
    // whole restriction is then not compiled.
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_LONG:
        out = DbValue::Integer(v.Value.l);
        return true;
    case PT_BOOLEAN:
        out = DbValue::Integer(v.Value.b ? 1 : 0);
        return true;
    case PT_SYSTIME:
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. A high half of 1 and a low half of 5 give 4294967296 + 5 = 4294967301.
        out = DbValue::Integer(static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(v.Value.ft.dwHighDateTime) << 32) | v.Value.ft.dwLowDateTime));
        return true;
    case PT_STRING8:
        out = DbValue::String(v.Value.lpszA ? v.Value.lpszA : "");
        return true;
    default:
        return false;
    }
}

// Walks the restriction tree recursively: each node writes its condition to out and appends its
// values to m_args. A false from one node ends the walk, and out and m_args may then be half
// filled, so the caller must use neither. One object serves one compilation, since the argument
// counter and the driving search are state of that run.
class Compiler {
public:
    Compiler(int firstArg, std::vector<DbValue>& args, std::string* pDrivingMatch)
        : m_next(firstArg)
        , m_args(args)
        , m_pDriving(pDrivingMatch)
    {
    }

    bool Compile(const SRestriction& r, std::string& out, int depth = 0)
    {
        // Bounds the recursion and the nesting of the SQL. The outermost restriction has depth 0,
        // so 65 levels pass and the next one fails.
        if (depth > 64)
            return false;
        switch (r.rt) {
        case RES_AND:
        case RES_OR: {
            const bool fAnd = r.rt == RES_AND;
            ULONG c = fAnd ? r.res.resAnd.cRes : r.res.resOr.cRes;
            const SRestriction* sub = fAnd ? r.res.resAnd.lpRes : r.res.resOr.lpRes;
            // An AND of nothing holds and an OR of nothing fails. Without this case the text would
            // be "()", which is not an SQL condition.
            if (c == 0) {
                out = fAnd ? "1" : "0";
                return true;
            }
            out = "(";
            for (ULONG i = 0; i < c; ++i) {
                std::string part;
                // Only a direct part of the outermost AND is required by the whole restriction;
                // taking a search from under an OR or a NOT would drop rows that still match. The
                // "1" keeps the chain well formed: a search and a subject test become "(1 AND
                // coalesce(...))".
                if (fAnd && depth == 0 && TakeDriving(sub[i])) {
                    part = "1";
                } else if (!Compile(sub[i], part, depth + 1)) {
                    return false;
                }
                if (i > 0)
                    out += fAnd ? " AND " : " OR ";
                out += part;
            }
            out += ")";
            return true;
        }
        case RES_NOT: {
            std::string part;
            // NOT relies on its part being 1 or 0. A row without a subject gives 0 for a subject
            // test, so the NOT gives 1; a NULL would stay NULL and lose the row.
            if (!r.res.resNot.lpRes || !Compile(*r.res.resNot.lpRes, part, depth + 1))
                return false;
            out = "(NOT " + part + ")";
            return true;
        }
        case RES_COMMENT:
            if (!r.res.resComment.lpRes) {
                out = "1";
                return true;
            }
            // The deeper level means that a search inside a comment is not taken as the driving
            // one; it is compiled by Search instead.
            return Compile(*r.res.resComment.lpRes, out, depth + 1);
        case RES_PROPERTY:
            return Property(r.res.resProperty, out);
        case RES_BITMASK: {
            const RowColumn* col = Column(r.res.resBitMask.ulPropTag);
            if (!col || PROP_TYPE(col->tag) != PT_LONG)
                return false;
            std::string arg = Arg(DbValue::Integer(static_cast<std::int64_t>(r.res.resBitMask.ulMask)));
            // With an absent value the masked result is NULL, and coalesce makes it 0 for either
            // comparison, so such a row matches neither BMR_EQZ nor its opposite.
            out = std::string("coalesce((") + col->expr + " & " + arg + ")"
                + (r.res.resBitMask.relBMR == BMR_EQZ ? " = 0" : " <> 0") + ", 0)";
            return true;
        }
        case RES_EXIST: {
            const RowColumn* col = Column(r.res.resExist.ulPropTag);
            if (!col)
                return false;
            // The test is on the shown value, not the stored one: the expression for
            // PR_MESSAGE_CLASS supplies a default, so that property exists for each row.
            out = std::string("(") + col->expr + " IS NOT NULL)";
            return true;
        }
        case RES_CONTENT:
            if (depth == 0 && TakeDriving(r)) {
                out = "1";
                return true;
            }
            return Content(r.res.resContent, out);
        default:
            return false;
        }
    }

    // Takes a search as the driving one when the caller wants one and none is taken yet.
    bool TakeDriving(const SRestriction& r)
    {
        // An empty m_pDriving means that no search is taken yet. A second search in the same AND
        // is therefore refused here and compiled into the condition by Search.
        if (!m_pDriving || !m_pDriving->empty() || r.rt != RES_CONTENT
            || PROP_ID(r.res.resContent.ulPropTag) != PROP_ID(PR_TLV_SEARCH) || !r.res.resContent.lpProp
            || PROP_TYPE(r.res.resContent.lpProp->ulPropTag) != PT_STRING8)
            return false;
        const char* q = r.res.resContent.lpProp->Value.lpszA;
        *m_pDriving = SearchMatchExpression(q ? q : "");
        // An empty query matches every message: nothing to drive by, and nothing to test.
        return true;
    }

private:
    // The column a restriction names with a type its rows carry (or PT_UNSPECIFIED).
    static const RowColumn* Column(ULONG tag)
    {
        const RowColumn* col = FindRowColumn(tag);
        if (!col)
            return nullptr;
        // FindRowColumn compares identifiers only, so the type is checked here; a tag of another
        // type must not be compared with this column.
        if (PROP_TYPE(tag) != PT_UNSPECIFIED && PROP_TYPE(tag) != PROP_TYPE(col->tag))
            return nullptr;
        return col;
    }

    std::string Arg(DbValue v)
    {
        // The number and the position in m_args advance together. With firstArg 2, the first value
        // is "?2" at m_args[0] and the next is "?3" at m_args[1]. Being numbered, a placeholder
        // can be repeated in the text while its value is bound once.
        m_args.push_back(std::move(v));
        std::string p = "?";
        p += std::to_string(m_next++);
        return p;
    }

    bool Property(const SPropertyRestriction& r, std::string& out)
    {
        const RowColumn* col = Column(r.ulPropTag);
        DbValue value;
        if (!col || !r.lpProp || PROP_TYPE(r.lpProp->ulPropTag) != PROP_TYPE(col->tag)
            || !ArgOf(*r.lpProp, value))
            return false;
        const std::string e = col->expr;
        const std::string a = Arg(std::move(value));
        if (PROP_TYPE(col->tag) != PT_STRING8) {
            const char* op = nullptr;
            switch (r.relop) {
            case RELOP_LT:
                op = " < ";
                break;
            case RELOP_LE:
                op = " <= ";
                break;
            case RELOP_GT:
                op = " > ";
                break;
            case RELOP_GE:
                op = " >= ";
                break;
            case RELOP_EQ:
                op = " = ";
                break;
            case RELOP_NE:
                op = " <> ";
                break;
            default:
                return false;
            }
            // Comparing with NULL gives NULL, which coalesce turns into 0, so an absent value
            // fails even the "not equal" test.
            out = "coalesce(" + e + op + a + ", 0)";
            return true;
        }
        // Text orders case-insensitively, then by bytes, as CompareProps does.
        const std::string ec = e + " COLLATE NOCASE";
        switch (r.relop) {
        case RELOP_EQ:
            out = "coalesce(" + e + " = " + a + ", 0)";
            return true;
        case RELOP_NE:
            out = "coalesce(" + e + " <> " + a + ", 0)";
            return true;
        case RELOP_LT:
        case RELOP_LE:
            // The bytes decide only when the texts are equal without case. For "A" < "a" the
            // NOCASE comparison finds them equal, then byte 0x41 is below 0x61, so the condition
            // is 1; for "a" < "A" it is 0.
            out = "coalesce(" + ec + " < " + a + " OR (" + ec + " = " + a + " AND " + e
                + (r.relop == RELOP_LT ? " < " : " <= ") + a + "), 0)";
            return true;
        case RELOP_GT:
        case RELOP_GE:
            out = "coalesce(" + ec + " > " + a + " OR (" + ec + " = " + a + " AND " + e
                + (r.relop == RELOP_GT ? " > " : " >= ") + a + "), 0)";
            return true;
        default:
            return false;
        }
    }

    bool Content(const SContentRestriction& r, std::string& out)
    {
        // The search property has no column in kRowColumns, so it must be caught before the column
        // lookup, which would refuse it.
        if (PROP_ID(r.ulPropTag) == PROP_ID(PR_TLV_SEARCH))
            return Search(r, out);
        const RowColumn* col = Column(r.ulPropTag);
        DbValue value;
        if (!col || PROP_TYPE(col->tag) != PT_STRING8 || !r.lpProp
            || PROP_TYPE(r.lpProp->ulPropTag) != PT_STRING8 || !ArgOf(*r.lpProp, value))
            return false;
        // ASCII letters fold, as the engine folds them; SQLite's lower() folds only those.
        const bool ignoreCase = (r.ulFuzzyLevel & (FL_IGNORECASE | FL_LOOSE)) != 0;
        const std::string a = Arg(std::move(value));
        const std::string text = ignoreCase ? std::string("lower(") + col->expr + ")" : col->expr;
        const std::string pat = ignoreCase ? "lower(" + a + ")" : a;
        // The low 16 bits hold the kind of match and the higher ones the case options, so the
        // options are masked off before the kind is compared.
        switch (r.ulFuzzyLevel & 0xFFFF) {
        case FL_FULLSTRING:
            out = "coalesce(" + text + " = " + pat + ", 0)";
            return true;
        case FL_PREFIX:
            // Comparing the leading characters avoids LIKE, where % and _ in the pattern would be
            // wildcards. For the pattern "re:" the first three characters of the text are
            // compared.
            out = "coalesce(substr(" + text + ", 1, length(" + pat + ")) = " + pat + ", 0)";
            return true;
        case FL_SUBSTRING:
            out = "coalesce(instr(" + text + ", " + pat + ") > 0, 0)";
            return true;
        default:
            return false;
        }
    }

    // The query's words through the full-text index; the query text is only ever an argument.
    bool Search(const SContentRestriction& r, std::string& out)
    {
        if (!r.lpProp || PROP_TYPE(r.lpProp->ulPropTag) != PT_STRING8)
            return false;
        std::string match = SearchMatchExpression(r.lpProp->Value.lpszA ? r.lpProp->Value.lpszA : "");
        // A query without a match expression puts no condition on the rows, so it holds for each
        // of them and uses no argument.
        if (match.empty()) {
            out = "1";
            return true;
        }
        out = "(id IN (SELECT rowid FROM search_index WHERE search_index MATCH " + Arg(DbValue::String(match))
            + "))";
        return true;
    }

    int m_next;
    std::vector<DbValue>& m_args;
    std::string* m_pDriving;
};

} // namespace

const RowColumn* FindRowColumn(std::uint32_t tag)
{
    // The type bits of the tag are ignored; a caller that cares about the type compares it with
    // the tag of the returned row. The pointer is into a constant table and stays valid.
    for (const RowColumn& c : kRowColumns)
        if (PROP_ID(c.tag) == PROP_ID(tag))
            return &c;
    return nullptr;
}

bool HasSearch(const SRestriction& r)
{
    switch (r.rt) {
    case RES_AND:
    case RES_OR: {
        const bool fAnd = r.rt == RES_AND;
        ULONG c = fAnd ? r.res.resAnd.cRes : r.res.resOr.cRes;
        const SRestriction* sub = fAnd ? r.res.resAnd.lpRes : r.res.resOr.lpRes;
        for (ULONG i = 0; i < c; ++i)
            if (HasSearch(sub[i]))
                return true;
        return false;
    }
    case RES_NOT:
        return r.res.resNot.lpRes && HasSearch(*r.res.resNot.lpRes);
    case RES_COMMENT:
        return r.res.resComment.lpRes && HasSearch(*r.res.resComment.lpRes);
    case RES_CONTENT:
        // Only the identifier is looked at, so this can be true for a search that
        // CompileRestriction refuses, such as one without a value.
        return PROP_ID(r.res.resContent.ulPropTag) == PROP_ID(PR_TLV_SEARCH);
    default:
        return false;
    }
}

bool CompileRestriction(const SRestriction& res, int firstArg, std::string& sql, std::vector<DbValue>& args,
    std::string* pDrivingMatch)
{
    // Both outputs start empty: placeholder numbers count from the first element of args, and
    // TakeDriving reads a non-empty string as a search already taken.
    args.clear();
    if (pDrivingMatch)
        pDrivingMatch->clear();
    Compiler c(firstArg, args, pDrivingMatch);
    return c.Compile(res, sql);
}

} // namespace tlv::mapi::store
