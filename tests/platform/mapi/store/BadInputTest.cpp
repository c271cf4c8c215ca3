// Bad input to the provider: malformed and foreign entry identifiers, deleted objects, values of
// the wrong type or beyond the store's limits, computed properties, and store files that cannot be
// opened. Each gives its status, and what was saved stays as it was.
#include "MapiStoreFixture.h"
#include "mapi/store/detail/StoreDb.h"

#include <sqlite3.h>

#include <sys/mman.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// These tests hand the store input it has to turn down and compare the exact status, because
// callers tell the cases apart by it. Most work from a table whose rows run through one loop, with
// SCOPED_TRACE naming the row that failed. After the refusals they look at what is left: the
// folder's content count, the properties read after Reopen(), or the bytes of the file. Where the
// provider's own interface cannot set up the situation, a test opens the file directly with
// sqlite3 to change its version number or hold its lock.
class BadInputTest : public MapiStoreTest { };

// Returns just the status and releases any object that was opened. An empty string arrives as zero
// bytes with a non-null pointer, which is expected to be invalid, unlike the zero length with a
// null pointer that opens the root folder.
HRESULT OpenBytes(IMsgStore* store, const std::string& bytes)
{
    ULONG type = 0;
    LPUNKNOWN unk = nullptr;
    HRESULT hr = store->OpenEntry(static_cast<ULONG>(bytes.size()),
        reinterpret_cast<LPENTRYID>(const_cast<char*>(bytes.data())), nullptr, 0, &type, &unk);
    if (unk)
        unk->Release();
    return hr;
}

TEST_F(BadInputTest, MalformedAndForeignEntryIdentifiers)
{
    Ref<IMAPIFolder> f = MakeFolder(root.get(), "F");
    const std::string good = EntryIdOf(f.get());
    // Changes one byte in a copy, so each row differs from a valid identifier in a single place
    // and good stays usable.
    auto patched = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    std::string otherPath = (dir / "other.tlvstore").string();
    ASSERT_EQ(HrCreateStoreFile(otherPath, "Other"), S_OK);
    // A real second store supplies an identifier that is well formed in every byte but belongs
    // elsewhere.
    Ref<IMsgStore> other;
    ASSERT_EQ(HrOpenStoreFile(otherPath, MDB_WRITE, other.put()), S_OK);
    Ref<IMAPIFolder> otherRoot;
    ULONG type = 0;
    ASSERT_EQ(
        other->OpenEntry(0, nullptr, nullptr, 0, &type, reinterpret_cast<LPUNKNOWN*>(otherRoot.put())), S_OK);

    // The rows place flags at byte 0, the version at 20, the kind at 21 and an eight-byte object
    // number from 22. Three statuses are kept apart: a malformed identifier is invalid, a
    // well-formed one from another store is unknown, and one that fits this store but names no
    // object is not found.
    struct Case {
        const char* name;
        std::string bytes;
        HRESULT expected;
    } cases[] = {
        { "empty", "", MAPI_E_INVALID_ENTRYID },
        { "header only", good.substr(0, 20), MAPI_E_INVALID_ENTRYID },
        { "one byte short", good.substr(0, good.size() - 1), MAPI_E_INVALID_ENTRYID },
        { "one byte long", good + "x", MAPI_E_INVALID_ENTRYID },
        { "flag bytes set", patched(0, 1), MAPI_E_INVALID_ENTRYID },
        { "unknown version", patched(20, 9), MAPI_E_INVALID_ENTRYID },
        { "unknown kind", patched(21, 9), MAPI_E_INVALID_ENTRYID },
        { "zero object", good.substr(0, 22) + std::string(8, '\0'), MAPI_E_INVALID_ENTRYID },
        { "another store's folder", EntryIdOf(otherRoot.get()), MAPI_E_UNKNOWN_ENTRYID },
        { "no such folder", patched(22, 0x7F), MAPI_E_NOT_FOUND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenBytes(store.get(), c.bytes), c.expected);
    }
    // 7 is neither TRUE nor FALSE, so the later check for TRUE shows that the successful
    // comparison wrote the result.
    ULONG result = 7;
    std::string foreign = EntryIdOf(otherRoot.get());
    EXPECT_EQ(
        store->CompareEntryIDs(static_cast<ULONG>(good.size()),
            reinterpret_cast<LPENTRYID>(const_cast<char*>(good.data())), static_cast<ULONG>(foreign.size()),
            reinterpret_cast<LPENTRYID>(foreign.data()), 0, &result),
        MAPI_E_UNKNOWN_ENTRYID);
    // A copy has its own buffer, so the two can only match by content and not by address.
    std::string same = good;
    ASSERT_EQ(store->CompareEntryIDs(static_cast<ULONG>(good.size()),
                  reinterpret_cast<LPENTRYID>(const_cast<char*>(good.data())),
                  static_cast<ULONG>(same.size()), reinterpret_cast<LPENTRYID>(same.data()), 0, &result),
        S_OK);
    EXPECT_EQ(result, ULONG(TRUE));
    LPMAPIERROR err = nullptr;
    ASSERT_EQ(store->GetLastError(MAPI_E_UNKNOWN_ENTRYID, 0, &err), S_OK);
    MAPIFreeBuffer(err);
}

TEST_F(BadInputTest, DeletedObjectsAreNotFoundOrDeleted)
{
    Ref<IMAPIFolder> f = MakeFolder(root.get(), "F");
    std::string id = SaveMessage(f.get(), "doomed", 1);
    // Opened before the deletion, so the test holds a live object whose stored message is gone.
    Ref<IMessage> held = OpenAs<IMessage>(store.get(), id);
    ASSERT_TRUE(held);
    // The entry list points into id's buffer and is used for two deletions, so id must stay alive
    // and unchanged until the second.
    SBinary bin { static_cast<ULONG>(id.size()), reinterpret_cast<LPBYTE>(id.data()) };
    ENTRYLIST list { 1, &bin };
    ASSERT_EQ(f->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    EXPECT_EQ(OpenBytes(store.get(), id), MAPI_E_NOT_FOUND);
    EXPECT_EQ(f->DeleteMessages(&list, 0, nullptr, 0), MAPI_E_NOT_FOUND);
    // Setting a property only changes the open object and still succeeds. The deletion shows when
    // SaveChanges goes to the store.
    ASSERT_EQ(Set(held.get(), mapitest::Str(PR_SUBJECT, "too late")), S_OK);
    EXPECT_EQ(held->SaveChanges(KEEP_OPEN_READWRITE), MAPI_E_OBJECT_DELETED);
    EXPECT_EQ(held->SetReadFlag(0), MAPI_E_OBJECT_DELETED);
    // Nothing was brought back by the failed save.
    EXPECT_EQ(Get(f.get(), PR_CONTENT_COUNT).l, 0);

    // The identifier is fetched while the folder still exists, since reading properties from f
    // fails after the deletion.
    std::string fid = EntryIdOf(f.get());
    ASSERT_EQ(root->DeleteFolder(
                  static_cast<ULONG>(fid.size()), reinterpret_cast<LPENTRYID>(fid.data()), 0, nullptr, 0),
        S_OK);
    // The same deletion gives two statuses: an object already open says it was deleted, while
    // opening by identifier finds nothing.
    EXPECT_EQ(Get(f.get(), PR_DISPLAY_NAME).hr, MAPI_E_OBJECT_DELETED);
    EXPECT_EQ(OpenBytes(store.get(), fid), MAPI_E_NOT_FOUND);
}

TEST_F(BadInputTest, ValuesOfWrongTypeOrSizeAndComputedPropertiesAreRefused)
{
    Ref<IMAPIFolder> f = MakeFolder(root.get(), "F");
    std::string id = SaveMessage(f.get(), "kept", 1);
    Ref<IMessage> m = OpenAs<IMessage>(store.get(), id);
    // A value one byte beyond the limit, from pages that are mapped but never touched, so the test
    // costs no memory.
    const size_t hugeSize = static_cast<size_t>(kMaxPropertyBytes) + 1;
    // The pages are readable only, so a write into the value would crash the test. The provider
    // has to judge the size from cb.
    void* pages = ::mmap(nullptr, hugeSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    SPropValue huge {};
    huge.ulPropTag = PROP_TAG(PT_BINARY, 0x6701);
    huge.Value.bin.cb = static_cast<ULONG>(hugeSize);
    huge.Value.bin.lpb = static_cast<LPBYTE>(pages);
    // Value-initialised, so the tag says text while the string pointer is null.
    SPropValue nullText {};
    nullText.ulPropTag = PR_BODY;
    struct Case {
        const char* name;
        SPropValue value;
        HRESULT expected;
    } cases[] = {
        { "subject as a number", mapitest::Long(CHANGE_PROP_TYPE(PR_SUBJECT, PT_LONG), 5),
            MAPI_E_INVALID_TYPE },
        { "an object value", mapitest::Long(CHANGE_PROP_TYPE(PR_BODY, PT_OBJECT), 0), MAPI_E_INVALID_TYPE },
        { "a null text", nullText, MAPI_E_INVALID_PARAMETER },
        { "beyond the size limit", huge, MAPI_E_TOO_BIG },
        { "the entry identifier", BinaryProp(PR_ENTRYID, "x"), MAPI_E_COMPUTED },
        { "the size", mapitest::Long(PR_MESSAGE_SIZE, 1), MAPI_E_COMPUTED },
        { "the flags after the first save", mapitest::Long(PR_MESSAGE_FLAGS, 0), MAPI_E_COMPUTED },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value is set twice to cover both ways of reporting. Without a problem array the
        // call itself returns the error. With one, the call returns S_OK and the same code appears
        // in the array's single entry, so a caller that passes an array must read it.
        EXPECT_EQ(m->SetProps(1, &c.value, nullptr), c.expected);
        LPSPropProblemArray problems = nullptr;
        EXPECT_EQ(m->SetProps(1, &c.value, &problems), S_OK);
        ASSERT_NE(problems, nullptr);
        EXPECT_EQ(problems->cProblem, 1u);
        EXPECT_EQ(problems->aProblem[0].scode, c.expected);
        MAPIFreeBuffer(problems);
    }
    // The limit is told in words too.
    LPMAPIERROR why = nullptr;
    // The rows after the oversized one failed with MAPI_E_COMPUTED, yet the text for
    // MAPI_E_TOO_BIG must still be available when asked for by its status.
    ASSERT_EQ(m->GetLastError(MAPI_E_TOO_BIG, 0, &why), S_OK);
    ASSERT_NE(why, nullptr);
    // The text names the property by its full tag: identifier 0x6701 in the high half and
    // PT_BINARY, 0x0102, in the low half.
    EXPECT_NE(std::string(why->lpszError).find("0x67010102"), std::string::npos) << why->lpszError;
    MAPIFreeBuffer(why);
    ::munmap(pages, hugeSize);
    // Binary values keep embedded NUL bytes; a value at the limit is kept.
    std::string nuls("\0\0x\0", 4);
    // nuls is built with an explicit length of 4. From the bare literal it would end at the first
    // NUL and be empty, and the comparison after reopening would test nothing.
    ASSERT_EQ(Set(m.get(), BinaryProp(PR_SENDER_ENTRYID, nuls)), S_OK);
    std::string big(4 * 1024 * 1024, 'y');
    ASSERT_EQ(Set(m.get(), mapitest::Str(PR_BODY, big.c_str())), S_OK);
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    // The message is released before the store is reopened, so the values below come from the file
    // and not from the object that set them.
    m.reset();
    Reopen();
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id);
    // The refused attempt to set the subject as a number left the saved text alone.
    EXPECT_EQ(Get(back.get(), PR_SUBJECT).s, "kept");
    EXPECT_EQ(Get(back.get(), PR_SENDER_ENTRYID).s, nuls);
    EXPECT_EQ(Get(back.get(), PR_BODY).s.size(), big.size());
}

TEST_F(BadInputTest, UnopenableStoreFilesGiveClearErrors)
{
    // Closed first, so the copy is made from a file the fixture no longer has open.
    Close();
    std::string newer = (dir / "newer.tlvstore").string();
    std::filesystem::copy_file(path, newer);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(newer.c_str(), &raw), SQLITE_OK);
        // user_version is an integer in the SQLite header left to the application. Raising it
        // turns a valid store into one of a later format, without touching its tables.
        sqlite3_exec(raw, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    std::string text = (dir / "notes.txt").string();
    // Long enough to hold a complete SQLite header of 100 bytes, so the file is refused for its
    // content and not for being too short.
    WriteFile(text, std::string(5000, 'n'));
    struct Case {
        const char* name;
        std::string file;
        HRESULT expected;
    } cases[] = {
        { "missing", (dir / "missing.tlvstore").string(), MAPI_E_NOT_FOUND },
        { "newer", newer, MAPI_E_VERSION },
        { "not a store", text, MAPI_E_CORRUPT_STORE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are kept to show that a refused open changes nothing in the file. For the
        // missing file the string stays empty and the comparison is skipped.
        std::string before = std::filesystem::exists(c.file) ? FileBytes(c.file) : std::string();
        Ref<IMsgStore> s;
        std::string error;
        EXPECT_EQ(HrOpenStoreFile(c.file, MDB_WRITE, s.put(), &error), c.expected);
        EXPECT_FALSE(s);
        EXPECT_FALSE(error.empty());
        if (!before.empty()) {
            EXPECT_EQ(FileBytes(c.file), before);
        }
    }
    Open();
}

// A second writer holding the file's lock beyond the wait makes the save report busy, and the
// message stays unsaved for a retry.
TEST_F(BadInputTest, LockedStoreReportsBusyAndTheRetrySucceeds)
{
    Ref<IMAPIFolder> f = MakeFolder(root.get(), "F");
    Ref<IMessage> m;
    ASSERT_EQ(f->CreateMessage(nullptr, 0, m.put()), S_OK);
    ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "waiting")), S_OK);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first
    // write, and the save below would go through.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), MAPI_E_BUSY);
    LPMAPIERROR err = nullptr;
    ASSERT_EQ(m->GetLastError(MAPI_E_BUSY, 0, &err), S_OK);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->lpszError).find("in use"), std::string::npos) << err->lpszError;
    MAPIFreeBuffer(err);
    // Ends the transaction, which wrote nothing, and frees the lock for the retry.
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // The retry uses the same object without setting the subject again, so the failed save must
    // have kept the pending change.
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    // Exactly one message: the failed attempt neither left a row behind nor was counted.
    EXPECT_EQ(Get(f.get(), PR_CONTENT_COUNT).l, 1);
}

} // namespace
