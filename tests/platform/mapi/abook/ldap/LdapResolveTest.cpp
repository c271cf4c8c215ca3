// Name resolution against the directory server: exact, prefix, ambiguous and unknown names, names
// full of filter metacharacters that must match literally, a person also in the personal address
// book, and groups resolved as distribution lists whose members come from the directory.
#include "LdapTestSupport.h"

namespace tlv::mapi::abook::test {
namespace {

// One name resolved alone: the call's status and, when resolved, "display name|type|address|object type".
struct SOutcome {
    HRESULT hr;
    std::string strResolved;
};

// Wraps the name in a list of one recipient, resolves it, and copies the result into strings
// before the list is freed, so the outcome holds no pointer into MAPI memory.
SOutcome ResolveOne(LPADRBOOK lpAdrBook, const std::string& name)
{
    LPVOID pv = nullptr;
    EXPECT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), &pv), S_OK);
    auto* list = static_cast<LPADRLIST>(pv);
    list->cEntries = 1;
    SPropValue v[2] {};
    v[0].ulPropTag = PR_RECIPIENT_TYPE;
    v[0].Value.l = MAPI_TO;
    v[1].ulPropTag = PR_DISPLAY_NAME;
    v[1].Value.lpszA = const_cast<LPSTR>(name.c_str());
    list->aEntries[0].ulReserved1 = 0;
    list->aEntries[0].cValues = 2;
    // The properties get an allocation of their own because ResolveName may replace them and
    // FreePadrlist frees them apart from the list.
    EXPECT_EQ(ScDupPropset(2, v, nullptr, &list->aEntries[0].rgPropVals), S_OK);
    SOutcome out { lpAdrBook->ResolveName(0, 0, nullptr, list), {} };
    // Read only after ResolveName has run, so the properties seen through this reference are the
    // resolved ones.
    const ADRENTRY& e = list->aEntries[0];
    // Compares the whole tag, property type included, so a property returned as an error counts as
    // missing and gives "-". That is why a group, which has no address here, reads "Research
    // Team|-|-|8", where 8 is MAPI_DISTLIST.
    auto text = [&](ULONG tag) {
        for (ULONG i = 0; i < e.cValues; ++i)
            if (e.rgPropVals[i].ulPropTag == tag)
                return ValueText(e.rgPropVals[i]);
        return std::string("-");
    };
    if (out.hr == S_OK)
        out.strResolved = text(PR_DISPLAY_NAME) + "|" + text(PR_ADDRTYPE) + "|" + text(PR_EMAIL_ADDRESS) + "|"
            + text(PR_OBJECT_TYPE);
    FreePadrlist(list);
    return out;
}

using LdapResolve = LdapFixture;

TEST_F(LdapResolve, NamesResolveByTheirFitOnTheServer)
{
    // "Zed" fits Zed Quinn and Zed Quirk, and "Z" fits Zelda Quist as well, so both are ambiguous.
    // The whole name "Zed Quinn" fits one entry exactly and wins. In a filter, "\5a" is the escape
    // for the letter Z, so sent unescaped the last row would search for "Z" and find people. Each
    // special character has to reach the server as a plain value.
    struct SCase {
        const char* what;
        std::string name;
        HRESULT hr;
        const char* resolved;
    } cases[] = {
        { "whole cn", "Zelda Quist", S_OK, "Zelda Quist|SMTP|zelda.quist@telvane.test|6" },
        { "cn prefix, any case", "zELDA q", S_OK, "Zelda Quist|SMTP|zelda.quist@telvane.test|6" },
        { "surname prefix", "quis", S_OK, "Zelda Quist|SMTP|zelda.quist@telvane.test|6" },
        { "uid", "zquinn", S_OK, "Zed Quinn|SMTP|zed.quinn@telvane.test|6" },
        { "whole address", "ZED.QUIRK@telvane.test", S_OK, "Zed Quirk|SMTP|zed.quirk@telvane.test|6" },
        { "given name shared by two", "Zed", MAPI_E_AMBIGUOUS_RECIP, "" },
        { "prefix shared by three", "Z", MAPI_E_AMBIGUOUS_RECIP, "" },
        { "exact beats prefix", "Zed Quinn", S_OK, "Zed Quinn|SMTP|zed.quinn@telvane.test|6" },
        { "unknown", "Nobody Anywhere", MAPI_E_NOT_FOUND, "" },
        { "a group", "Research Team", S_OK, "Research Team|-|-|8" },
        { "metacharacters, whole", "Star * (Paren) \\ Back", S_OK,
            "Star * (Paren) \\ Back|SMTP|star.meta@telvane.test|6" },
        { "metacharacters, prefix", "Star * (", S_OK,
            "Star * (Paren) \\ Back|SMTP|star.meta@telvane.test|6" },
        // Unescaped, these would match every entry or change the filter.
        { "a lone star", "*", MAPI_E_NOT_FOUND, "" },
        { "a filter of its own", "x)(|(uid=*", MAPI_E_NOT_FOUND, "" },
        { "a closing paren", "Zelda)", MAPI_E_NOT_FOUND, "" },
        { "a backslash escape", "\\5a", MAPI_E_NOT_FOUND, "" },
    };
    for (const SCase& c : cases) {
        SOutcome out = ResolveOne(m_lpAdrBook, c.name);
        EXPECT_EQ(out.hr, c.hr) << c.what;
        EXPECT_EQ(out.strResolved, c.resolved) << c.what;
    }
}

TEST_F(LdapResolve, NulInANameIsAValueNotTheEndOfTheFilter)
{
    // Cut at the NUL, the filter would ask for "Zelda*" and find Zelda Quist.
    std::vector<SResolveCandidate> out;
    // The length is given because the view would otherwise stop at the NUL: five letters, the NUL
    // and the star make 7. No match is still S_OK at this level, with an empty vector, where
    // ResolveName reports MAPI_E_NOT_FOUND.
    ASSERT_EQ(m_directory->Candidates(std::string_view("Zelda\0*", 7), out), S_OK);
    EXPECT_TRUE(out.empty());
    out.clear();
    // The same name without the NUL finds one person, so the empty result above came from the NUL
    // and not from a missing entry or a failed search.
    ASSERT_EQ(m_directory->Candidates("Zelda", out), S_OK);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(LdapResolve, APersonInBothBooksIsOneRecipient)
{
    IABContainer* lpCont = nullptr;
    {
        auto root = m_pab->RootContainerEntryId();
        lpCont = openEntry<IABContainer>(root, MAPI_ABCONT, MAPI_MODIFY);
    }
    ASSERT_TRUE(lpCont);
    auto tpl = TemplateEntryId(AbObject::MailUser);
    LPMAPIPROP lpEntry = nullptr;
    ASSERT_EQ(lpCont->CreateEntry(static_cast<ULONG>(tpl.size()), Eid(tpl), 0, &lpEntry), S_OK);
    SPropValue v[3] {};
    v[0].ulPropTag = PR_DISPLAY_NAME;
    v[0].Value.lpszA = const_cast<LPSTR>("Zelda Quist");
    v[1].ulPropTag = PR_ADDRTYPE;
    v[1].Value.lpszA = const_cast<LPSTR>("SMTP");
    v[2].ulPropTag = PR_EMAIL_ADDRESS;
    v[2].Value.lpszA = const_cast<LPSTR>("Zelda.Quist@telvane.test");
    ASSERT_EQ(lpEntry->SetProps(3, v, nullptr), S_OK);
    ASSERT_EQ(lpEntry->SaveChanges(0), S_OK);
    lpEntry->Release();
    lpCont->Release();
    // The same address in both books is not ambiguous; the directory comes first in the path.
    EXPECT_EQ(ResolveOne(m_lpAdrBook, "Zelda").strResolved, "Zelda Quist|SMTP|zelda.quist@telvane.test|6");
}

TEST_F(LdapResolve, GroupsAreDistributionListsOfDirectoryMembers)
{
    // The members are written in no particular order, and both sides are sorted before they are
    // compared. The second group has the member whose name is full of metacharacters, so looking
    // up members must treat such names literally too.
    struct SCase {
        const char* rdn;
        std::vector<std::string> members; // display name|address|object type
    } cases[] = {
        { "cn=Research Team,ou=groups",
            { "Zelda Quist|zelda.quist@telvane.test|6", "Zed Quinn|zed.quinn@telvane.test|6",
                "Ben Berber|ben.berber@telvane.test|6" } },
        { "cn=Night Shift,ou=groups",
            { "Zed Quirk|zed.quirk@telvane.test|6", "Star * (Paren) \\ Back|star.meta@telvane.test|6" } },
    };
    for (const SCase& c : cases) {
        auto* lpList = openEntry<IDistList>(entryId(AbObject::DistList, c.rdn), MAPI_DISTLIST);
        ASSERT_TRUE(lpList) << c.rdn;
        LPMAPITABLE lpTable = nullptr;
        // Unlike the container's contents, a group's table is read straight away here, with no
        // pumping, so its members must be there once the call returns.
        ASSERT_EQ(lpList->GetContentsTable(0, &lpTable), S_OK);
        auto rows = AllRows(lpTable, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE });
        std::sort(rows.begin(), rows.end());
        // Sorted as a copy because the case itself is const in this loop.
        auto expected = c.members;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected) << c.rdn;
        lpTable->Release();
        lpList->Release();
    }
}

} // namespace
} // namespace tlv::mapi::abook::test
