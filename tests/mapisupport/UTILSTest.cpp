// Tests of the shared utilities: blank trimming in place, and freeing row sets built as
// IMAPITable::QueryRows builds them (the sanitizer build checks that every block is freed once).
#include "mapisupport/UTILS.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A row set of cRows rows, each with a display name and a row number in a block of its own whose
// string is a block linked to it: the shape tables return.
LPSRowSet MakeRowSet(ULONG cRows)
{
    LPVOID pv = nullptr;
    EXPECT_EQ(MAPIAllocateBuffer(ULONG(CbNewSRowSet(cRows)), &pv), S_OK);
    auto* prs = static_cast<LPSRowSet>(pv);
    prs->cRows = cRows;
    for (ULONG iRow = 0; iRow < cRows; ++iRow) {
        LPVOID pvProps = nullptr;
        EXPECT_EQ(MAPIAllocateBuffer(2 * sizeof(SPropValue), &pvProps), S_OK);
        auto* pProps = static_cast<LPSPropValue>(pvProps);
        const std::string strName = "Row " + std::to_string(iRow);
        LPVOID pvName = nullptr;
        EXPECT_EQ(MAPIAllocateMore(ULONG(strName.size() + 1), pvProps, &pvName), S_OK);
        std::memcpy(pvName, strName.c_str(), strName.size() + 1);
        pProps[0].ulPropTag = PR_DISPLAY_NAME;
        pProps[0].Value.lpszA = static_cast<LPSTR>(pvName);
        pProps[1].ulPropTag = PR_ROWID;
        pProps[1].Value.l = LONG(iRow);
        prs->aRow[iRow].ulAdrEntryPad = 0;
        prs->aRow[iRow].cValues = 2;
        prs->aRow[iRow].lpProps = pProps;
    }
    return prs;
}

} // namespace

TEST(TrimString, RemovesSpacesAtBothEndsOnly)
{
    struct Case {
        const char* pszWhat;
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        { "empty", "", "" },
        { "blanks only", "    ", "" },
        { "one blank", " ", "" },
        { "inner blanks stay", "  a b  ", "a b" },
        { "leading only", "  lead", "lead" },
        { "trailing only", "trail  ", "trail" },
        { "nothing to trim", "x", "x" },
        { "a leading tab stays", "\tx ", "\tx" },
        { "a trailing tab stays", " x\t", "x\t" },
        { "tab between blanks", " \t ", "\t" },
        { "multibyte text", "  Ünïcödé  ", "Ünïcödé" },
    };
    for (const Case& c : cases) {
        CString str(c.pszIn);
        TrimString(str);
        EXPECT_STREQ(str, c.pszOut) << c.pszWhat;
        EXPECT_EQ(str.GetLength(), int(std::strlen(c.pszOut)))
            << c.pszWhat << ": the length follows the text";
    }
}

TEST(TrimString, StringStaysUsableAfterwards)
{
    CString str("   Mary Smith   ");
    TrimString(str);
    str += "; John";
    EXPECT_STREQ(str, "Mary Smith; John");
}

TEST(FreeRowSet, FreesEveryRowAndTheSet)
{
    for (ULONG cRows : { 0u, 1u, 5u }) {
        LPSRowSet prs = MakeRowSet(cRows);
        ASSERT_NE(prs, nullptr);
        FreeRowSet(prs); // a leak or a double free fails the sanitizer build
    }
}

TEST(FreeRowSet, FreesRowSetsTheSubsystemCopies)
{
    LPSRowSet prsOriginal = MakeRowSet(3);
    LPSRowSet prsCopy = nullptr;
    ASSERT_EQ(ScDupRowSet(prsOriginal, &prsCopy), S_OK);
    ASSERT_NE(prsCopy, nullptr);
    EXPECT_STREQ(prsCopy->aRow[2].lpProps[0].Value.lpszA, "Row 2");
    FreeRowSet(prsOriginal);
    EXPECT_STREQ(prsCopy->aRow[2].lpProps[0].Value.lpszA, "Row 2") << "the copy's rows are its own";
    FreeRowSet(prsCopy);
}
