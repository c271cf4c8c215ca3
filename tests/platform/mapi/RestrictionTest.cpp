// Tests of restriction evaluation on one row: each kind and its edge cases (absent properties,
// case, relational operators, malformed restrictions), and of value ordering.
#include "MapiTestSupport.h"

using namespace mapitest;

namespace {

// Keeps the pattern pointer rather than a copy, so the pattern must outlive the restriction.
SRestriction Content(ULONG level, ULONG tag, SPropValue* pattern)
{
    SRestriction r {};
    r.rt = RES_CONTENT;
    r.res.resContent = { level, tag, pattern };
    return r;
}

SRestriction Property(ULONG relop, ULONG tag, SPropValue* value)
{
    SRestriction r {};
    r.rt = RES_PROPERTY;
    r.res.resProperty = { relop, tag, value };
    return r;
}

TEST(RestrictionTest, EachKindOnOneRow)
{
    // The zero in the middle shows up code that treats binary values as C strings: it would stop
    // after the first byte.
    BYTE id[] = { 1, 0, 2 };
    // PR_BODY is in the row, but as an error value, the way a table reports a missing property;
    // the cases expect it to count as absent.
    SPropValue row[] = { Str(PR_SUBJECT, "Quarterly Report"), Long(PR_IMPORTANCE, 2), Long(PR_PRIORITY, 2),
        Long(PR_MESSAGE_FLAGS, 0x9), Bin(PR_ENTRYID, id, 3),
        { CHANGE_PROP_TYPE(PR_BODY, PT_ERROR), 0, { .err = MAPI_E_NOT_FOUND } } };
    SPropValue quart = Str(PR_SUBJECT, "quart"), report = Str(PR_SUBJECT, "Report"),
               whole = Str(PR_SUBJECT, "Quarterly Report"), lower = Str(PR_SUBJECT, "quarterly report");
    SPropValue two = Long(PR_IMPORTANCE, 2), three = Long(PR_IMPORTANCE, 3), idv = Bin(PR_ENTRYID, id, 3);
    SPropValue idPrefix = Bin(PR_ENTRYID, id, 2), body = Str(PR_BODY, "x");
    SRestriction bitEqz {}, bitNez {}, existBody {}, existSubject {}, sizeEq {}, cmpEq {}, sub {};
    bitEqz.rt = bitNez.rt = RES_BITMASK;
    // Both bits of 0x6 are clear in the row's 0x9 (0x9 & 0x6 = 0), so BMR_EQZ matches; 0x9 & 0x8 =
    // 0x8, so BMR_NEZ matches below.
    bitEqz.res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, 0x6 };
    bitNez.res.resBitMask = { BMR_NEZ, PR_MESSAGE_FLAGS, 0x8 };
    existBody.rt = existSubject.rt = RES_EXIST;
    existBody.res.resExist = { 0, PR_BODY, 0 };
    existSubject.res.resExist = { 0, PR_SUBJECT, 0 };
    sizeEq.rt = RES_SIZE;
    // "Quarterly Report" has 16 characters, and the terminating NUL makes 17.
    sizeEq.res.resSize = { RELOP_EQ, PR_SUBJECT, 17 };
    cmpEq.rt = RES_COMPAREPROPS;
    cmpEq.res.resCompareProps = { RELOP_EQ, PR_IMPORTANCE, PR_PRIORITY };
    sub.rt = RES_SUBRESTRICTION;
    // The inner restriction would hold on this row, so the refusal comes from the kind alone: a
    // row does not contain the recipients to look into.
    sub.res.resSub = { PR_MESSAGE_RECIPIENTS, &existSubject };

    struct Case {
        const char* name;
        SRestriction res;
        HRESULT hr;
        bool match;
    } cases[] = {
        { "substring ignoring case", Content(FL_SUBSTRING | FL_IGNORECASE, PR_SUBJECT, &quart), S_OK, true },
        { "substring minding case", Content(FL_SUBSTRING, PR_SUBJECT, &quart), S_OK, false },
        { "prefix", Content(FL_PREFIX | FL_IGNORECASE, PR_SUBJECT, &quart), S_OK, true },
        { "prefix that is a suffix", Content(FL_PREFIX, PR_SUBJECT, &report), S_OK, false },
        { "full string", Content(FL_FULLSTRING, PR_SUBJECT, &whole), S_OK, true },
        { "full string ignoring case", Content(FL_FULLSTRING | FL_IGNORECASE, PR_SUBJECT, &lower), S_OK,
            true },
        { "binary prefix", Content(FL_PREFIX, PR_ENTRYID, &idPrefix), S_OK, true },
        { "content of an absent property", Content(FL_SUBSTRING, PR_BODY, &body), S_OK, false },
        { "equal long", Property(RELOP_EQ, PR_IMPORTANCE, &two), S_OK, true },
        { "less than", Property(RELOP_LT, PR_IMPORTANCE, &three), S_OK, true },
        { "greater or equal", Property(RELOP_GE, PR_IMPORTANCE, &three), S_OK, false },
        { "not equal", Property(RELOP_NE, PR_IMPORTANCE, &three), S_OK, true },
        { "equal binary with a NUL byte", Property(RELOP_EQ, PR_ENTRYID, &idv), S_OK, true },
        { "string equality is exact", Property(RELOP_EQ, PR_SUBJECT, &lower), S_OK, false },
        { "property of an absent value", Property(RELOP_NE, PR_BODY, &body), S_OK, false },
        { "regular expressions are not supported", Property(RELOP_RE, PR_SUBJECT, &quart), MAPI_E_TOO_COMPLEX,
            false },
        { "bitmask all clear", bitEqz, S_OK, true },
        { "bitmask some set", bitNez, S_OK, true },
        { "exist counts an error value as absent", existBody, S_OK, false },
        { "exist", existSubject, S_OK, true },
        { "size counts the terminator", sizeEq, S_OK, true },
        { "compare two properties", cmpEq, S_OK, true },
        { "subobjects need the source", sub, MAPI_E_TOO_COMPLEX, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a call that does not write match fails
        // the check, also in the cases that expect an error.
        bool match = !c.match;
        EXPECT_EQ(tlv::mapi::EvaluateRestriction(&c.res, 6, row, &match), c.hr);
        EXPECT_EQ(match, c.match);
    }
}

TEST(RestrictionTest, MalformedRestrictionsAreRefused)
{
    // Elements 0 to 68 become RES_NOT nodes, each pointing at the next, and element 69 is the
    // RES_EXIST leaf. Every RES_NOT has a child, so what is tested is the refusal of a chain this
    // deep.
    SRestriction nested[70] {};
    for (int i = 0; i < 69; ++i) {
        nested[i].rt = RES_NOT;
        nested[i].res.resNot = { 0, &nested[i + 1] };
    }
    nested[69].rt = RES_EXIST;
    SRestriction noValue = Property(RELOP_EQ, PR_SUBJECT, nullptr);
    SRestriction badKind {};
    badKind.rt = 99;
    SRestriction emptyAnd {};
    emptyAnd.rt = RES_AND;
    // Says three children but has no array, so visiting them would go through a null pointer.
    emptyAnd.res.resAnd = { 3, nullptr };
    SRestriction badRelop {};
    SPropValue v = Long(PR_IMPORTANCE, 1);
    badRelop = Property(17, PR_IMPORTANCE, &v);
    // The row is empty and null, so the refusal must come from the form of the restriction. match
    // starts as true to show that a failure resets it.
    for (SRestriction* r : { &nested[0], &noValue, &badKind, &emptyAnd, &badRelop }) {
        bool match = true;
        EXPECT_EQ(tlv::mapi::EvaluateRestriction(r, 0, nullptr, &match), MAPI_E_INVALID_PARAMETER);
        EXPECT_FALSE(match);
    }
    EXPECT_EQ(tlv::mapi::ValidateRestriction(nullptr), MAPI_E_INVALID_PARAMETER);
}

TEST(RestrictionTest, CopiesAreDeep)
{
    char text[] = "needle";
    SPropValue pattern = Str(PR_SUBJECT, text);
    SRestriction parts[2] = { Content(FL_SUBSTRING, PR_SUBJECT, &pattern), {} };
    parts[1].rt = RES_EXIST;
    parts[1].res.resExist = { 0, PR_BODY, 0 };
    SRestriction orRes {};
    orRes.rt = RES_OR;
    orRes.res.resOr = { 2, parts };
    LPSRestriction copy = nullptr;
    ASSERT_EQ(tlv::mapi::ScDupRestriction(&orRes, nullptr, &copy), S_OK);
    // Altering the source after the copy exposes shared memory: a copy still using these
    // characters would search for "Xeedle" and not match.
    text[0] = 'X';
    parts[1].res.resExist.ulPropTag = PR_COMMENT;
    // The row has no PR_BODY, so the second part of the OR cannot match and the result hangs on
    // the copied pattern.
    SPropValue row = Str(PR_SUBJECT, "a needle here");
    bool match = false;
    ASSERT_EQ(tlv::mapi::EvaluateRestriction(copy, 1, &row, &match), S_OK);
    EXPECT_TRUE(match);
    EXPECT_EQ(copy->res.resOr.lpRes[1].res.resExist.ulPropTag, PR_BODY);
    MAPIFreeBuffer(copy);
}

TEST(CompareTest, ValuesOrderAsTablesSortThem)
{
    struct Case {
        const char* name;
        SPropValue a, b;
        int sign;
    } cases[] = {
        { "strings ignore case first", Str(PR_SUBJECT, "apple"), Str(PR_SUBJECT, "Banana"), -1 },
        { "then upper case first", Str(PR_SUBJECT, "Apple"), Str(PR_SUBJECT, "apple"), -1 },
        { "a prefix first", Str(PR_SUBJECT, "app"), Str(PR_SUBJECT, "Apple"), -1 },
        { "identical strings", Str(PR_SUBJECT, "same"), Str(PR_SUBJECT, "same"), 0 },
        { "negative longs", Long(PR_PRIORITY, -1), Long(PR_PRIORITY, 1), -1 },
        { "false before true", Bool(PR_HASATTACH, false), Bool(PR_HASATTACH, true), -1 },
        { "binary bytes then length", Bin(PR_ENTRYID, "ab", 2), Bin(PR_ENTRYID, "abc", 3), -1 },
        { "binary bytes first", Bin(PR_ENTRYID, "b", 1), Bin(PR_ENTRYID, "abc", 3), 1 },
    };
    // "Apple" and "apple" are equal without case, so the exact bytes decide (0x41 before 0x61).
    // "app" comes before "Apple" because length decides before case is looked at, although 'A' is
    // the lower byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int r = tlv::mapi::CompareProps(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign has a meaning: 5 gives 1 - 0 = 1,
        // and -5 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        // Swapping the operands must flip the sign, or a sort using this order would be
        // inconsistent.
        r = tlv::mapi::CompareProps(c.b, c.a);
        EXPECT_EQ((r > 0) - (r < 0), -c.sign);
    }
}

} // namespace
