// The store as a service of a profile: a new profile gets a store file, logon opens it, the
// session's stores table lists it as the default store, and the session routes entry identifiers
// to it; what was saved is there at the next logon.
#include "MapiStoreFixture.h"

#include <cstdlib>
#include <functional>

#include <sqlite3.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// The tests reach the store the way a client does: through a profile, a logon and the session's
// stores table. SetUp gives each test its own configuration and data folders and a new profile
// named Tester. Logon opens a session on it, and DefaultStore finds and opens the store that
// session lists. One test logs on twice to see what was kept. The other spoils the store file
// between logons and expects a refusal.
class StoreServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = mapitest::MakeScratchFolder("mapi-store-tests");
        // Both variables are set before MAPI starts and the profile is created, so a lookup during
        // those calls already finds the scratch folder. The final 1 replaces a value left by the
        // environment or by an earlier test.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        ASSERT_EQ(tlv::mapi::HrCreateProfile("Tester", {}, true), S_OK);
    }
    void TearDown() override { MAPIUninitialize(); }

    // This returns a value, so it can't use ASSERT, which needs a void function. A failed logon is
    // recorded and the method still returns, which is why callers check the reference before using
    // it.
    Ref<IMAPISession> Logon()
    {
        Ref<IMAPISession> s;
        EXPECT_EQ(MAPILogon(0, "Tester", nullptr, MAPI_NEW_SESSION, 0, s.put()), S_OK);
        return s;
    }

    // The columns come back in the order asked for: 0 is the entry identifier, 1 the default flag,
    // 2 the display name.
    Ref<IMsgStore> DefaultStore(IMAPISession* session)
    {
        Ref<IMAPITable> stores;
        EXPECT_EQ(session->GetMsgStoresTable(0, stores.put()), S_OK);
        auto rows = AllRows(stores.get(), { PR_ENTRYID, PR_DEFAULT_STORE, PR_DISPLAY_NAME });
        EXPECT_EQ(rows.size(), 1u);
        Ref<IMsgStore> store;
        // The row count check above doesn't stop the method, so with no rows this return keeps
        // rows[0] from being read out of range. The caller then gets an empty reference.
        if (rows.empty())
            return store;
        EXPECT_EQ(rows[0][1].l, 1);
        EXPECT_EQ(rows[0][2].s, "Personal Folders");
        // An entry identifier is binary and may hold zero bytes, so its length always travels with
        // it. The copy is a non-const string because LPENTRYID points to non-const data.
        std::string eid = rows[0][0].s;
        EXPECT_EQ(session->OpenMsgStore(0, static_cast<ULONG>(eid.size()),
                      reinterpret_cast<LPENTRYID>(eid.data()), nullptr, MDB_WRITE, store.put()),
            S_OK);
        return store;
    }

    std::filesystem::path dir;
};

TEST_F(StoreServiceTest, ProfileStoreOpensThroughTheSessionAndKeepsItsFolders)
{
    std::string folderId;
    {
        // The first session lives in its own block: the objects opened from it go out of scope
        // before the second logon. Only folderId, a plain string, is carried over.
        Ref<IMAPISession> session = Logon();
        ASSERT_TRUE(session);
        Ref<IMsgStore> store = DefaultStore(session.get());
        ASSERT_TRUE(store);
        ULONG type = 0;
        Ref<IMAPIFolder> root;
        // A zero length and a null identifier ask the store for its root folder.
        ASSERT_EQ(store->OpenEntry(
                      0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(root.put())),
            S_OK);
        Ref<IMAPIFolder> ipm;
        // The flags are 0, so OPEN_IF_EXISTS isn't requested: the folder has to be made here, not
        // found.
        ASSERT_EQ(root->CreateFolder(FOLDER_GENERIC, "IPM_SUBTREE", nullptr, nullptr, 0, ipm.put()), S_OK);
        folderId = EntryIdOf(ipm.get());

        // The session routes the folder's identifier to the store.
        Ref<IMAPIFolder> viaSession;
        ASSERT_EQ(session->OpenEntry(static_cast<ULONG>(folderId.size()),
                      reinterpret_cast<LPENTRYID>(folderId.data()), nullptr, MAPI_MODIFY, &type,
                      reinterpret_cast<LPUNKNOWN*>(viaSession.put())),
            S_OK);
        EXPECT_EQ(type, MAPI_FOLDER);
        EXPECT_EQ(Get(viaSession.get(), PR_DISPLAY_NAME).s, "IPM_SUBTREE");
        std::string rootId = EntryIdOf(root.get());
        // 9 is neither TRUE nor FALSE, so the check below also shows that the call wrote its
        // result.
        ULONG same = 9;
        ASSERT_EQ(session->CompareEntryIDs(static_cast<ULONG>(folderId.size()),
                      reinterpret_cast<LPENTRYID>(folderId.data()), static_cast<ULONG>(rootId.size()),
                      reinterpret_cast<LPENTRYID>(rootId.data()), 0, &same),
            S_OK);
        EXPECT_EQ(same, ULONG(FALSE));
        session->Logoff(0, 0, 0);
    }
    Ref<IMAPISession> again = Logon();
    ASSERT_TRUE(again);
    Ref<IMsgStore> store = DefaultStore(again.get());
    ASSERT_TRUE(store);
    // The lambda runs at once and keeps the type variable local. It returns a value, hence EXPECT
    // inside and the ASSERT on the reference after it.
    Ref<IMAPIFolder> ipm = [&] {
        Ref<IMAPIFolder> f;
        ULONG type = 0;
        EXPECT_EQ(store->OpenEntry(static_cast<ULONG>(folderId.size()),
                      reinterpret_cast<LPENTRYID>(folderId.data()), nullptr, 0, &type,
                      reinterpret_cast<LPUNKNOWN*>(f.put())),
            S_OK);
        return f;
    }();
    ASSERT_TRUE(ipm);
    EXPECT_EQ(Get(ipm.get(), PR_DISPLAY_NAME).s, "IPM_SUBTREE");
    // Without MDB_WRITE nothing opens for writing.
    std::string storeId = Get(store.get(), PR_STORE_ENTRYID).s;
    // The same session still holds the store opened with MDB_WRITE, so this shows that access
    // belongs to each opening of the store and not to the session.
    Ref<IMsgStore> readOnly;
    ASSERT_EQ(again->OpenMsgStore(0, static_cast<ULONG>(storeId.size()),
                  reinterpret_cast<LPENTRYID>(storeId.data()), nullptr, 0, readOnly.put()),
        S_OK);
    ULONG type = 0;
    Ref<IMAPIFolder> denied;
    // The same request for the root with MAPI_MODIFY succeeded on the writable store in the first
    // session.
    EXPECT_EQ(readOnly->OpenEntry(
                  0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(denied.put())),
        MAPI_E_NO_ACCESS);
    again->Logoff(0, 0, 0);
}

// A profile whose store cannot be used does not log on, and the reason the user reads names the
// file and says what is wrong with it.
TEST_F(StoreServiceTest, LogonRefusedForAnUnusableStoreNamesTheFile)
{
    // Nobody has logged on yet, so creating the profile must already have made the file.
    std::string path = tlv::mapi::ProfileDataDir("Tester") + "/store.tlvstore";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::string original = FileBytes(path);
    auto setVersion = [&](int version) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr,
                      nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        HRESULT expected;
        const char* says;
    } cases[] = {
        { "newer", [&] { setVersion(9); }, MAPI_E_VERSION, "newer version" },
        { "damaged",
            [&] {
                // Past the header, over the schema: the file still looks like a store.
                std::string broken = original;
                // SQLite's header fills the first 100 bytes, offsets 0 to 99, and is left alone. A
                // file of 20480 bytes is overwritten from 100 to 8191; a file shorter than 8192
                // only up to its end.
                for (size_t i = 100; i < std::min<size_t>(broken.size(), 8192); ++i)
                    broken[i] = static_cast<char>(0x5A);
                WriteFile(path, broken);
            },
            MAPI_E_CORRUPT_STORE, "damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the original bytes, so the damage of one doesn't reach the next.
        WriteFile(path, original);
        c.spoil();
        // Taken after the damage and compared after the logon: a refusal must not repair, upgrade
        // or otherwise rewrite the file.
        std::string spoiled = FileBytes(path);
        Ref<IMAPISession> s;
        EXPECT_EQ(MAPILogon(0, "Tester", nullptr, MAPI_NEW_SESSION, 0, s.put()), c.expected);
        std::string why = tlv::mapi::GetLastLogonErrorText();
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(FileBytes(path), spoiled);
    }
}

} // namespace
