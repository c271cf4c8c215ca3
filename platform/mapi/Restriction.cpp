// Property comparison and restriction evaluation: the one definition of how tables order rows and
// which rows a restriction keeps.
#include "mapi/Restriction.h"

#include "mapi/Memory.h"
#include "mapi/detail/PropTypes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tlv::mapi {
namespace {

// Validate counts the root as depth 0 and refuses depth 65, so 64 levels may lie under the root.
// This bounds the recursion of Evaluate, which keeps no count of its own.
constexpr int kMaxDepth = 64;

// Uses only < and returns -1, 0 or 1, so large or unsigned values cannot wrap as they would in a
// subtraction.
template<class T> int Cmp(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Folds A to Z only and leaves every other code unit as it is. RowSource::GetOrderedKeys folds the
// same range when it builds its 8-byte sort prefixes, so a change here must be made there too, or
// the prefix order and CompareProps would disagree.
unsigned FoldAscii(unsigned c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// A null string has length 0, which lets callers treat a null value as an empty one.
template<class Ch> size_t Length(const Ch* s)
{
    size_t n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

// Orders two NUL-terminated strings: ASCII letters folded first, then the first differing byte,
// in one pass without measuring them (sorting compares each string many times).
template<class Ch> int CompareText(const Ch* a, const Ch* b)
{
    using U = std::make_unsigned_t<Ch>;
    // Holds the first difference that is only one of case, and counts only if the folded strings
    // turn out equal. "Ab" against "aB" sets it to -1 at the first letter (65 < 97), the second
    // letter no longer changes it, and the result is -1.
    int byteOrder = 0;
    for (;; ++a, ++b) {
        // Going through the unsigned type keeps bytes from 0x80 up above ASCII, where a signed
        // char would sort them below it.
        unsigned ca = static_cast<U>(*a), cb = static_cast<U>(*b);
        if (ca != cb) {
            unsigned fa = FoldAscii(ca), fb = FoldAscii(cb);
            if (fa != fb)
                return fa < fb ? -1 : 1;
            if (byteOrder == 0)
                byteOrder = ca < cb ? -1 : 1;
        }
        // Both strings end here: a terminator against any other character also differs when folded
        // and has returned above, with the shorter string first.
        if (ca == 0)
            return byteOrder;
    }
}

// Orders by content first, and length decides only when one value is a prefix of the other: {01
// 02} comes before {01 02 00}, but {02} comes after both.
int CompareBytes(const BYTE* a, ULONG na, const BYTE* b, ULONG nb)
{
    // With a length of 0 the pointer may be null, so memcmp is not called then.
    ULONG n = std::min(na, nb);
    int c = n ? std::memcmp(a, b, n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return Cmp(na, nb);
}

// The value with tag's identifier and type (any type for PT_UNSPECIFIED); PT_ERROR values are absent.
const SPropValue* Lookup(ULONG tag, ULONG cValues, const SPropValue* lpProps)
{
    // The first usable value wins. A PT_ERROR entry is passed over and does not end the search, so
    // a later value with the same identifier can still be found.
    for (ULONG i = 0; i < cValues; ++i) {
        ULONG t = lpProps[i].ulPropTag;
        if (PROP_ID(t) != PROP_ID(tag) || PROP_TYPE(t) == PT_ERROR)
            continue;
        if (PROP_TYPE(tag) == PT_UNSPECIFIED || PROP_TYPE(t) == PROP_TYPE(tag))
            return &lpProps[i];
    }
    return nullptr;
}

// Turns a three-way result into the answer for one operator. RELOP_RE has no case here; Evaluate
// turns it away before calling.
bool ApplyRelop(ULONG relop, int c)
{
    switch (relop) {
    case RELOP_LT:
        return c < 0;
    case RELOP_LE:
        return c <= 0;
    case RELOP_GT:
        return c > 0;
    case RELOP_GE:
        return c >= 0;
    case RELOP_EQ:
        return c == 0;
    case RELOP_NE:
        return c != 0;
    default:
        return false;
    }
}

// Does text match pattern as ulFuzzyLevel says (full, substring or prefix; optionally ignoring case)?
template<class Ch> bool MatchContent(const Ch* text, size_t nt, const Ch* pat, size_t np, ULONG ulFuzzyLevel)
{
    // FL_LOOSE is taken to mean the same as FL_IGNORECASE.
    bool ignoreCase = (ulFuzzyLevel & (FL_IGNORECASE | FL_LOOSE)) != 0;
    using U = std::make_unsigned_t<Ch>;
    auto eq = [&](Ch a, Ch b) {
        return ignoreCase ? FoldAscii(static_cast<U>(a)) == FoldAscii(static_cast<U>(b)) : a == b;
    };
    // Reads np characters from pos without a bounds check, so each caller below first makes sure
    // that pos + np does not pass nt.
    auto matchAt = [&](size_t pos) {
        for (size_t i = 0; i < np; ++i)
            if (!eq(text[pos + i], pat[i]))
                return false;
        return true;
    };
    // The low 16 bits choose one kind of match and the high bits hold the modifier flags, so the
    // flags must be masked off before the switch.
    switch (ulFuzzyLevel & 0xFFFF) {
    case FL_FULLSTRING:
        return nt == np && matchAt(0);
    case FL_PREFIX:
        return np <= nt && matchAt(0);
    case FL_SUBSTRING:
        // Written as pos + np <= nt because nt - np would wrap when the pattern is longer than the
        // text. A text of 5 and a pattern of 3 try positions 0 to 2. An empty pattern matches at
        // position 0, even in an empty text.
        for (size_t pos = 0; pos + np <= nt; ++pos)
            if (matchAt(pos))
                return true;
        return false;
    default:
        return false;
    }
}

// The row value's type picks the comparison, and the pattern must have the matching single-valued
// type or nothing matches. A null string in the row counts as empty, while a null string in the
// pattern never matches.
bool MatchContentValue(const SPropValue& v, const SPropValue& pat, ULONG level)
{
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_STRING8:
        if (PROP_TYPE(pat.ulPropTag) != PT_STRING8 || !pat.Value.lpszA)
            return false;
        return MatchContent(v.Value.lpszA ? v.Value.lpszA : "", Length(v.Value.lpszA), pat.Value.lpszA,
            Length(pat.Value.lpszA), level);
    case PT_UNICODE: {
        static const WCHAR empty[1] = { 0 };
        if (PROP_TYPE(pat.ulPropTag) != PT_UNICODE || !pat.Value.lpszW)
            return false;
        return MatchContent(v.Value.lpszW ? v.Value.lpszW : empty, Length(v.Value.lpszW), pat.Value.lpszW,
            Length(pat.Value.lpszW), level);
    }
    case PT_BINARY:
        if (PROP_TYPE(pat.ulPropTag) != PT_BINARY)
            return false;
        // Lengths come from cb, so zero bytes inside the data are compared like others. The case
        // flags are removed because folding would make the unrelated bytes 0x41 and 0x61 equal.
        return MatchContent(reinterpret_cast<const char*>(v.Value.bin.lpb), v.Value.bin.cb,
            reinterpret_cast<const char*>(pat.Value.bin.lpb), pat.Value.bin.cb,
            level & ~(FL_IGNORECASE | FL_LOOSE));
    case PT_MV_STRING8:
        // One matching element is enough. Each element is wrapped as a PT_STRING8 value that
        // borrows its pointer, and goes back through the case above. A property with no elements
        // matches nothing, not even an empty pattern.
        for (ULONG i = 0; i < v.Value.MVszA.cValues; ++i) {
            SPropValue one {};
            one.ulPropTag = CHANGE_PROP_TYPE(v.ulPropTag, PT_STRING8);
            one.Value.lpszA = v.Value.MVszA.lppszA[i];
            if (MatchContentValue(one, pat, level))
                return true;
        }
        return false;
    default:
        return false;
    }
}

// The size that RES_SIZE compares. Strings include their terminator: "abc" as PT_STRING8 gives 4,
// and a null string gives 1.
ULONG ValueSize(const SPropValue& v)
{
    const ULONG type = PROP_TYPE(v.ulPropTag);
    if (const auto* t = detail::FindFixedType(type); t && !(type & MV_FLAG))
        return static_cast<ULONG>(t->cb);
    switch (type) {
    case PT_STRING8:
        return static_cast<ULONG>(Length(v.Value.lpszA) + 1);
    case PT_UNICODE:
        return static_cast<ULONG>((Length(v.Value.lpszW) + 1) * sizeof(WCHAR));
    case PT_BINARY:
        return v.Value.bin.cb;
    default:
        return 0;
    }
}

// Checks the pointers and operator ranges that Evaluate later uses without checking. A new
// restriction kind needs a case here as well as in Evaluate, or it is refused as malformed.
HRESULT Validate(const SRestriction* r, int depth)
{
    if (!r)
        return MAPI_E_INVALID_PARAMETER;
    if (depth > kMaxDepth)
        return MAPI_E_INVALID_PARAMETER;
    switch (r->rt) {
    case RES_AND:
    case RES_OR: {
        const auto& a = r->rt == RES_AND ? r->res.resAnd.cRes : r->res.resOr.cRes;
        LPSRestriction sub = r->rt == RES_AND ? r->res.resAnd.lpRes : r->res.resOr.lpRes;
        // An empty AND or OR is well formed and may have a null array; only a count without an
        // array is refused.
        if (a && !sub)
            return MAPI_E_INVALID_PARAMETER;
        for (ULONG i = 0; i < a; ++i)
            if (HRESULT hr = Validate(&sub[i], depth + 1); hr != S_OK)
                return hr;
        return S_OK;
    }
    case RES_NOT:
        return Validate(r->res.resNot.lpRes, depth + 1);
    case RES_CONTENT:
        return r->res.resContent.lpProp ? S_OK : MAPI_E_INVALID_PARAMETER;
    case RES_PROPERTY:
        // RELOP_RE is the highest operator accepted. It is well formed, but Evaluate answers it
        // with MAPI_E_TOO_COMPLEX.
        if (!r->res.resProperty.lpProp || r->res.resProperty.relop > RELOP_RE)
            return MAPI_E_INVALID_PARAMETER;
        return S_OK;
    case RES_COMPAREPROPS:
        return r->res.resCompareProps.relop > RELOP_RE ? MAPI_E_INVALID_PARAMETER : S_OK;
    case RES_BITMASK:
        return r->res.resBitMask.relBMR > BMR_NEZ ? MAPI_E_INVALID_PARAMETER : S_OK;
    case RES_SIZE:
        return r->res.resSize.relop > RELOP_RE ? MAPI_E_INVALID_PARAMETER : S_OK;
    case RES_EXIST:
        return S_OK;
    case RES_SUBRESTRICTION:
        return Validate(r->res.resSub.lpRes, depth + 1);
    case RES_COMMENT:
        // The restriction inside a comment is optional, unlike the one inside RES_NOT, where null
        // is an error.
        return r->res.resComment.lpRes ? Validate(r->res.resComment.lpRes, depth + 1) : S_OK;
    default:
        return MAPI_E_INVALID_PARAMETER;
    }
}

// Requires a tree that Validate has accepted and a non-null pfMatch. An absent property makes a
// test false, not an error, so with no value present RELOP_NE does not match, while RES_NOT around
// RELOP_EQ does.
HRESULT Evaluate(const SRestriction* r, ULONG cValues, const SPropValue* lpProps, bool* pfMatch)
{
    *pfMatch = false;
    switch (r->rt) {
    case RES_AND:
        // Stops at the first child that fails, so a later child that would give MAPI_E_TOO_COMPLEX
        // is not reached. With no children the loop falls through to true.
        for (ULONG i = 0; i < r->res.resAnd.cRes; ++i) {
            bool m = false;
            if (HRESULT hr = Evaluate(&r->res.resAnd.lpRes[i], cValues, lpProps, &m); hr != S_OK)
                return hr;
            if (!m)
                return S_OK;
        }
        *pfMatch = true;
        return S_OK;
    case RES_OR:
        // Stops at the first child that matches; with no children the result stays false.
        for (ULONG i = 0; i < r->res.resOr.cRes; ++i) {
            bool m = false;
            if (HRESULT hr = Evaluate(&r->res.resOr.lpRes[i], cValues, lpProps, &m); hr != S_OK)
                return hr;
            if (m) {
                *pfMatch = true;
                return S_OK;
            }
        }
        return S_OK;
    case RES_NOT: {
        bool m = false;
        if (HRESULT hr = Evaluate(r->res.resNot.lpRes, cValues, lpProps, &m); hr != S_OK)
            return hr;
        *pfMatch = !m;
        return S_OK;
    }
    case RES_CONTENT: {
        const SPropValue* v = Lookup(r->res.resContent.ulPropTag, cValues, lpProps);
        *pfMatch = v && MatchContentValue(*v, *r->res.resContent.lpProp, r->res.resContent.ulFuzzyLevel);
        return S_OK;
    }
    case RES_PROPERTY: {
        // Tested before the lookup, so the caller gets the same error whether or not the row has
        // the property.
        if (r->res.resProperty.relop == RELOP_RE)
            return MAPI_E_TOO_COMPLEX;
        const SPropValue* v = Lookup(r->res.resProperty.ulPropTag, cValues, lpProps);
        if (v) {
            // Only the type of the pattern's tag is compared, not its identifier. The type test is
            // needed because CompareProps orders values of different types by type, which would
            // let RELOP_LT or RELOP_NE match on unrelated values.
            SPropValue pat = *r->res.resProperty.lpProp;
            *pfMatch = PROP_TYPE(pat.ulPropTag) == PROP_TYPE(v->ulPropTag)
                && ApplyRelop(r->res.resProperty.relop, CompareProps(*v, pat));
        }
        return S_OK;
    }
    case RES_COMPAREPROPS: {
        if (r->res.resCompareProps.relop == RELOP_RE)
            return MAPI_E_TOO_COMPLEX;
        const SPropValue* a = Lookup(r->res.resCompareProps.ulPropTag1, cValues, lpProps);
        const SPropValue* b = Lookup(r->res.resCompareProps.ulPropTag2, cValues, lpProps);
        *pfMatch = a && b && PROP_TYPE(a->ulPropTag) == PROP_TYPE(b->ulPropTag)
            && ApplyRelop(r->res.resCompareProps.relop, CompareProps(*a, *b));
        return S_OK;
    }
    case RES_BITMASK: {
        const SPropValue* v = Lookup(r->res.resBitMask.ulPropTag, cValues, lpProps);
        // An absent value or one that is not PT_LONG matches neither BMR_EQZ nor BMR_NEZ. For a
        // value of 5 and a mask of 4 the common bits are 4, so BMR_NEZ matches.
        if (v && PROP_TYPE(v->ulPropTag) == PT_LONG) {
            bool zero = (v->Value.ul & r->res.resBitMask.ulMask) == 0;
            *pfMatch = r->res.resBitMask.relBMR == BMR_EQZ ? zero : !zero;
        }
        return S_OK;
    }
    // The property's size is the left operand: RELOP_GT keeps rows whose value is larger than cb.
    case RES_SIZE: {
        if (r->res.resSize.relop == RELOP_RE)
            return MAPI_E_TOO_COMPLEX;
        const SPropValue* v = Lookup(r->res.resSize.ulPropTag, cValues, lpProps);
        *pfMatch = v && ApplyRelop(r->res.resSize.relop, Cmp(ValueSize(*v), r->res.resSize.cb));
        return S_OK;
    }
    case RES_EXIST:
        *pfMatch = Lookup(r->res.resExist.ulPropTag, cValues, lpProps) != nullptr;
        return S_OK;
    case RES_SUBRESTRICTION:
        return MAPI_E_TOO_COMPLEX;
    case RES_COMMENT:
        // A comment with nothing inside restricts nothing, so it keeps every row.
        if (!r->res.resComment.lpRes) {
            *pfMatch = true;
            return S_OK;
        }
        return Evaluate(r->res.resComment.lpRes, cValues, lpProps, pfMatch);
    default:
        return MAPI_E_INVALID_PARAMETER;
    }
}

// Copies the node whole, then replaces each pointer the kind uses with a copy of its target. Every
// block is linked to root rather than to its direct parent, so freeing root releases the whole
// tree, including one left half built by a failure.
SCODE DupInto(const SRestriction* src, SRestriction* dst, LPVOID root)
{
    *dst = *src;
    // The target pointer is cleared before allocating, so after a failure it does not still point
    // into the source tree.
    auto dupArray = [&](ULONG c, LPSRestriction from, LPSRestriction* to) -> SCODE {
        *to = nullptr;
        if (c == 0)
            return S_OK;
        void* p = nullptr;
        if (SCODE sc = MAPIAllocateMore(c * sizeof(SRestriction), root, &p); sc != S_OK)
            return sc;
        *to = static_cast<LPSRestriction>(p);
        for (ULONG i = 0; i < c; ++i)
            if (SCODE sc = DupInto(&from[i], &(*to)[i], root); sc != S_OK)
                return sc;
        return S_OK;
    };
    auto dupProp = [&](LPSPropValue from, LPSPropValue* to) -> SCODE {
        *to = nullptr;
        if (!from)
            return S_OK;
        void* p = nullptr;
        if (SCODE sc = MAPIAllocateMore(sizeof(SPropValue), root, &p); sc != S_OK)
            return sc;
        *to = static_cast<LPSPropValue>(p);
        // The value's own data are linked to root too, not to the new SPropValue, which is itself
        // only a linked block.
        return PropCopyMore(*to, from, root);
    };
    switch (src->rt) {
    case RES_AND:
        return dupArray(src->res.resAnd.cRes, src->res.resAnd.lpRes, &dst->res.resAnd.lpRes);
    case RES_OR:
        return dupArray(src->res.resOr.cRes, src->res.resOr.lpRes, &dst->res.resOr.lpRes);
    case RES_NOT:
        // RES_NOT and RES_SUBRESTRICTION hold a single child, which is copied as an array of one.
        return dupArray(1, src->res.resNot.lpRes, &dst->res.resNot.lpRes);
    case RES_SUBRESTRICTION:
        return dupArray(1, src->res.resSub.lpRes, &dst->res.resSub.lpRes);
    case RES_COMMENT: {
        if (SCODE sc = dupArray(
                src->res.resComment.lpRes ? 1 : 0, src->res.resComment.lpRes, &dst->res.resComment.lpRes);
            sc != S_OK)
            return sc;
        // The struct copy left this pointing at the source's values, so it is cleared before the
        // count is looked at.
        dst->res.resComment.lpProp = nullptr;
        if (src->res.resComment.cValues && src->res.resComment.lpProp) {
            void* p = nullptr;
            ULONG c = src->res.resComment.cValues;
            if (SCODE sc = MAPIAllocateMore(c * sizeof(SPropValue), root, &p); sc != S_OK)
                return sc;
            dst->res.resComment.lpProp = static_cast<LPSPropValue>(p);
            for (ULONG i = 0; i < c; ++i)
                if (SCODE sc
                    = PropCopyMore(&dst->res.resComment.lpProp[i], &src->res.resComment.lpProp[i], root);
                    sc != S_OK)
                    return sc;
        }
        return S_OK;
    }
    case RES_CONTENT:
        return dupProp(src->res.resContent.lpProp, &dst->res.resContent.lpProp);
    case RES_PROPERTY:
        return dupProp(src->res.resProperty.lpProp, &dst->res.resProperty.lpProp);
    // The kinds left hold only tags, operators, masks and sizes, so the struct copy is already
    // complete.
    default:
        return S_OK;
    }
}

} // namespace

// Tables sort with this and relational restrictions test with it, so a change to the order also
// changes which rows a restriction keeps.
int CompareProps(const SPropValue& a, const SPropValue& b)
{
    ULONG ta = PROP_TYPE(a.ulPropTag), tb = PROP_TYPE(b.ulPropTag);
    // An absent sort value arrives from RowSource as PT_ERROR (10), so in ascending order it comes
    // before strings (PT_STRING8 is 30) but after PT_LONG values (3).
    if (ta != tb)
        return Cmp(ta, tb);
    // Fixed-size types use the comparer from the type table, which is given the addresses of the
    // two value unions. GUIDs are kept out because their union holds a pointer that may be null;
    // the PT_CLSID case handles that.
    if (const auto* t = detail::FindFixedType(ta); t && !(ta & MV_FLAG) && t->kind != detail::ValueKind::Guid)
        return t->compare(&a.Value, &b.Value);
    switch (ta) {
    case PT_STRING8: {
        const char* sa = a.Value.lpszA ? a.Value.lpszA : "";
        const char* sb = b.Value.lpszA ? b.Value.lpszA : "";
        return CompareText(sa, sb);
    }
    case PT_UNICODE: {
        static const WCHAR empty[1] = { 0 };
        const WCHAR* sa = a.Value.lpszW ? a.Value.lpszW : empty;
        const WCHAR* sb = b.Value.lpszW ? b.Value.lpszW : empty;
        return CompareText(sa, sb);
    }
    case PT_BINARY:
        return CompareBytes(a.Value.bin.lpb, a.Value.bin.cb, b.Value.bin.lpb, b.Value.bin.cb);
    case PT_CLSID:
        // A null GUID comes before any other, and two nulls are equal.
        if (!a.Value.lpguid || !b.Value.lpguid)
            return Cmp(a.Value.lpguid != nullptr, b.Value.lpguid != nullptr);
        return CompareBytes(reinterpret_cast<const BYTE*>(a.Value.lpguid), sizeof(GUID),
            reinterpret_cast<const BYTE*>(b.Value.lpguid), sizeof(GUID));
    // Multi-valued types compare element by element, and the count decides only when the shorter
    // list is a prefix of the longer: {1, 5} comes before {1, 5, 0}, and {2} comes after {1, 9}.
    case PT_MV_LONG: {
        ULONG n = std::min(a.Value.MVl.cValues, b.Value.MVl.cValues);
        for (ULONG i = 0; i < n; ++i)
            if (int c = Cmp(a.Value.MVl.lpl[i], b.Value.MVl.lpl[i]))
                return c;
        return Cmp(a.Value.MVl.cValues, b.Value.MVl.cValues);
    }
    case PT_MV_STRING8: {
        ULONG n = std::min(a.Value.MVszA.cValues, b.Value.MVszA.cValues);
        for (ULONG i = 0; i < n; ++i) {
            // A null element is compared as an empty string, as a null PT_STRING8 value is.
            const char* sa = a.Value.MVszA.lppszA[i] ? a.Value.MVszA.lppszA[i] : "";
            const char* sb = b.Value.MVszA.lppszA[i] ? b.Value.MVszA.lppszA[i] : "";
            if (int c = CompareText(sa, sb))
                return c;
        }
        return Cmp(a.Value.MVszA.cValues, b.Value.MVszA.cValues);
    }
    case PT_MV_BINARY: {
        ULONG n = std::min(a.Value.MVbin.cValues, b.Value.MVbin.cValues);
        for (ULONG i = 0; i < n; ++i) {
            const SBinary& x = a.Value.MVbin.lpbin[i];
            const SBinary& y = b.Value.MVbin.lpbin[i];
            if (int c = CompareBytes(x.lpb, x.cb, y.lpb, y.cb))
                return c;
        }
        return Cmp(a.Value.MVbin.cValues, b.Value.MVbin.cValues);
    }
    // Types without a case tie.
    default:
        return 0;
    }
}

HRESULT EvaluateRestriction(
    const SRestriction* lpRes, ULONG cValues, const SPropValue* lpProps, bool* pfMatch)
{
    if (!pfMatch)
        return MAPI_E_INVALID_PARAMETER;
    *pfMatch = false;
    // The whole tree is checked before any of it is evaluated, so a malformed part is reported
    // even where an AND or OR would have stopped before reaching it.
    if (HRESULT hr = ValidateRestriction(lpRes); hr != S_OK)
        return hr;
    return Evaluate(lpRes, cValues, lpProps, pfMatch);
}

// RowSource::MatchRow calls this before the restriction is validated, so null children and null
// arrays are skipped here and left for validation to report.
void CollectRestrictionTags(const SRestriction* r, std::vector<ULONG>& tags)
{
    if (!r)
        return;
    // Whole tags are compared, so a tag is added once however often it occurs, but the same
    // identifier with two types gives two entries. Tags already in the caller's vector stay.
    auto add = [&](ULONG t) {
        if (std::find(tags.begin(), tags.end(), t) == tags.end())
            tags.push_back(t);
    };
    switch (r->rt) {
    case RES_AND:
        for (ULONG i = 0; i < r->res.resAnd.cRes && r->res.resAnd.lpRes; ++i)
            CollectRestrictionTags(&r->res.resAnd.lpRes[i], tags);
        break;
    case RES_OR:
        for (ULONG i = 0; i < r->res.resOr.cRes && r->res.resOr.lpRes; ++i)
            CollectRestrictionTags(&r->res.resOr.lpRes[i], tags);
        break;
    case RES_NOT:
        CollectRestrictionTags(r->res.resNot.lpRes, tags);
        break;
    case RES_COMMENT:
        CollectRestrictionTags(r->res.resComment.lpRes, tags);
        break;
    case RES_CONTENT:
        add(r->res.resContent.ulPropTag);
        break;
    case RES_PROPERTY:
        add(r->res.resProperty.ulPropTag);
        break;
    case RES_COMPAREPROPS:
        add(r->res.resCompareProps.ulPropTag1);
        add(r->res.resCompareProps.ulPropTag2);
        break;
    case RES_BITMASK:
        add(r->res.resBitMask.ulPropTag);
        break;
    case RES_SIZE:
        add(r->res.resSize.ulPropTag);
        break;
    case RES_EXIST:
        add(r->res.resExist.ulPropTag);
        break;
    // RES_SUBRESTRICTION adds no tags. When nothing else does either, MatchRow evaluates without
    // reading the row and gets MAPI_E_TOO_COMPLEX.
    default:
        break;
    }
}

HRESULT ValidateRestriction(const SRestriction* lpRes)
{
    return Validate(lpRes, 0);
}

SCODE ScDupRestriction(const SRestriction* lpRes, LPVOID lpParent, LPSRestriction* lppRes)
{
    if (!lpRes || !lppRes)
        return MAPI_E_INVALID_PARAMETER;
    *lppRes = nullptr;
    void* p = nullptr;
    SCODE sc = lpParent ? MAPIAllocateMore(sizeof(SRestriction), lpParent, &p)
                        : MAPIAllocateBuffer(sizeof(SRestriction), &p);
    if (sc != S_OK)
        return sc;
    // MAPIAllocateMore links blocks to one made by MAPIAllocateBuffer, so nested copies go to the
    // caller's block when there is one, and otherwise to the new one.
    LPVOID root = lpParent ? lpParent : p;
    sc = DupInto(lpRes, static_cast<LPSRestriction>(p), root);
    if (sc != S_OK) {
        // Only a block made here is freed, and its linked blocks go with it. Under a caller's
        // parent the partial copy stays linked until the caller frees that parent, and *lppRes
        // remains null.
        if (!lpParent)
            MAPIFreeBuffer(p);
        return sc;
    }
    *lppRes = static_cast<LPSRestriction>(p);
    return S_OK;
}

} // namespace tlv::mapi
