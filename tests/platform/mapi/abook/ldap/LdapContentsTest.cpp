// The directory's container: its place in the address book's hierarchy, its contents table
// listed from the server's paged results (more entries than the server gives one plain search)
// in display-name order, and the details of an entry under the properties the details pages read.
#include "LdapTestSupport.h"

namespace tlv::mapi::abook::test {
namespace {

using LdapContents = LdapFixture;

TEST_F(LdapContents, TheDirectoryIsAReadOnlyContainerOfTheHierarchy)
{
    // The empty identifier opens the root container, above both the directory and the personal
    // book.
    auto* lpRoot = openEntry<IABContainer>({}, MAPI_ABCONT);
    ASSERT_TRUE(lpRoot);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpRoot->GetHierarchyTable(0, &lpTable), S_OK);
    // Flags 9 is AB_RECIPIENTS (1) plus AB_UNMODIFIABLE (8), while the personal book's 5 has
    // AB_MODIFIABLE (4) instead. The display types are 0x20000, DT_GLOBAL, for the directory and
    // 0x50000, DT_NOT_SPECIFIC, for the book.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_CONTAINER_FLAGS, PR_DISPLAY_TYPE }),
        (std::vector<std::string> { "Test Directory|9|131072", "Personal Address Book|5|327680" }));
    lpTable->Release();
    lpRoot->Release();

    LPSRowSet lpPath = nullptr;
    ASSERT_EQ(m_lpAdrBook->GetSearchPath(0, &lpPath), S_OK);
    // The search path has the same two containers with the directory first, so names are looked up
    // there before the personal book.
    ASSERT_EQ(lpPath->cRows, 2u);
    EXPECT_EQ(ValueText(lpPath->aRow[0].lpProps[1]), "Test Directory");
    FreeProws(lpPath);
}

TEST_F(LdapContents, TheWholeDirectoryIsListedPageByPageInNameOrder)
{
    auto* lpCont = openEntry<IABContainer>(m_ldap->ContainerEntryId(), MAPI_ABCONT);
    ASSERT_TRUE(lpCont);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpCont->GetContentsTable(0, &lpTable), S_OK);
    // The sink lives on the stack while the table holds a pointer to it, so Unadvise has to run
    // before this test returns.
    RecordingSink sink;
    ULONG ulConnection = 0;
    // The sink is connected before the pump starts. Connected later, it would miss the events sent
    // while pages arrive, and the check that the table grew would have nothing to see.
    ASSERT_EQ(lpTable->Advise(fnevTableModified, &sink, &ulConnection), S_OK);
    PumpUntilListed(*m_directory);
    ASSERT_EQ(m_directory->listing(), LdapListing::Done) << m_directory->LastError();

    // Every generated person, the four named ones and the two groups; the reader has no address.
    const ULONG cExpected = static_cast<ULONG>(std::stoul(Env("TLV_LDAP_USERS"))) + 6;
    ASSERT_GT(cExpected, 1000u) << "the server cuts plain searches at 1,000 entries";
    ULONG cRows = 0;
    ASSERT_EQ(lpTable->GetRowCount(0, &cRows), S_OK);
    EXPECT_EQ(cRows, cExpected);
    EXPECT_FALSE(sink.events.empty()); // the table grew as pages arrived

    // The display name is the first column, which is why the loop below reads lpProps[0].
    SizedSPropTagArray(2, cols) = { 2, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS } };
    ASSERT_EQ(lpTable->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    ASSERT_EQ(lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    std::vector<std::string> names;
    // QueryRows may return fewer rows than asked, so only an empty set marks the end. The count is
    // copied out first because FreeProws frees the set that holds it.
    for (;;) {
        LPSRowSet lpRows = nullptr;
        ASSERT_EQ(lpTable->QueryRows(2000, 0, &lpRows), S_OK);
        ULONG c = lpRows->cRows;
        for (ULONG i = 0; i < c; ++i)
            names.push_back(ValueText(lpRows->aRow[i].lpProps[0]));
        FreeProws(lpRows);
        if (c == 0)
            break;
    }
    ASSERT_EQ(names.size(), cExpected);
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Neighbours are compared with the library's own CompareProps and not as plain strings, so
        // the check follows the library's idea of order. Equal names are allowed.
        SPropValue a {}, b {};
        a.ulPropTag = b.ulPropTag = PR_DISPLAY_NAME;
        a.Value.lpszA = names[i - 1].data();
        b.Value.lpszA = names[i].data();
        ASSERT_LE(mapi::CompareProps(a, b), 0) << names[i - 1] << " before " << names[i];
    }
    EXPECT_EQ(names.front(), "Anke Berber");
    EXPECT_EQ(names.back(), "Zelda Quist");

    // Sorting by name again costs no reading of rows and keeps the order.
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };
    // The order set has one key and no categories. The rows must keep their places, so after
    // seeking back to the start the first name has to be the same as before.
    EXPECT_EQ(lpTable->SortTable(reinterpret_cast<LPSSortOrderSet>(&sort), 0), S_OK);
    ASSERT_EQ(lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    LPSRowSet lpFirst = nullptr;
    ASSERT_EQ(lpTable->QueryRows(1, 0, &lpFirst), S_OK);
    EXPECT_EQ(ValueText(lpFirst->aRow[0].lpProps[0]), "Anke Berber");
    FreeProws(lpFirst);

    // A second table opens on the cache at once, complete.
    LPMAPITABLE lpAgain = nullptr;
    // Nothing is pumped between opening this table and counting its rows, so a full count means
    // that the listing already read was used again.
    ASSERT_EQ(lpCont->GetContentsTable(0, &lpAgain), S_OK);
    ASSERT_EQ(lpAgain->GetRowCount(0, &cRows), S_OK);
    EXPECT_EQ(cRows, cExpected);
    lpAgain->Release();

    // The sink is disconnected while the table is still alive and before the sink goes out of
    // scope.
    lpTable->Unadvise(ulConnection);
    lpTable->Release();
    lpCont->Release();
}

TEST_F(LdapContents, DetailsShowTheEntrysAttributes)
{
    auto* lpUser = openEntry<IMailUser>(entryId(AbObject::MailUser, "uid=zquist,ou=people"), MAPI_MAILUSER);
    ASSERT_TRUE(lpUser);
    // The postal address comes back as one value with CR LF between its lines. The last two values
    // are MAPI_MAILUSER (6) as the object type and DT_MAILUSER (0) as the display type.
    EXPECT_EQ(Props(lpUser,
                  { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_GIVEN_NAME, PR_SURNAME, PR_TITLE,
                      PR_COMPANY_NAME, PR_DEPARTMENT_NAME, PR_OFFICE_LOCATION, PR_OFFICE_TELEPHONE_NUMBER,
                      PR_HOME_TELEPHONE_NUMBER, PR_CELLULAR_TELEPHONE_NUMBER, PR_POSTAL_ADDRESS, PR_COMMENT,
                      PR_OBJECT_TYPE, PR_DISPLAY_TYPE }),
        (std::vector<std::string> { "Zelda Quist", "SMTP", "zelda.quist@telvane.test", "Zelda", "Quist",
            "Head of Research", "Telvane Test", "Research", "Building 7, Room 12", "+49 30 1234567",
            "+49 30 7654321", "+49 170 1112223", "Quist Lane 1\r\n12345 Testtown", "Leads the research team",
            "6", "0" }));
    // Entries of the directory refuse every change.
    SPropValue v {};
    v.ulPropTag = PR_TITLE;
    v.Value.lpszA = const_cast<LPSTR>("Intern");
    EXPECT_EQ(lpUser->SetProps(1, &v, nullptr), MAPI_E_NO_ACCESS);
    lpUser->Release();

    struct SBad {
        const char* what;
        std::vector<std::uint8_t> id;
        HRESULT hr;
    } bad[] = {
        { "no such entry", entryId(AbObject::MailUser, "uid=nobody,ou=people"), MAPI_E_NOT_FOUND },
        { "not a DN", EncodeLdapEntryId(kLdapUid, { AbObject::MailUser, "no equals sign" }),
            MAPI_E_NOT_FOUND },
        { "a person opened as a list", entryId(AbObject::DistList, "uid=zquist,ou=people"),
            MAPI_E_NOT_FOUND },
        { "a group opened as a person", entryId(AbObject::MailUser, "cn=Night Shift,ou=groups"),
            MAPI_E_NOT_FOUND },
        { "a cut identifier",
            [&] {
                // One byte short of a valid identifier, so the length alone makes it wrong.
                auto id = entryId(AbObject::MailUser, "uid=zquist,ou=people");
                id.pop_back();
                return id;
            }(),
            MAPI_E_INVALID_ENTRYID },
    };
    for (SBad& b : bad) {
        ULONG ulType = 0;
        // Set to null again for each row, so the check below shows that a failed open hands out no
        // object.
        LPUNKNOWN lpUnk = nullptr;
        EXPECT_EQ(
            m_lpAdrBook->OpenEntry(static_cast<ULONG>(b.id.size()), Eid(b.id), nullptr, 0, &ulType, &lpUnk),
            b.hr)
            << b.what;
        EXPECT_EQ(lpUnk, nullptr) << b.what;
    }
}

} // namespace
} // namespace tlv::mapi::abook::test
