// Durability of SaveChanges: a process killed at random points while saving messages leaves a
// store that opens, passes SQLite's integrity check and holds exactly the messages whose
// SaveChanges had returned, none half-written; a disk that fails after N writes, for every N over
// a save, makes SaveChanges report the failure and leaves the store as it was, and a retry succeeds.
#include "mapi/store/detail/MsgStoreObject.h"

#include "FaultVfs.h"
#include "MapiStoreFixture.h"

#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// A body that can be worked out again from n alone, so a reader can check it without a stored
// copy. Lengths run from 100 to 5099: n = 27 gives 127 times 'b'.
std::string BodyFor(long n)
{
    return std::string(static_cast<size_t>(100 + n % 5000), static_cast<char>('a' + n % 26));
}

// One message with a subject, a body, two recipients and a small attachment, saved once.
HRESULT SaveNumbered(IMAPIFolder* folder, long n)
{
    Ref<IMessage> m;
    HRESULT hr = folder->CreateMessage(nullptr, 0, m.put());
    if (FAILED(hr))
        return hr;
    // The property values below point into these strings, so they have to live until the calls
    // that take them have returned.
    std::string subject = "m" + std::to_string(n), body = BodyFor(n), to = "To " + std::to_string(n);
    SPropValue v[2] = { mapitest::Str(PR_SUBJECT, subject.c_str()), mapitest::Str(PR_BODY, body.c_str()) };
    if (FAILED(hr = m->SetProps(2, v, nullptr)))
        return hr;
    SPropValue r1[2]
        = { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO), mapitest::Str(PR_DISPLAY_NAME, to.c_str()) };
    SPropValue r2[2] = { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO), mapitest::Str(PR_DISPLAY_NAME, "Also") };
    SizedADRLIST(2, al) = { 2, { { 0, 2, r1 }, { 0, 2, r2 } } };
    if (FAILED(hr = m->ModifyRecipients(MODRECIP_ADD, reinterpret_cast<LPADRLIST>(&al))))
        return hr;
    ULONG num = 0;
    Ref<IAttach> a;
    if (FAILED(hr = m->CreateAttach(nullptr, 0, &num, a.put())))
        return hr;
    // Saving the attachment hands it to the open message; it reaches the store with the message's
    // own SaveChanges.
    if (FAILED(hr = Set(a.get(), BinaryProp(PR_ATTACH_DATA_BIN, body))) || FAILED(hr = a->SaveChanges(0)))
        return hr;
    // The single point at which everything above becomes durable, so a kill or a write fault
    // before it must leave no trace of the message.
    return m->SaveChanges(KEEP_OPEN_READWRITE);
}

// The numbers of the folder's messages, after checking each one is whole.
std::set<long> WholeMessages(IMAPIFolder* folder)
{
    std::set<long> out;
    Ref<IMAPITable> table;
    EXPECT_EQ(folder->GetContentsTable(0, table.put()), S_OK);
    auto rows = AllRows(table.get(), { PR_SUBJECT, PR_DISPLAY_TO, PR_ENTRYID, PR_HASATTACH });
    for (const auto& row : rows) {
        EXPECT_TRUE(row[0].present() && row[1].present()) << "a message is half-written";
        if (!row[0].present())
            continue;
        // Drops the leading "m" of the subject, so "m12" gives 12, from which the expected
        // recipients, body and attachment follow.
        long n = std::stol(row[0].s.substr(1));
        // Both recipients must be there, in order: "To 12; Also" for message 12.
        EXPECT_EQ(row[1].s, "To " + std::to_string(n) + "; Also");
        EXPECT_EQ(row[3].l, 1);
        ULONG type = 0;
        Ref<IMessage> m;
        EXPECT_EQ(folder->OpenEntry(static_cast<ULONG>(row[2].s.size()),
                      reinterpret_cast<LPENTRYID>(const_cast<char*>(row[2].s.data())), nullptr, 0, &type,
                      reinterpret_cast<LPUNKNOWN*>(m.put())),
            S_OK);
        if (!m)
            continue;
        EXPECT_EQ(Get(m.get(), PR_BODY).s, BodyFor(n));
        Ref<IAttach> a;
        // The only attachment of each message has number 0.
        EXPECT_EQ(m->OpenAttach(0, nullptr, 0, a.put()), S_OK);
        if (a) {
            EXPECT_EQ(Get(a.get(), PR_ATTACH_DATA_BIN).s, BodyFor(n));
        }
        out.insert(n);
    }
    return out;
}

// Returns "ok" for a sound database, otherwise the first problem SQLite names or a text saying why
// the check could not run.
std::string IntegrityCheck(const std::string& path)
{
    StoreDb db;
    if (!db.Open(path).ok())
        return "cannot open";
    auto st = db.db().Use("PRAGMA integrity_check");
    return st.valid() && st->Step() ? st->Text(0) : "no result";
}

class SaveDurabilityTest : public MapiStoreTest {
protected:
    void SetUp() override
    {
        MapiStoreTest::SetUp();
        Ref<IMAPIFolder> inbox = MakeFolder(root.get(), "Inbox");
        // Only the identifier is kept, because the tests close the store and find the folder again
        // through each new opening.
        inboxId = EntryIdOf(inbox.get());
    }
    std::string inboxId;
};

TEST_F(SaveDurabilityTest, KilledWriterKeepsExactlyTheReturnedSaves)
{
    // An SQLite connection must not be carried across fork, so the child opens its own.
    Close();
    std::mt19937 rng(20261221);
    std::set<long> committed;
    long next = 0;
    for (int round = 0; round < 20; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child only writes. It leaves through _exit, so that it never runs the test
            // framework's cleanup or flushes buffers copied from the parent.
            close(fds[0]);
            Ref<IMsgStore> s;
            if (FAILED(HrOpenStoreFile(path, MDB_WRITE, s.put())))
                _exit(2);
            ULONG type = 0;
            Ref<IMAPIFolder> f;
            if (FAILED(s->OpenEntry(static_cast<ULONG>(inboxId.size()),
                    reinterpret_cast<LPENTRYID>(inboxId.data()), nullptr, MAPI_MODIFY, &type,
                    reinterpret_cast<LPUNKNOWN*>(f.put()))))
                _exit(3);
            for (long n = next;; ++n) {
                if (FAILED(SaveNumbered(f.get(), n)))
                    _exit(4);
                // Reported only after the save has returned, so each number in the pipe stands for
                // a message that must survive the kill.
                if (write(fds[1], &n, sizeof n) != sizeof n)
                    _exit(5);
            }
        }
        // Without this the parent would hold a write end itself, and the read loop below would
        // never reach end of file.
        close(fds[1]);
        // Waits 3 to 60 ms, so the kill lands at varying points of opening and saving.
        usleep(std::uniform_int_distribution<int>(3000, 60000)(rng));
        kill(pid, SIGKILL);
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the writer stopped by itself, status " << WEXITSTATUS(wstatus);
        // Starts just below the first number of this round, so that last + 1 is right even if no
        // report arrived.
        long n = 0, last = next - 1;
        // Numbers already written stay in the pipe after the writer dies, so they can be collected
        // now.
        while (read(fds[0], &n, sizeof n) == sizeof n) {
            committed.insert(n);
            last = n;
        }
        close(fds[0]);

        ASSERT_EQ(IntegrityCheck(path), "ok");
        Open();
        Ref<IMAPIFolder> f = OpenAs<IMAPIFolder>(store.get(), inboxId);
        std::set<long> present = WholeMessages(f.get());
        f.reset();
        Close();
        for (long c : committed)
            EXPECT_TRUE(present.count(c)) << "saved message " << c << " is missing";
        // Only the message whose save returned just before the kill may lack its report.
        for (long p : present)
            EXPECT_TRUE(committed.count(p) || p == last + 1) << "message " << p << " was never saved";
        // It is on disk now, so later rounds must find it too.
        if (present.count(last + 1))
            committed.insert(last + 1);
        // Goes on above the highest stored number, so no number is used twice: after 41 the next
        // round starts at 42.
        next = (committed.empty() ? 0 : *committed.rbegin()) + 1;
    }
    EXPECT_GT(committed.size(), 20u);
    // Leaves the store open, as SetUp did.
    Open();
}

TEST_F(SaveDurabilityTest, WriteFaultsFailTheSaveAndKeepTheStore)
{
    const char* vfs = FaultVfsName();
    ASSERT_NE(vfs, nullptr);
    {
        Ref<IMAPIFolder> f = OpenAs<IMAPIFolder>(store.get(), inboxId);
        ASSERT_EQ(SaveNumbered(f.get(), 0), S_OK);
    }
    Close();
    for (Fault fault : { Fault::DiskFull, Fault::IoError }) {
        SCOPED_TRACE(fault == Fault::DiskFull ? "disk full" : "I/O error");
        const HRESULT expected = fault == Fault::DiskFull ? MAPI_E_NOT_ENOUGH_DISK : MAPI_E_DISK_ERROR;
        bool succeeded = false;
        int failures = 0;
        // Lets one more write through on each pass, so the fault visits every write of the save in
        // turn until a save finishes without meeting it.
        for (long after = 0; after < 400 && !succeeded; ++after) {
            SCOPED_TRACE("fault after " + std::to_string(after) + " writes");
            auto db = std::make_shared<StoreDb>();
            // Opened through the fault-injecting VFS, so the store object built on it sends its
            // writes there.
            ASSERT_TRUE(db->Open(path, vfs).ok());
            Ref<IMsgStore> s(MsgStoreObject::Create(std::make_shared<StoreContext>(db, true), true));
            Ref<IMAPIFolder> f = OpenAs<IMAPIFolder>(s.get(), inboxId);
            // Taken before the fault is armed, so that only the writes of the save are counted.
            std::set<long> before = WholeMessages(f.get());
            ArmFault(after, fault);
            HRESULT hr = SaveNumbered(f.get(), 1000 + after);
            // Read before disarming, while the count still belongs to this save.
            long ops = Faults().ops;
            DisarmFault();
            if (SUCCEEDED(hr)) {
                // Success is right only if the fault was never reached, so at most after writes
                // may have happened.
                EXPECT_LE(ops, after) << "a save that met a fault reported success";
                succeeded = true;
                continue;
            }
            ++failures;
            EXPECT_EQ(hr, expected);
            // The same open store must also show the old state after the failure, without being
            // reopened.
            EXPECT_EQ(WholeMessages(f.get()), before);
            f.reset();
            s.reset();
            ASSERT_EQ(IntegrityCheck(path), "ok");
            // Reopened without faults: the same messages, and the retry succeeds.
            Open();
            Ref<IMAPIFolder> g = OpenAs<IMAPIFolder>(store.get(), inboxId);
            EXPECT_EQ(WholeMessages(g.get()), before);
            // The retry adds a message for good, which is why before is taken afresh on each pass.
            ASSERT_EQ(SaveNumbered(g.get(), 2000 + after), S_OK);
            g.reset();
            Close();
        }
        // The limit of 400 was not reached first, so the last pass covered the whole save.
        EXPECT_TRUE(succeeded);
        // Guards against a fault that never fires, which would let the first pass succeed and test
        // nothing.
        EXPECT_GT(failures, 3);
    }
    Open();
}

} // namespace
