// Tests of logon and the session: profile choice (first run, default, unknown names, the logon
// dialog, a malformed file), shared sessions, the message-stores table, routing of entry
// identifiers to providers, identity, the address book factory and logoff; and a fuzz-style test
// of random entry identifiers.
#include "MapiTestSupport.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

using namespace mapitest;

namespace {

// The two identifiers differ in their fourth byte only, so routing has to compare the whole value
// to tell the providers apart.
const MAPIUID kStoreUid = { { 0x54, 0x4C, 0x56, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } };
const MAPIUID kBookUid = { { 0x54, 0x4C, 0x56, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } };
// Eight bytes without a terminator, so it has to be passed with its length and compared with
// memcmp.
const BYTE kObjectKey[8] = { 'o', 'b', 'j', 'e', 'c', 't', '0', '1' };

class Entry : public tlv::mapi::MAPIPropT<IMailUser> { };

// A provider whose entry identifiers carry exactly 8 bytes; only kObjectKey names an object.
class TestService : public tlv::mapi::ProviderSession {
public:
    TestService(MAPIUID uid, std::string profile)
        : m_uid(uid)
        , m_profile(std::move(profile))
    {
    }
    // These are static because the instances are made inside the logon callback and handed to the
    // session, where a test cannot reach them. All instances share them, so SessionFixture resets
    // them for each test.
    static inline std::vector<std::string> logons;
    static inline int logoffs = 0;
    static inline int opens = 0;

    // The session's routing rests on this answer: an identifier whose provider part no service
    // owns gives MAPI_E_UNKNOWN_ENTRYID.
    bool OwnsEntryUid(const MAPIUID& uid) const override { return uid == m_uid; }
    HRESULT OpenEntry(
        ULONG cb, LPENTRYID lpEntryID, LPCIID, ULONG, ULONG* lpulObjType, LPUNKNOWN* lppUnk) override
    {
        const BYTE* pb = nullptr;
        ULONG n = 0;
        // The form is checked before the content: a bad header or a length other than 8 is
        // MAPI_E_INVALID_ENTRYID, while 8 bytes that name nothing are MAPI_E_NOT_FOUND. The check
        // also keeps the memcmp below inside the buffer.
        if (FAILED(tlv::mapi::HrSplitEntryID(cb, lpEntryID, nullptr, &pb, &n)) || n != 8)
            return MAPI_E_INVALID_ENTRYID;
        if (std::memcmp(pb, kObjectKey, 8) != 0)
            return MAPI_E_NOT_FOUND;
        *lpulObjType = MAPI_MAILUSER;
        *lppUnk = new Entry;
        return S_OK;
    }
    HRESULT CompareEntryIDs(
        ULONG cb1, LPENTRYID e1, ULONG cb2, LPENTRYID e2, ULONG, ULONG* lpulResult) override
    {
        ULONG n1 = 0, n2 = 0;
        const BYTE *p1 = nullptr, *p2 = nullptr;
        // Both identifiers must split into exactly 8 provider bytes before memcmp reads 8 from
        // each; a shorter one would be read past its end.
        if (FAILED(tlv::mapi::HrSplitEntryID(cb1, e1, nullptr, &p1, &n1))
            || FAILED(tlv::mapi::HrSplitEntryID(cb2, e2, nullptr, &p2, &n2)) || n1 != 8 || n2 != 8)
            return MAPI_E_INVALID_ENTRYID;
        *lpulResult = std::memcmp(p1, p2, 8) == 0;
        return S_OK;
    }
    void GetStores(std::vector<tlv::mapi::StoreInfo>& stores) override
    {
        // Only the instance made with kStoreUid offers a store. The address-book and transport
        // instances use the same class and must add no row.
        if (!(m_uid == kStoreUid))
            return;
        tlv::mapi::StoreInfo info;
        // These 8 bytes differ from kObjectKey, so the store's identifier is good for
        // OpenMsgStore, but OpenEntry would answer MAPI_E_NOT_FOUND for it.
        info.entryId = tlv::mapi::MakeEntryIDBytes(m_uid, "store001", 8);
        info.displayName = "Store of " + m_profile;
        info.providerDisplay = "Test Store";
        info.mdbProvider = m_uid;
        stores.push_back(info);
    }
    HRESULT OpenMsgStore(ULONG_PTR, ULONG, LPENTRYID, LPCIID, ULONG, LPMDB*) override
    {
        // Counts the call and then refuses. The count shows that routing got this far, which the
        // error alone would not prove.
        ++opens;
        return MAPI_E_NO_SUPPORT;
    }
    HRESULT QueryIdentity(ULONG* lpcb, LPENTRYID* lppEntryID) override
    {
        // The store instance has no identity to offer, so the session has to go on to the address
        // book for one. The identifier made below uses kObjectKey, which OpenEntry can open.
        if (!(m_uid == kBookUid))
            return MAPI_E_NOT_FOUND;
        return tlv::mapi::HrMakeEntryID(m_uid, kObjectKey, 8, nullptr, lpcb, lppEntryID);
    }
    void Logoff(ULONG) override { ++logoffs; }

private:
    MAPIUID m_uid;
    std::string m_profile;
};

tlv::mapi::ServiceProvider MakeProvider(const char* name, tlv::mapi::ServiceKind kind, MAPIUID uid)
{
    tlv::mapi::ServiceProvider p;
    p.name = name;
    p.kind = kind;
    p.fDefaultService = true;
    // Stands in for a provider that sets up its data: it writes a file into the profile's data
    // folder and keeps the path under "File". std::ofstream does not create folders, so that
    // folder must exist before this callback runs.
    p.createService = [](const tlv::mapi::ProfileConfig& profile, tlv::mapi::ServiceConfig& service) {
        std::string path = tlv::mapi::ProfileDataDir(profile.name) + "/" + service.id + ".dat";
        std::ofstream(path) << "made";
        service.settings["File"] = path;
        return S_OK;
    };
    // Captures uid by value, because the callback is stored in the provider and runs long after
    // MakeProvider has returned.
    p.logon = [uid](const tlv::mapi::LogonContext& context,
                  std::shared_ptr<tlv::mapi::ProviderSession>& session) {
        // Leaves an entry such as "tester/MsgStore", from which tests read which profile was used
        // and in what order its services logged on.
        TestService::logons.push_back(context.profile.name + "/" + context.service.id);
        session = std::make_shared<TestService>(uid, context.profile.name);
        return S_OK;
    };
    return p;
}

// A scratch configuration, the two test providers and an initialised subsystem.
struct SessionFixture {
    // As a member it is built before the constructor body initialises the subsystem and destroyed
    // after the destructor body has shut it down, so the scratch configuration is in place
    // throughout.
    ScratchConfig scratch;
    SessionFixture()
    {
        // An EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_EQ(MAPIInitialize(nullptr), S_OK);
        // Registration is shared by the whole process, so leftovers are removed first and just the
        // two test providers remain.
        tlv::mapi::UnregisterAllServiceProviders();
        tlv::mapi::RegisterServiceProvider(
            MakeProvider("test.store", tlv::mapi::ServiceKind::MessageStore, kStoreUid));
        tlv::mapi::RegisterServiceProvider(
            MakeProvider("test.book", tlv::mapi::ServiceKind::AddressBook, kBookUid));
        tlv::mapi::SetLogonDialog(nullptr);
        tlv::mapi::SetAddressBookFactory(nullptr);
        TestService::logons.clear();
        TestService::logoffs = 0;
        TestService::opens = 0;
    }
    ~SessionFixture()
    {
        // Tests install callbacks that capture their local variables by reference. Clearing them
        // here, also after an ASSERT has ended a test early, keeps a later test from calling one
        // whose variables are gone.
        tlv::mapi::SetLogonDialog(nullptr);
        tlv::mapi::SetAddressBookFactory(nullptr);
        tlv::mapi::UnregisterAllServiceProviders();
        MAPIUninitialize();
    }
    // The default flags ask for a new session, so a test does not get one shared with another
    // logon unless it passes its own flags. The caller owns the returned reference; after a failed
    // logon the pointer may be null, since EXPECT does not stop the test.
    LPMAPISESSION Logon(const char* name, FLAGS flags = MAPI_EXTENDED | MAPI_NEW_SESSION)
    {
        LPMAPISESSION s = nullptr;
        EXPECT_EQ(MAPILogon(0, name, nullptr, flags, 0, &s), S_OK) << tlv::mapi::GetLastLogonErrorText();
        return s;
    }
};

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LogonTest, FirstRunCreatesTheDefaultProfileWithItsServices)
{
    SessionFixture f;
    // The first run takes the name of the new profile from here, as the "tester" values below
    // show.
    setenv("USER", "tester", 1);
    ASSERT_FALSE(std::filesystem::exists(tlv::mapi::ProfilesFilePath()));
    // UI is allowed but the fixture has set no dialog, so success shows that a first run does not
    // need to ask.
    LPMAPISESSION s = f.Logon("", MAPI_LOGON_UI | MAPI_EXTENDED);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(TestService::logons, (std::vector<std::string> { "tester/MsgStore", "tester/AddressBook" }));
    tlv::mapi::ProfileFile file;
    // Loads the file from disk again, so the checks see what was written and not what the session
    // holds in memory.
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.DefaultProfile(), "tester");
    const tlv::mapi::ProfileConfig* p = file.Find("tester");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Get("Mailbox"), "tester");
    // The setting holds the path that createService wrote to, so this covers both the callback and
    // the saving of its settings.
    EXPECT_TRUE(std::filesystem::exists(p->services[0].Get("File")));
    s->Logoff(0, LOGOFF_ORDERLY, 0);
    s->Release();

    // The second run finds the profile and creates nothing more.
    std::string before = ReadFile(tlv::mapi::ProfilesFilePath());
    // The empty name now resolves to the default profile from the file. Comparing the whole file
    // below catches even a harmless-looking rewrite.
    s = f.Logon("");
    s->Release();
    EXPECT_EQ(ReadFile(tlv::mapi::ProfilesFilePath()), before);
}

TEST(LogonTest, FirstRunWithoutServicesWritesNothing)
{
    SessionFixture f;
    // Takes away the two providers that the fixture registered, leaving the first run with no
    // service to put into a profile.
    tlv::mapi::UnregisterAllServiceProviders();
    // The failing logon reports a diagnostic; this sink swallows it and is removed again at the
    // end.
    tlv::mapi::SetDiagnosticSink([](const std::string&) {});
    LPMAPISESSION s = nullptr;
    EXPECT_EQ(MAPILogon(0, "", nullptr, MAPI_EXTENDED, 0, &s), MAPI_E_LOGON_FAILED);
    EXPECT_FALSE(std::filesystem::exists(tlv::mapi::ProfilesFilePath()));
    tlv::mapi::SetDiagnosticSink(nullptr);
}

TEST(LogonTest, ProfileChoiceFollowsTheRules)
{
    struct Case {
        const char* name;
        const char* requested;
        FLAGS flags;
        int dialog; // 0 none, 1 chooses "beta", 2 cancels
        HRESULT hr;
        const char* loggedOn; // profile whose services logged on
    } cases[] = {
        { "empty name takes the default", "", MAPI_EXTENDED, 0, S_OK, "alpha" },
        { "a named profile", "beta", MAPI_EXTENDED, 0, S_OK, "beta" },
        { "unknown without UI", "gamma", MAPI_EXTENDED, 0, MAPI_E_LOGON_FAILED, nullptr },
        { "unknown with UI and no dialog", "gamma", MAPI_EXTENDED | MAPI_LOGON_UI, 0, MAPI_E_USER_CANCEL,
            nullptr },
        { "unknown with UI, the dialog chooses", "-n", MAPI_EXTENDED | MAPI_LOGON_UI, 1, S_OK, "beta" },
        { "unknown with UI, the dialog is cancelled", "gamma", MAPI_EXTENDED | MAPI_LOGON_UI, 2,
            MAPI_E_USER_CANCEL, nullptr },
        { "a known name does not ask", "alpha", MAPI_EXTENDED | MAPI_LOGON_UI, 2, S_OK, "alpha" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so dialogs, recorded logons and sessions do not carry over
        // from the case before.
        SessionFixture f;
        // The last argument makes alpha the default profile, which the case with the empty name
        // relies on; beta is created without it.
        ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
        ASSERT_EQ(tlv::mapi::HrCreateProfile("beta", {}, false), S_OK);
        std::vector<std::string> offered;
        if (c.dialog)
            tlv::mapi::SetLogonDialog([&, choice = c.dialog](ULONG_PTR,
                                          const tlv::mapi::LogonDialogRequest& r, std::string& chosen) {
                // Copied out of the request so that the list can be checked after the logon has
                // returned.
                offered = r.profiles;
                if (choice == 2)
                    return MAPI_E_USER_CANCEL;
                chosen = "beta";
                return S_OK;
            });
        // Cleared after the profiles are made, so that the list holds only what the logon below
        // adds.
        TestService::logons.clear();
        LPMAPISESSION s = nullptr;
        EXPECT_EQ(MAPILogon(0, c.requested, nullptr, c.flags | MAPI_NEW_SESSION, 0, &s), c.hr);
        // A session comes back exactly in the cases that name a profile; a failed or cancelled
        // logon must leave the pointer null.
        EXPECT_EQ(s != nullptr, c.loggedOn != nullptr);
        if (c.loggedOn) {
            // Two entries, one for each provider of the fixture. ASSERT is needed because the next
            // line reads element 0.
            ASSERT_EQ(TestService::logons.size(), 2u);
            EXPECT_EQ(TestService::logons[0], std::string(c.loggedOn) + "/MsgStore");
        }
        if (c.dialog == 1) {
            EXPECT_EQ(offered, (std::vector<std::string> { "alpha", "beta" }));
        }
        if (s)
            s->Release();
    }
}

TEST(LogonTest, MalformedProfileFileFailsClearlyAndStaysUntouched)
{
    SessionFixture f;
    std::string text = "[General]\nDefaultProfile=x\nthis is not a setting\n";
    // The file is written here by hand, and std::ofstream would fail without its folder.
    std::filesystem::create_directories(std::filesystem::path(tlv::mapi::ProfilesFilePath()).parent_path());
    std::ofstream(tlv::mapi::ProfilesFilePath()) << text;
    std::vector<std::string> lines;
    tlv::mapi::SetDiagnosticSink([&](const std::string& line) { lines.push_back(line); });
    LPMAPISESSION s = nullptr;
    EXPECT_EQ(MAPILogon(0, "", nullptr, MAPI_EXTENDED | MAPI_LOGON_UI, 0, &s), MAPI_E_LOGON_FAILED);
    EXPECT_EQ(s, nullptr);
    EXPECT_NE(tlv::mapi::GetLastLogonErrorText().find("line 3"), std::string::npos)
        << tlv::mapi::GetLastLogonErrorText();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("profiles.ini"), std::string::npos);
    // Creating a profile means rewriting the file, which would lose the contents that could not be
    // parsed. It is therefore refused as well, and the next check confirms that the text is
    // unchanged.
    EXPECT_EQ(tlv::mapi::HrCreateProfile("new", {}, true), MAPI_E_CORRUPT_DATA);
    EXPECT_EQ(ReadFile(tlv::mapi::ProfilesFilePath()), text);
    tlv::mapi::SetDiagnosticSink(nullptr);
}

TEST(LogonTest, ServicesWithoutTheirProviderFailTheLogon)
{
    SessionFixture f;
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    tlv::mapi::SetDiagnosticSink([](const std::string&) {});
    // Removed only after the profile exists, so the profile still lists a service whose provider
    // is no longer there.
    tlv::mapi::UnregisterServiceProvider("test.book");
    LPMAPISESSION s = nullptr;
    EXPECT_EQ(MAPILogon(0, "alpha", nullptr, MAPI_EXTENDED, 0, &s), MAPI_E_LOGON_FAILED);
    EXPECT_NE(tlv::mapi::GetLastLogonErrorText().find("test.book"), std::string::npos);
    // The store comes first and has logged on when the address book fails, hence one logoff and
    // not two.
    EXPECT_EQ(TestService::logoffs, 1) << "the services already logged on are logged off again";
    tlv::mapi::SetDiagnosticSink(nullptr);
}

TEST(LogonTest, LaterServicesCanUseTheSessionWhileLoggingOn)
{
    SessionFixture f;
    // Neither 0 nor 1, so a callback that did not run, or a count that was not written, shows up
    // in the check below.
    ULONG storesSeen = 99;
    tlv::mapi::ServiceProvider transport;
    transport.name = "test.transport";
    transport.kind = tlv::mapi::ServiceKind::Transport;
    transport.fDefaultService = true;
    // Calls back into the session while that session is still logging on its services, which
    // therefore has to work with the ones that are ready so far.
    transport.logon
        = [&](const tlv::mapi::LogonContext& context, std::shared_ptr<tlv::mapi::ProviderSession>& session) {
              LPMAPITABLE table = nullptr;
              if (SUCCEEDED(context.lpSession->GetMsgStoresTable(0, &table))) {
                  table->GetRowCount(0, &storesSeen);
                  table->Release();
              }
              // The zero identifier differs from kStoreUid and kBookUid, so this service offers no
              // store and no identity.
              session = std::make_shared<TestService>(MAPIUID {}, context.profile.name);
              return S_OK;
          };
    // Registered before the profile is created, so that the new profile includes the transport.
    ASSERT_EQ(tlv::mapi::RegisterServiceProvider(transport), S_OK);
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    LPMAPISESSION s = f.Logon("alpha");
    EXPECT_EQ(storesSeen, 1u) << "the store logged on before the transport";
    s->Release();
}

TEST(LogonTest, SessionsAreSharedUnlessANewOneIsAsked)
{
    SessionFixture f;
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    LPMAPISESSION a = f.Logon("alpha", MAPI_EXTENDED);
    // Asks with an empty name and still gets the session opened as "alpha"; only MAPI_NEW_SESSION
    // below leads to a separate one.
    LPMAPISESSION b = f.Logon("", MAPI_EXTENDED);
    LPMAPISESSION c = f.Logon("alpha", MAPI_EXTENDED | MAPI_NEW_SESSION);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // a and b are the same object but stand for two logons, so each needs its own Release.
    a->Release();
    b->Release();
    c->Release();
}

TEST(LogonTest, InitializationNests)
{
    // Uses the scratch configuration without SessionFixture, whose own MAPIInitialize would add to
    // the nesting and hide the final shutdown.
    ScratchConfig scratch;
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    // Undoes one of the two initialisations; the subsystem has to stay usable until the second is
    // undone.
    MAPIUninitialize();
    LPMAPISESSION s = nullptr;
    tlv::mapi::UnregisterAllServiceProviders();
    // With no providers the logon cannot succeed, so the check is only that it fails for some
    // other reason than initialisation.
    EXPECT_NE(MAPILogon(0, "none", nullptr, MAPI_EXTENDED, 0, &s), MAPI_E_NOT_INITIALIZED);
    MAPIUninitialize();
    EXPECT_EQ(MAPILogon(0, "none", nullptr, MAPI_EXTENDED, 0, &s), MAPI_E_NOT_INITIALIZED);
    // The first member is the interface version; 7 is not accepted, and the call must fail without
    // initialising.
    MAPIINIT_0 init { 7, 0 };
    EXPECT_EQ(MAPIInitialize(&init), MAPI_E_VERSION);
}

TEST(SessionTest, MessageStoresTableDescribesTheStores)
{
    SessionFixture f;
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    LPMAPISESSION s = f.Logon("alpha");
    LPMAPITABLE table = nullptr;
    ASSERT_EQ(s->GetMsgStoresTable(0, &table), S_OK);
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 1u);
    // The checks below read v by position, so they depend on this order: v[0] is the entry
    // identifier and v[7] the object type.
    Tags cols { PR_ENTRYID, PR_DISPLAY_NAME, PR_DEFAULT_STORE, PR_PROVIDER_DISPLAY, PR_MDB_PROVIDER,
        PR_RESOURCE_FLAGS, PR_INSTANCE_KEY, PR_OBJECT_TYPE };
    ASSERT_EQ(table->SetColumns(cols.get(), 0), S_OK);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    const SPropValue* v = rows->aRow[0].lpProps;
    // A column without a value would come back with the type PT_ERROR, so comparing full tags also
    // shows that each value is there to be read.
    for (ULONG i = 0; i < 8; ++i)
        EXPECT_EQ(v[i].ulPropTag, cols.get()->aulPropTag[i]) << i;
    auto eid = tlv::mapi::MakeEntryIDBytes(kStoreUid, "store001", 8);
    EXPECT_EQ(std::vector<BYTE>(v[0].Value.bin.lpb, v[0].Value.bin.lpb + v[0].Value.bin.cb), eid);
    EXPECT_STREQ(v[1].Value.lpszA, "Store of alpha");
    EXPECT_TRUE(v[2].Value.b);
    EXPECT_STREQ(v[3].Value.lpszA, "Test Store");
    EXPECT_EQ(std::memcmp(v[4].Value.bin.lpb, kStoreUid.ab, 16), 0);
    // Tests the single bit, since the flags may hold others as well.
    EXPECT_TRUE(v[5].Value.ul & STATUS_DEFAULT_STORE);
    EXPECT_EQ(v[7].Value.ul, MAPI_STORE);

    // Its entry identifier is routed back to the store's provider.
    LPMDB mdb = nullptr;
    EXPECT_EQ(s->OpenMsgStore(0, v[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(v[0].Value.bin.lpb), nullptr,
                  MDB_WRITE, &mdb),
        MAPI_E_NO_SUPPORT);
    // Proves that the error came from the provider: a session that refused the call by itself
    // would leave the count at 0.
    EXPECT_EQ(TestService::opens, 1);
    // v points into rows, so this has to come after the last use of the entry identifier.
    FreeProws(rows);
    table->Release();
    s->Release();
}

TEST(SessionTest, EntryIdentifiersAreRoutedByProvider)
{
    SessionFixture f;
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    LPMAPISESSION s = f.Logon("alpha");
    // The identifiers below each depart from this one in a single respect, so each error can be
    // put down to one cause.
    auto good = tlv::mapi::MakeEntryIDBytes(kBookUid, kObjectKey, 8);
    auto otherKey = tlv::mapi::MakeEntryIDBytes(kBookUid, "object02", 8);
    auto wrongLength = tlv::mapi::MakeEntryIDBytes(kBookUid, "obj", 3);
    MAPIUID stranger = kBookUid;
    // Flips every bit of the last byte (0x0C becomes 0xF3), giving a well-formed identifier that
    // no registered provider owns.
    stranger.ab[15] ^= 0xFF;
    auto unknownProvider = tlv::mapi::MakeEntryIDBytes(stranger, kObjectKey, 8);
    // One byte less than the header, which is 4 flag bytes followed by the 16-byte provider
    // identifier.
    std::vector<BYTE> tooShort(good.begin(), good.begin() + 19);
    auto storeId = tlv::mapi::MakeEntryIDBytes(kStoreUid, kObjectKey, 8);

    struct Case {
        const char* name;
        std::vector<BYTE>* id;
        HRESULT open;
    } cases[] = {
        { "an object of the address book", &good, S_OK },
        { "an identifier naming nothing", &otherKey, MAPI_E_NOT_FOUND },
        { "provider bytes of the wrong length", &wrongLength, MAPI_E_INVALID_ENTRYID },
        { "an unknown provider", &unknownProvider, MAPI_E_UNKNOWN_ENTRYID },
        { "shorter than the header", &tooShort, MAPI_E_INVALID_ENTRYID },
        { "the same bytes under the store's provider", &storeId, S_OK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ULONG type = 0;
        LPUNKNOWN unk = nullptr;
        EXPECT_EQ(s->OpenEntry(static_cast<ULONG>(c.id->size()), reinterpret_cast<LPENTRYID>(c.id->data()),
                      nullptr, 0, &type, &unk),
            c.open);
        // The object pointer must be set on success and stay null on every failure.
        EXPECT_EQ(unk != nullptr, c.open == S_OK);
        if (unk) {
            EXPECT_EQ(type, MAPI_MAILUSER);
            unk->Release();
        }
    }
    ULONG type = 0;
    LPUNKNOWN unk = nullptr;
    EXPECT_EQ(s->OpenEntry(0, nullptr, nullptr, 0, &type, &unk), MAPI_E_INVALID_ENTRYID);

    auto cmp = [&](std::vector<BYTE>& a, std::vector<BYTE>& b, ULONG* result) {
        return s->CompareEntryIDs(static_cast<ULONG>(a.size()), reinterpret_cast<LPENTRYID>(a.data()),
            static_cast<ULONG>(b.size()), reinterpret_cast<LPENTRYID>(b.data()), 0, result);
    };
    // Neither TRUE nor FALSE, so the first comparison has to write its result.
    ULONG same = 7;
    // The same bytes at another address, so equality cannot come from comparing pointers.
    auto copy = good;
    EXPECT_EQ(cmp(good, copy, &same), S_OK);
    EXPECT_EQ(same, TRUE);
    EXPECT_EQ(cmp(good, otherKey, &same), S_OK);
    EXPECT_EQ(same, FALSE);
    // Both identifiers are valid and have the same 8 provider bytes; only the provider differs.
    // That is an answer of FALSE and not an error, unlike the unknown provider below.
    EXPECT_EQ(cmp(good, storeId, &same), S_OK);
    EXPECT_EQ(same, FALSE) << "different providers never name the same object";
    EXPECT_EQ(cmp(good, unknownProvider, &same), MAPI_E_UNKNOWN_ENTRYID);
    EXPECT_EQ(cmp(tooShort, good, &same), MAPI_E_INVALID_ENTRYID);
    s->Release();
}

TEST(SessionTest, RandomBytesAsEntryIdentifiersOnlyGiveErrors)
{
    SessionFixture f;
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    LPMAPISESSION s = f.Logon("alpha");
    // A fixed seed makes every run use the same bytes, so an iteration number in a failure message
    // can be reproduced.
    std::mt19937 rng(20261221);
    auto random = [&](bool knownProvider) {
        // Lengths run from 0 to 47, which covers the empty identifier, ones cut off inside the
        // header, and sizes below and above the 28 bytes (20 + 8) that TestService accepts.
        std::vector<BYTE> bytes(rng() % 48);
        for (BYTE& b : bytes)
            b = static_cast<BYTE>(rng());
        // Half the identifiers carry a real provider's identifier, so the provider's own checks run.
        if (knownProvider && bytes.size() >= tlv::mapi::kEntryIdHeaderSize)
            std::memcpy(bytes.data() + 4, (rng() % 2 ? kBookUid : kStoreUid).ab, 16);
        if (bytes.size() == tlv::mapi::kEntryIdHeaderSize + 8)
            bytes.back() ^= 0x80; // never the one real object key
        return bytes;
    };
    for (int i = 0; i < 5000; ++i) {
        // The two different periods mix the pairs: both get a real provider at i = 0, 6, 12 and so
        // on, only a at i = 2, only b at i = 3, and neither at i = 1.
        auto a = random(i % 2 == 0);
        auto b = random(i % 3 == 0);
        ULONG type = 0;
        LPUNKNOWN unk = nullptr;
        HRESULT hr = s->OpenEntry(static_cast<ULONG>(a.size()),
            a.empty() ? nullptr : reinterpret_cast<LPENTRYID>(a.data()), nullptr, 0, &type, &unk);
        ASSERT_TRUE(FAILED(hr)) << "iteration " << i;
        ASSERT_EQ(unk, nullptr);
        ULONG result = 0;
        hr = s->CompareEntryIDs(static_cast<ULONG>(a.size()), reinterpret_cast<LPENTRYID>(a.data()),
            static_cast<ULONG>(b.size()), reinterpret_cast<LPENTRYID>(b.data()), 0, &result);
        // Only when both have the full 28 bytes can the comparison get past the length checks, so
        // in all other cases an error is required.
        bool bothValid
            = a.size() == tlv::mapi::kEntryIdHeaderSize + 8 && b.size() == tlv::mapi::kEntryIdHeaderSize + 8;
        if (!bothValid) {
            ASSERT_TRUE(FAILED(hr)) << "iteration " << i;
        }
        // Two well-formed identifiers may be compared successfully, but they must not be reported
        // as the same object.
        ASSERT_TRUE(FAILED(hr) || result == FALSE) << "iteration " << i;
        LPMDB mdb = nullptr;
        // No input can succeed here, since TestService refuses to open any store; the point is
        // that odd bytes lead to an error and not to a crash.
        ASSERT_TRUE(FAILED(s->OpenMsgStore(
            0, static_cast<ULONG>(a.size()), reinterpret_cast<LPENTRYID>(a.data()), nullptr, 0, &mdb)));
    }
    s->Release();
}

TEST(SessionTest, IdentityAddressBookAndLogoff)
{
    SessionFixture f;
    ASSERT_EQ(tlv::mapi::HrCreateProfile("alpha", {}, true), S_OK);
    LPMAPISESSION s = f.Logon("alpha");
    ULONG cb = 0;
    LPENTRYID eid = nullptr;
    // The store's service answers MAPI_E_NOT_FOUND, so success shows that the session goes on to
    // the next service.
    ASSERT_EQ(s->QueryIdentity(&cb, &eid), S_OK);
    EXPECT_EQ(cb, tlv::mapi::kEntryIdHeaderSize + 8);
    ULONG type = 0;
    LPUNKNOWN unk = nullptr;
    ASSERT_EQ(s->OpenEntry(cb, eid, nullptr, 0, &type, &unk), S_OK) << "the identity opens";
    unk->Release();
    // The caller owns the identifier, which is needed until OpenEntry above has used it.
    MAPIFreeBuffer(eid);

    LPADRBOOK book = nullptr;
    // The fixture has cleared the factory, and without one there is nothing to build an address
    // book with.
    EXPECT_EQ(s->OpenAddressBook(0, nullptr, 0, &book), MAPI_E_NO_SUPPORT);
    size_t books = 0;
    tlv::mapi::SetAddressBookFactory([&](IMAPISession* session, const auto& services, LPADRBOOK* out) {
        EXPECT_EQ(session, s);
        books = services.size();
        *out = nullptr;
        // A different code from the MAPI_E_NO_SUPPORT given without a factory, so the check below
        // shows that the factory's own result is passed on.
        return MAPI_E_NOT_FOUND;
    });
    EXPECT_EQ(s->OpenAddressBook(0, nullptr, 0, &book), MAPI_E_NOT_FOUND);
    EXPECT_EQ(books, 1u) << "the factory gets the address-book services";

    EXPECT_EQ(s->Logoff(0, LOGOFF_ORDERLY, 0), S_OK);
    // One logoff for each of the two services.
    EXPECT_EQ(TestService::logoffs, 2);
    LPMAPITABLE table = nullptr;
    // The object stays alive until Release, but from here on its calls must report the end of the
    // session instead of reaching the services. A second Logoff is refused in the same way.
    EXPECT_EQ(s->GetMsgStoresTable(0, &table), MAPI_E_END_OF_SESSION);
    EXPECT_EQ(s->QueryIdentity(&cb, &eid), MAPI_E_END_OF_SESSION);
    EXPECT_EQ(s->Logoff(0, 0, 0), MAPI_E_END_OF_SESSION);
    s->Release();
    EXPECT_EQ(TestService::logoffs, 2) << "releasing a logged-off session does not log off again";
}

} // namespace
