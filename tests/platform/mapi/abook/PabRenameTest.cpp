// Renaming the personal address book's containers with SetProps alone: the name is written
// through at once (it survives reopening the book without SaveChanges), and a refused name is the
// call's result when no problem array is asked for, or the array's one problem when it is.
#include "AbTestSupport.h"

namespace tlv::mapi::abook::test {
namespace {

using PabRename = AddrBookFixture;

TEST_F(PabRename, SetPropsWritesTheNameThroughOrSaysWhyNot)
{
    struct Case {
        const char* name;
        const char* pszNew;
        bool fAskProblems;
        HRESULT hrExpected;
        SCODE scProblem; // S_OK: no problem array
        const char* pszKept;
    } cases[] = {
        { "a new name", "Contacts", false, S_OK, S_OK, "Contacts" },
        { "a new name, problems asked for", "People", true, S_OK, S_OK, "People" },
        { "a blank name", "   ", false, MAPI_E_BAD_VALUE, S_OK, "People" },
        { "a blank name, problems asked for", "", true, S_OK, MAPI_E_BAD_VALUE, "People" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IABContainer* lpPab = openPabRoot();
        ASSERT_TRUE(lpPab);
        SPropValue name {};
        name.ulPropTag = PR_DISPLAY_NAME;
        name.Value.lpszA = const_cast<LPSTR>(c.pszNew);
        LPSPropProblemArray lpProblems = nullptr;
        EXPECT_EQ(lpPab->SetProps(1, &name, c.fAskProblems ? &lpProblems : nullptr), c.hrExpected);
        if (c.scProblem == S_OK) {
            EXPECT_EQ(lpProblems, nullptr);
        } else {
            ASSERT_NE(lpProblems, nullptr);
            ASSERT_EQ(lpProblems->cProblem, 1u);
            EXPECT_EQ(lpProblems->aProblem[0].scode, c.scProblem);
        }
        MAPIFreeBuffer(lpProblems);
        lpPab->Release(); // no SaveChanges
        reopen();
        lpPab = openPabRoot(0);
        ASSERT_TRUE(lpPab);
        EXPECT_EQ(Props(lpPab, { PR_DISPLAY_NAME }), std::vector<std::string> { c.pszKept });
        lpPab->Release();
    }
}

} // namespace
} // namespace tlv::mapi::abook::test
