// Tests of the debug output functions and the status, property-type and property-tag decoders with
// their name tables: the telling rows, lookups by value, names for unknown values, and the line
// ends the debug output writes.
#include "diagnostics/DEBUG.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Collects each text the debug output receives, one element per OutputDebugString call.
class DebugChunks {
public:
    DebugChunks()
    {
        // The sink captures this object's address, so the object must stay in place while the sink
        // is installed. The text is copied into the list because a string_view does not own what
        // it points to.
        m_previous = tlv::win::SetDebugSink([this](std::string_view text) { m_chunks.emplace_back(text); });
    }
    // Puts back the sink found at construction. Nested captures must therefore end in reverse
    // order, which block scope ensures. It runs before m_chunks is destroyed, so no text can
    // arrive at a dead list.
    ~DebugChunks() { tlv::win::SetDebugSink(m_previous); }
    // A copy would restore the same sink a second time, while the installed one would still write
    // to the first object.
    DebugChunks(const DebugChunks&) = delete;
    DebugChunks& operator=(const DebugChunks&) = delete;

    const std::vector<std::string>& Chunks() const { return m_chunks; }

private:
    std::vector<std::string> m_chunks;
    tlv::win::DebugSink m_previous;
};

// Returns a pointer into the table itself, or null when no row has exactly this name.
const PT* FindRowByName(const char* pszName)
{
    for (const PT& row : rgpt) {
        if (std::strcmp(row.psz, pszName) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

TEST(NameTables, PropertyTableHasTagRowsThenTypeRows)
{
    // The sizes are pinned at compile time: 312 tag rows and 30 type rows make 342. Adding a row
    // means changing these numbers and perhaps the row indexes in the next test.
    static_assert(std::size(rgpt) == 342);
    const std::size_t cTags = 312;
    for (std::size_t i = 0; i < std::size(rgpt); ++i) {
        const std::string_view name = rgpt[i].psz;
        if (i < cTags) {
            EXPECT_TRUE(name.starts_with("PR_")) << "row " << i << " " << name;
            // A property tag holds the identifier in its high 16 bits and the type in its low 16,
            // so 0x0FFF0102 has identifier 0x0FFF. A type row has just the low half, such as
            // 0x001E, and its identifier is 0.
            EXPECT_NE(PROP_ID(rgpt[i].ulPropTag), 0u) << name;
        } else {
            EXPECT_TRUE(name.starts_with("PT_")) << "row " << i << " " << name;
            EXPECT_EQ(PROP_ID(rgpt[i].ulPropTag), 0u) << name << " is a type code, not a tag";
        }
    }
    // Only names have to be unique in this table. Values do not: PT_STRING8 and PT_TSTRING are
    // both 0x1E.
    std::set<std::string_view> names;
    for (const PT& row : rgpt)
        EXPECT_TRUE(names.insert(row.psz).second) << row.psz << " appears twice";
}

TEST(NameTables, PropertyTableTellingRows)
{
    struct Case {
        std::size_t iRow;
        const char* pszName;
        ULONG ulPropTag;
    };
    // Covers both ends of the table and the border between its parts: 311 is the last tag, 312 the
    // first type and 341 the last row. Row 324 before row 329 also matters, since it settles which
    // name 0x1E decodes to.
    const Case cases[] = {
        { 0, "PR_ACKNOWLEDGEMENT_MODE", 0x00010003 },
        { 1, "PR_ALTERNATE_RECIPIENT_ALLOWED", 0x0002000B },
        { 58, "PR_NORMALIZED_SUBJECT", 0x0E1D001E },
        { 93, "PR_BODY", 0x1000001E },
        { 157, "PR_ENTRYID", 0x0FFF0102 },
        { 180, "PR_DEFAULT_STORE", 0x3400000B },
        { 199, "PR_IPM_SUBTREE_ENTRYID", 0x35E00102 },
        { 228, "PR_ATTACH_DATA_OBJ", 0x3701000D },
        { 229, "PR_ATTACH_DATA_BIN", 0x37010102 },
        { 311, "PR_INITIAL_DETAILS_PANE", 0x3F080003 },
        { 312, "PT_UNSPECIFIED", 0x0 },
        { 324, "PT_STRING8", 0x1E },
        { 329, "PT_TSTRING", 0x1E },
        { 338, "PT_MV_BINARY", 0x1102 },
        { 341, "PT_MV_I8", 0x1014 },
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.iRow, std::size(rgpt));
        EXPECT_STREQ(rgpt[c.iRow].psz, c.pszName) << "row " << c.iRow;
        EXPECT_EQ(rgpt[c.iRow].ulPropTag, c.ulPropTag) << c.pszName;
    }
    // Tags the program's own modules rely on, wherever they sit.
    const Case named[] = {
        { 0, "PR_SUBJECT", 0x0037001E },
        { 0, "PR_DISPLAY_NAME", 0x3001001E },
        { 0, "PR_SENTMAIL_ENTRYID", 0x0E0A0102 },
        { 0, "PR_CONTENTS_SORT_ORDER", 0x360D1003 },
        { 0, "PR_AB_SEARCH_PATH", 0x3D051102 },
        { 0, "PR_CURRENT_VERSION", 0x0E000014 },
    };
    // Looks rows up by name; the iRow value of 0 in these cases is not read.
    for (const Case& c : named) {
        const PT* pRow = FindRowByName(c.pszName);
        // Has to end the test on a missing name, because the next line reads through the pointer.
        ASSERT_NE(pRow, nullptr) << c.pszName;
        EXPECT_EQ(pRow->ulPropTag, c.ulPropTag) << c.pszName;
    }
}

TEST(NameTables, StatusTableOrderAndValues)
{
    static_assert(std::size(rgsc) == 67);
    struct Case {
        std::size_t iRow;
        const char* pszName;
        ULONG ulValue;
    };
    const Case cases[] = {
        { 0, "S_OK", 0x00000000 },
        { 1, "S_FALSE", 0x00000001 },
        { 2, "E_UNEXPECTED", 0x8000FFFF },
        { 3, "E_NOTIMPL", 0x80000001 },
        { 10, "E_FAIL", 0x80000008 },
        { 11, "E_ACCESSDENIED", 0x80000009 },
        { 12, "MAPI_E_NO_SUPPORT", 0x80040102 },
        { 27, "MAPI_E_USER_CANCEL", 0x80040113 },
        { 43, "MAPI_W_ERRORS_RETURNED", 0x00040380 },
        { 54, "MAPI_W_CANCEL_MESSAGE", 0x00040580 },
        { 66, "MAPI_E_AMBIGUOUS_RECIP", 0x80040700 },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(rgsc[c.iRow].psz, c.pszName) << "row " << c.iRow;
        // SCODE is signed, so failure codes are negative. The cast lets them compare with the
        // unsigned constants.
        EXPECT_EQ(static_cast<ULONG>(rgsc[c.iRow].sc), c.ulValue) << c.pszName;
    }
    // Values must be unique here as well as names, unlike in the property table. Otherwise two
    // rows would share a code, and the decoder could return only one of their names for it.
    std::set<SCODE> values;
    std::set<std::string_view> names;
    for (const SC& row : rgsc) {
        EXPECT_TRUE(values.insert(row.sc).second) << row.psz << " shares its value";
        EXPECT_TRUE(names.insert(row.psz).second) << row.psz << " appears twice";
    }
}

TEST(DecodeScode, NamesKnownCodesAndSpellsOutUnknownOnes)
{
    struct Case {
        const char* pszWhat;
        ULONG ulScode;
        const char* pszExpected;
    };
    // E_FAIL has the older value 0x80000008 in this table, so 0x80004005 counts as unknown.
    // Unknown codes come out as eight uppercase hexadecimal digits, padded with zeros and without
    // a 0x prefix: 2 gives "00000002".
    const Case cases[] = {
        { "success", 0x00000000, "S_OK" },
        { "cancelled logon", 0x80040113, "MAPI_E_USER_CANCEL" },
        { "busy", 0x8004010B, "MAPI_E_BUSY" },
        { "warning", 0x00040380, "MAPI_W_ERRORS_RETURNED" },
        { "old generic failure", 0x80000008, "E_FAIL" },
        { "later OLE generic failure is not named", 0x80004005, "80004005" },
        { "Win32 access denied", 0x80070005, "80070005" },
        { "small unknown warning", 0x00000002, "00000002" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SzDecodeScodeFn(static_cast<SCODE>(c.ulScode)), c.pszExpected) << c.pszWhat;

    // Round trip over the whole table: each code must lead back to the name in its own row.
    for (const SC& row : rgsc)
        EXPECT_STREQ(SzDecodeScodeFn(row.sc), row.psz);
}

TEST(DecodePropType, NamesSingleValuedTypesOnly)
{
    struct Case {
        ULONG ulPropType;
        const char* pszExpected;
    };
    // Multi-valued types are spelled out as numbers although the table has rows for them: 0x1102
    // gives "0x1102" here, not PT_MV_BINARY. Unknown types get 0x and four digits.
    const Case cases[] = {
        { 0x0000, "PT_UNSPECIFIED" },
        { 0x0003, "PT_LONG" },
        { 0x000A, "PT_ERROR" },
        { 0x0014, "PT_I8" },
        { 0x001E, "PT_STRING8" },
        { 0x001F, "PT_UNICODE" },
        { 0x0048, "PT_CLSID" },
        { 0x0102, "PT_BINARY" },
        { 0x0008, "0x0008" },
        { 0x101E, "0x101E" },
        { 0x1102, "0x1102" },
        { 0xFFFF, "0xFFFF" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SzDecodeUlPropTypeFn(c.ulPropType), c.pszExpected) << std::hex << c.ulPropType;
    // Written in full, this value would need ten characters. Seven is what an eight-byte buffer
    // holds beside the ending null.
    EXPECT_EQ(std::strlen(SzDecodeUlPropTypeFn(0x12345678)), 7u) << "a wide value is cut to its buffer";
}

TEST(DecodePropTag, MatchesWholeTagsAndComposesTheRest)
{
    struct Case {
        ULONG ulPropTag;
        const char* pszExpected;
    };
    // The whole tag has to match a row: 0x0FFF0102 is PR_ENTRYID, but 0x0FFF0003, with the same
    // identifier and another type, is composed from its halves. The type half goes by the type
    // decoder's rules, so 0x8001101E shows 0x101E as a number. A bare type such as 0x1102 does get
    // its PT_MV name, because it matches a row of the table.
    const Case cases[] = {
        { 0x0FFF0102, "PR_ENTRYID" },
        { 0x3701000D, "PR_ATTACH_DATA_OBJ" },
        { 0x37010102, "PR_ATTACH_DATA_BIN" },
        { 0x0000001E, "PT_STRING8" },
        { 0x00001102, "PT_MV_BINARY" },
        { 0x80010003, "PROP_TAG(PT_LONG, 0x8001)" },
        { 0x8001101E, "PROP_TAG(0x101E, 0x8001)" },
        { 0x0FFF0003, "PROP_TAG(PT_LONG, 0x0FFF)" },
        { 0x00370102, "PROP_TAG(PT_BINARY, 0x0037)" },
        { 0xFFFF0008, "PROP_TAG(0x0008, 0xFFFF)" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SzDecodeUlPropTagFn(c.ulPropTag), c.pszExpected) << std::hex << c.ulPropTag;

    for (const PT& row : rgpt) {
        // PT_TSTRING has the same value as PT_STRING8, which sits earlier in the table and is the
        // name returned. It is the one row that does not decode to its own name.
        const char* pszExpected = std::strcmp(row.psz, "PT_TSTRING") == 0 ? "PT_STRING8" : row.psz;
        EXPECT_STREQ(SzDecodeUlPropTagFn(row.ulPropTag), pszExpected);
    }
}

TEST(Decoders, UnknownTextStaysUntilTheNextUnknownValue)
{
    // Three unknown values, one for each decoder, whose texts must all stay readable side by side.
    // The type is decoded after the tag, so a shared buffer would show as a changed pszTag.
    const char* pszScode = SzDecodeScodeFn(static_cast<SCODE>(0x80070005));
    const char* pszTag = SzDecodeUlPropTagFn(0x80010003);
    const char* pszType = SzDecodeUlPropTypeFn(0x1003);
    // Known values are answered without touching the buffers, so the three texts obtained above
    // must still be intact afterwards.
    EXPECT_STREQ(SzDecodeScodeFn(MAPI_E_BUSY), "MAPI_E_BUSY");
    EXPECT_STREQ(SzDecodeUlPropTagFn(PR_SUBJECT), "PR_SUBJECT");
    EXPECT_STREQ(SzDecodeUlPropTypeFn(PT_LONG), "PT_LONG");
    EXPECT_STREQ(pszScode, "80070005");
    EXPECT_STREQ(pszTag, "PROP_TAG(PT_LONG, 0x8001)") << "decoding the tag's type must not clobber it";
    EXPECT_STREQ(pszType, "0x1003");

    // The old pointer now reads the new text. A caller that needs an unknown code's text beyond
    // the next such call must copy it.
    SzDecodeScodeFn(static_cast<SCODE>(0x80070057));
    EXPECT_STREQ(pszScode, "80070057") << "the next unknown code reuses the buffer";
}

TEST(DebugOutput, WritesLineByLineWithCarriageReturns)
{
    struct Case {
        const char* pszWhat;
        const char* pszText;
        std::vector<std::string> expected;
    };
    // Each line goes out as its own chunk. A carriage return is put before a line feed only when
    // the line has text and does not have one already. So "x\n\ny" gives "x\r\n", then a bare "\n"
    // for the empty line, then "y" without a line end. Null and empty text send nothing at all.
    const Case cases[] = {
        { "null", nullptr, {} },
        { "empty", "", {} },
        { "no line end", "abc", { "abc" } },
        { "two lines", "a\nb", { "a\r\n", "b" } },
        { "ends in a line feed", "a\nb\n", { "a\r\n", "b\r\n" } },
        { "carriage return already there", "a\r\nb", { "a\r\n", "b" } },
        { "line feed alone", "\n", { "\n" } },
        { "empty line between", "x\n\ny", { "x\r\n", "\n", "y" } },
        { "carriage return alone on its line", "\r\n", { "\r\n" } },
    };
    for (const Case& c : cases) {
        // Made anew for each case, since chunks pile up for as long as one capture lives.
        DebugChunks capture;
        DebugOutputFn(c.pszText);
        EXPECT_EQ(capture.Chunks(), c.expected) << c.pszWhat;
    }
}

TEST(DebugOutput, LeavesTheCallersTextAlone)
{
    // A writable array, so that a change made in place could happen and be seen; the text has line
    // feeds at which a splitter might be tempted to write.
    char szText[] = "one\ntwo\n\nthree";
    const std::string strBefore = szText;
    DebugChunks capture;
    DebugOutputFn(szText);
    // Built from the full length without the ending null. A null written over a line feed would
    // shorten a plain C string conversion, whereas here it stays in the comparison.
    EXPECT_EQ(std::string(szText, sizeof szText - 1), strBefore);
}

TEST(DebugTrace, FormatsAndAddsALineFeedAfterATilde)
{
    {
        DebugChunks capture;
        // The leading tilde is not printed; it asks for a line feed at the end. The debug output
        // then adds the carriage return, so "~x=%d" with 5 arrives as "x=5\r\n".
        EXPECT_EQ(DebugTraceFn("~x=%d", 5), 0);
        EXPECT_EQ(capture.Chunks(), std::vector<std::string>({ "x=5\r\n" }));
    }
    {
        DebugChunks capture;
        // Without a tilde no line end is added, and the last line stays open.
        EXPECT_EQ(DebugTraceFn("a\nb"), 0);
        EXPECT_EQ(capture.Chunks(), std::vector<std::string>({ "a\r\n", "b" }));
    }
    {
        DebugChunks capture;
        // The form in which failed calls are traced: the function, the status in eight digits,
        // then its name.
        DebugTraceFn("%s returns 0x%08lX %s\n", "SetColumns", MAPI_E_BUSY, SzDecodeScodeFn(MAPI_E_BUSY));
        EXPECT_EQ(
            capture.Chunks(), std::vector<std::string>({ "SetColumns returns 0x8004010B MAPI_E_BUSY\r\n" }));
    }
    {
        DebugChunks capture;
        // In standard printf, F is a floating-point conversion of its own, so "%Fs" must be turned
        // into "%s" before formatting for the string to be read as a string.
        DebugTraceFn("scode = %Fs|%x", "E_FAIL", 0x1F);
        EXPECT_EQ(capture.Chunks(), std::vector<std::string>({ "scode = E_FAIL|1f" }))
            << "far-pointer prefix";
    }
}

TEST(DebugTrace, CutsLongTextToItsBuffer)
{
    // Longer than the 511 characters that get through, which with the ending null make 512 bytes.
    const std::string strLong(600, 'a');
    {
        DebugChunks capture;
        DebugTraceFn("%s", strLong.c_str());
        EXPECT_EQ(capture.Chunks(), std::vector<std::string>({ std::string(511, 'a') }));
    }
    {
        DebugChunks capture;
        // The tilde takes no room from the text: 511 characters still come through, and the line
        // feed is added after the cut, so even a shortened line is properly ended.
        DebugTraceFn("~%s", strLong.c_str());
        EXPECT_EQ(capture.Chunks(), std::vector<std::string>({ std::string(511, 'a') + "\r\n" }))
            << "the added line feed still fits";
    }
}
