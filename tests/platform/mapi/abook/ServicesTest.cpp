// The address-book services through the subsystem's front door: a new profile makes its personal
// address book, logging on gives the session an address book over the directory and the book, and
// the session's identity opens as the profile's own mailbox.
#include "AbTestSupport.h"

#include "mapi/abook/AbServices.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tlv::mapi::abook::test {
namespace {

// Each test runs with its configuration and data under a scratch folder, so the profiles and
// address books it makes stay out of the user's own folders. Tests can therefore reuse a profile
// name such as "Ann" without meeting an earlier one.
class Services : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are set before MAPIInitialize, so nothing the subsystem reads from its
        // first call on can come from the user's real folders.
        setenv("XDG_CONFIG_HOME", m_dir.path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_dir.path("data").c_str(), 1);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    }
    void TearDown() override
    {
        // An empty factory goes back in after each test. Otherwise the mailbox source that one
        // test installs, and the shared pointer its lambda holds, would still serve the next test.
        SetMailboxSourceFactory({});
        MAPIUninitialize();
    }
    mapitest::ScratchFolder m_dir { "abook-tests" };
};

TEST_F(Services, ProfileSessionAndIdentity)
{
    ASSERT_EQ(
        tlv::mapi::HrCreateProfile("Ann", { { "Mailbox", "ann" }, { "DisplayName", "Ann Smith" } }, true),
        S_OK);
    // The file must be there before any logon, which shows that creating the profile makes the
    // book and that the session only opens it.
    EXPECT_TRUE(std::filesystem::exists(tlv::mapi::ProfileDataDir("Ann") + "/addressbook.db"));

    LPMAPISESSION lpSession = nullptr;
    ASSERT_EQ(MAPILogon(0, "Ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
    LPADRBOOK lpAdrBook = nullptr;
    ASSERT_EQ(lpSession->OpenAddressBook(0, nullptr, 0, &lpAdrBook), S_OK);

    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    // A null identifier of length zero asks for the root of the address book, the container whose
    // hierarchy lists the directory and the personal book.
    ASSERT_EQ(lpAdrBook->OpenEntry(0, nullptr, nullptr, 0, &ulType, &lpUnk), S_OK);
    auto* lpRoot = reinterpret_cast<IABContainer*>(lpUnk);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpRoot->GetHierarchyTable(0, &lpTable), S_OK);
    // Flags 9 is AB_RECIPIENTS (1) plus AB_UNMODIFIABLE (8), and 5 is AB_RECIPIENTS plus
    // AB_MODIFIABLE (4), so the directory is read-only and the personal book can be changed. The
    // last column, 4, is MAPI_ABCONT. The order matters too: the code below takes the personal
    // book from the second row.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_CONTAINER_FLAGS, PR_OBJECT_TYPE }),
        (std::vector<std::string> { "Post Office|9|4", "Personal Address Book|5|4" }));
    // Rows open through the session, as the address-book browser opens them.
    auto rows = AllRows(lpTable, { PR_ENTRYID });
    lpTable->Release();
    lpRoot->Release();
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::uint8_t> pab;
    // Turns the row's text back into the identifier's bytes. The first four characters are
    // skipped, then each pair of hex digits makes one byte, so "1f" becomes 0x1F. The test on i +
    // 1 keeps substr from reading half a pair when one character is left over at the end.
    for (std::size_t i = 4; i + 1 < rows[1].size(); i += 2)
        pab.push_back(static_cast<std::uint8_t>(std::stoul(rows[1].substr(i, 2), nullptr, 16)));
    // The identifier goes to the session and not to the address book object, so the session itself
    // has to find the provider that owns it, and with write access.
    ASSERT_EQ(
        lpSession->OpenEntry(static_cast<ULONG>(pab.size()), Eid(pab), nullptr, MAPI_MODIFY, &ulType, &lpUnk),
        S_OK);
    EXPECT_EQ(ulType, MAPI_ABCONT);
    lpUnk->Release();

    ULONG cb = 0;
    LPENTRYID lpSelf = nullptr;
    ASSERT_EQ(lpSession->QueryIdentity(&cb, &lpSelf), S_OK);
    ASSERT_EQ(lpSession->OpenEntry(cb, lpSelf, nullptr, 0, &ulType, &lpUnk), S_OK);
    EXPECT_EQ(ulType, MAPI_MAILUSER);
    // The name comes from the profile's DisplayName setting and the address from its Mailbox
    // setting. No mailbox source factory is installed in this test, and the address of "ann" then
    // ends in localhost.
    EXPECT_EQ(Props(reinterpret_cast<IMailUser*>(lpUnk), { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS }),
        (std::vector<std::string> { "Ann Smith", "SMTP", "ann@localhost" }));
    lpUnk->Release();

    // One-off identifiers open and compare through the session too.
    ULONG cbOneOff = 0;
    LPENTRYID lpOneOff = nullptr;
    ASSERT_EQ(lpAdrBook->CreateOneOff("Zed", "SMTP", "zed@else.example", 0, &cbOneOff, &lpOneOff), S_OK);
    ASSERT_EQ(lpSession->OpenEntry(cbOneOff, lpOneOff, nullptr, 0, &ulType, &lpUnk), S_OK);
    lpUnk->Release();
    // Starts at 1 so that a comparison which succeeds without writing its result fails the check
    // below.
    ULONG ulSame = 1;
    ASSERT_EQ(lpSession->CompareEntryIDs(cb, lpSelf, cbOneOff, lpOneOff, 0, &ulSame), S_OK);
    EXPECT_FALSE(ulSame);
    // Both identifiers are buffers the caller owns. They are freed only here because the
    // comparison above still reads them.
    MAPIFreeBuffer(lpOneOff);
    MAPIFreeBuffer(lpSelf);

    // The address book is released while the session is still logged on. Logoff ends the session's
    // work, and the last Release then gives up the caller's own reference.
    lpAdrBook->Release();
    lpSession->Logoff(0, 0, 0);
    lpSession->Release();
}

TEST_F(Services, ListMembersShowWithoutTheAddressBookOpen)
{
    ASSERT_EQ(
        tlv::mapi::HrCreateProfile("Ann", { { "Mailbox", "ann" }, { "DisplayName", "Ann Smith" } }, true),
        S_OK);
    std::vector<std::uint8_t> pabRoot;
    {
        // The inner scope closes the database before the logon below, so the test holds no handle
        // of its own on the file when the session opens it. Only the encoded identifier of the
        // root container leaves the scope.
        std::unique_ptr<CPabDatabase> db;
        ASSERT_EQ(
            CPabDatabase::Open(tlv::mapi::ProfileDataDir("Ann") + "/addressbook.db", db), PabStatus::Ok);
        pabRoot = EncodePabEntryId(db->uid(), { AbObject::Container, db->rootContainer() });
    }
    LPMAPISESSION lpSession = nullptr;
    ASSERT_EQ(MAPILogon(0, "Ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    // The book is reached through the session alone. OpenAddressBook is not called anywhere in
    // this test, and that is the condition under which the member's details must still appear.
    ASSERT_EQ(lpSession->OpenEntry(
                  static_cast<ULONG>(pabRoot.size()), Eid(pabRoot), nullptr, MAPI_MODIFY, &ulType, &lpUnk),
        S_OK);
    auto* lpPab = reinterpret_cast<IABContainer*>(lpUnk);
    // The template identifier tells CreateEntry which kind of entry to make, here a distribution
    // list and not a person.
    auto tpl = TemplateEntryId(AbObject::DistList);
    LPMAPIPROP lpEntry = nullptr;
    ASSERT_EQ(lpPab->CreateEntry(static_cast<ULONG>(tpl.size()), Eid(tpl), 0, &lpEntry), S_OK);
    SPropValue name {};
    name.ulPropTag = PR_DISPLAY_NAME;
    name.Value.lpszA = const_cast<LPSTR>("Me and others");
    ASSERT_EQ(lpEntry->SetProps(1, &name, nullptr), S_OK);
    // The list is saved before it gets members, and KEEP_OPEN_READWRITE leaves the object open for
    // changes, so CopyEntries can still write to it afterwards.
    ASSERT_EQ(lpEntry->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    ULONG cb = 0;
    LPENTRYID lpSelf = nullptr;
    ASSERT_EQ(lpSession->QueryIdentity(&cb, &lpSelf), S_OK);
    // Points at the identifier without copying it, so lpSelf must not be freed before CopyEntries
    // has run.
    SBinary self { cb, reinterpret_cast<LPBYTE>(lpSelf) };
    ENTRYLIST members { 1, &self };
    IDistList* lpList = nullptr;
    ASSERT_EQ(lpEntry->QueryInterface(IID_IDistList, reinterpret_cast<void**>(&lpList)), S_OK);
    ASSERT_EQ(lpList->CopyEntries(&members, 0, nullptr, 0), S_OK);
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(lpList->GetContentsTable(0, &lpTable), S_OK);
    // The only member is the session's own identity, given to the list as a bare identifier. The
    // row must still show its name and address.
    EXPECT_EQ(AllRows(lpTable, { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS }),
        std::vector<std::string> { "Ann Smith|SMTP|ann@localhost" });
    lpTable->Release();
    lpList->Release();
    lpEntry->Release();
    lpPab->Release();
    MAPIFreeBuffer(lpSelf);
    lpSession->Logoff(0, 0, 0);
    lpSession->Release();
}

TEST_F(Services, DirectoryReadsThePostOfficeThroughTheFactory)
{
    auto po = std::make_shared<CMemoryMailboxSource>(
        Uid { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 }, "Lab Post Office", "lab.example");
    po->setMailboxes({ { "ann", "Ann Smith", "", true }, { "bob", "Bob Brown", "", true } });
    // The lambda captures the shared pointer by value, so the source lives as long as the factory
    // does. It ignores both configurations and gives every caller the same source.
    SetMailboxSourceFactory([po](const tlv::mapi::ProfileConfig&, const tlv::mapi::ServiceConfig&,
                                std::shared_ptr<IMailboxSource>& source) {
        source = po;
        return S_OK;
    });
    // This profile has no DisplayName, so the "Bob Brown" expected below can only come from the
    // mailbox source. The address joins the mailbox name "bob" to the source's "lab.example".
    ASSERT_EQ(tlv::mapi::HrCreateProfile("Bob", { { "Mailbox", "bob" } }, true), S_OK);
    LPMAPISESSION lpSession = nullptr;
    ASSERT_EQ(MAPILogon(0, "Bob", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
    ULONG cb = 0;
    LPENTRYID lpSelf = nullptr;
    ASSERT_EQ(lpSession->QueryIdentity(&cb, &lpSelf), S_OK);
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    ASSERT_EQ(lpSession->OpenEntry(cb, lpSelf, nullptr, 0, &ulType, &lpUnk), S_OK);
    EXPECT_EQ(Props(reinterpret_cast<IMailUser*>(lpUnk), { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS }),
        (std::vector<std::string> { "Bob Brown", "bob@lab.example" }));
    lpUnk->Release();
    MAPIFreeBuffer(lpSelf);
    lpSession->Logoff(0, 0, 0);
    lpSession->Release();
}

TEST_F(Services, LogonRefusesADamagedBook)
{
    ASSERT_EQ(tlv::mapi::HrCreateProfile("Cid", {}, true), S_OK);
    const std::string path = tlv::mapi::ProfileDataDir("Cid") + "/addressbook.db";
    // These are SQLite's side files. They go first so that no earlier content can be recovered
    // from them over the damaged main file. Removing a file that does not exist only returns
    // false, so it does not matter whether they are there.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the logon reads it.
    std::ofstream(path, std::ios::trunc) << "this is not an address book";
    LPMAPISESSION lpSession = nullptr;
    EXPECT_TRUE(FAILED(MAPILogon(0, "Cid", nullptr, MAPI_NEW_SESSION, 0, &lpSession)));
    // The pointer began as null, and a refused logon must leave it so. There is then no session to
    // log off or release.
    EXPECT_EQ(lpSession, nullptr);
    // The reason the user reads names the book's file.
    std::string why = tlv::mapi::GetLastLogonErrorText();
    EXPECT_NE(why.find(path), std::string::npos) << why;
}

} // namespace
} // namespace tlv::mapi::abook::test
