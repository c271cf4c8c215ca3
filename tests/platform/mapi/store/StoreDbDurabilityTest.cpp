// Durability of the store file: a writer killed at random points leaves a store that opens, passes
// SQLite's integrity check and holds exactly the messages whose commit returned; write faults after
// every number of operations fail the save and leave the store as it was.
#include "mapi/store/detail/StoreDb.h"

#include "FaultVfs.h"
#include "StoreTestSupport.h"

#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// Tests that a commit which returned is never lost and that a save which failed leaves nothing
// behind. Both tests write numbered messages through SaveNumbered and read them back through
// WholeMessages, which can rebuild the expected content from the number alone. The first test
// kills a forked writer, which reports each commit through a pipe, and compares the file with the
// reported numbers. The second arms a fault one operation later on each pass until a save gets
// through without meeting it.
constexpr std::uint32_t kSubject = 0x0037001E;
constexpr std::uint32_t kBody = 0x1000001E;
constexpr std::uint32_t kRecipType = 0x0C150003;
constexpr std::uint32_t kDisplayName = 0x3001001E;
constexpr std::uint32_t kDisplayTo = 0x0E04001E;

// The body depends only on the number, so a reader can verify it without storing it. For n = 5003
// the length is 100 + 3 = 103 and the letter is 'a' + 11, that is 'l'. The varying length makes
// transactions differ in size. n must not be negative.
std::string BodyFor(long n)
{
    return std::string(static_cast<size_t>(100 + n % 5000), static_cast<char>('a' + n % 26));
}

// One message as one transaction: the row, its properties and two recipients.
DbStatus SaveNumbered(StoreDb& db, ObjectId folder, long n)
{
    // Any return before Commit leaves the transaction to its destructor, which drops everything
    // written so far.
    Transaction tx(db.db());
    if (!tx.Status())
        return tx.Status();
    ObjectId id = 0;
    DbStatus s = db.InsertMessage(folder, 0, id);
    std::vector<DbPropList> rows {
        { { kRecipType, DbValue::Integer(1) }, { kDisplayName, DbValue::String("To " + std::to_string(n)) } },
        { { kRecipType, DbValue::Integer(1) }, { kDisplayName, DbValue::String("Also") } },
    };
    // Each step runs only if the one before it succeeded, so s ends up holding the first error and
    // a failed step is never committed.
    if (s)
        s = db.ReplaceRecipients(id, rows);
    if (s)
        s = db.SaveMessage(id,
            { { kSubject, DbValue::String("m" + std::to_string(n)) },
                { kBody, DbValue::String(BodyFor(n)) } },
            ChangeKind::Created);
    if (s)
        s = tx.Commit();
    return s;
}

// Every message of the folder, as "subject" after checking it is whole.
std::set<long> WholeMessages(StoreDb& db, ObjectId folder)
{
    std::set<long> out;
    std::vector<ObjectId> ids;
    EXPECT_TRUE(db.ListMessages(folder, {}, ids).ok());
    for (ObjectId id : ids) {
        DbPropList props;
        EXPECT_TRUE(db.ReadMessageProps(id, { kSubject, kBody, kDisplayTo }, props).ok());
        const DbProp* subject = FindProp(props, kSubject);
        const DbProp* body = FindProp(props, kBody);
        const DbProp* to = FindProp(props, kDisplayTo);
        EXPECT_TRUE(subject && body && to) << "message " << id << " is half-written";
        if (!subject || !body || !to)
            continue;
        // Skips the leading 'm': "m42" gives 42.
        long n = std::stol(subject->value.bytes.substr(1));
        EXPECT_EQ(body->value.bytes, BodyFor(n));
        // SaveNumbered never writes this property; it is derived from the recipient rows. For 42
        // it reads "To 42; Also", which shows that the recipients arrived together with the
        // message.
        EXPECT_EQ(to->value.bytes, "To " + std::to_string(n) + "; Also");
        out.insert(n);
    }
    return out;
}

// SQLite answers with a single row "ok" when it finds nothing wrong, and otherwise with a
// description of the first problem. "no result" stands for a statement that could not be prepared
// or stepped.
std::string IntegrityCheck(StoreDb& db)
{
    auto st = db.db().Use("PRAGMA integrity_check");
    return st.valid() && st->Step() ? st->Text(0) : "no result";
}

TEST(StoreDbDurabilityTest, KilledWriterLosesOnlyWhatWasNotCommitted)
{
    std::string path = (ScratchDir() / "store.tlvstore").string();
    ObjectId folder = 0;
    {
        // The scope closes this connection before the first fork, because an SQLite connection
        // must not be carried into a child process.
        StoreDb db;
        ASSERT_TRUE(db.Create(path, "S").ok());
        Transaction tx(db.db());
        ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "Inbox", 1, folder).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    std::mt19937 rng(12345);
    std::set<long> committed;
    long next = 0;
    for (int round = 0; round < 25; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves only through _exit, so it runs none of the parent's test code,
        // destructors or exit handlers. The different codes tell which step failed.
        if (pid == 0) {
            close(fds[0]);
            StoreDb db;
            if (!db.Open(path).ok())
                _exit(2);
            for (long n = next;; ++n) {
                if (!SaveNumbered(db, folder, n).ok())
                    _exit(3);
                // The number is sent only after the commit returned, so each number read by the
                // parent stands for a finished commit. A write this small to a pipe is atomic and
                // never arrives in part.
                if (write(fds[1], &n, sizeof n) != sizeof n)
                    _exit(4);
            }
        }
        // The parent has to close its own write end. Otherwise the read loop below would never see
        // the end of the pipe and would block after the last number.
        close(fds[1]);
        usleep(std::uniform_int_distribution<int>(2000, 40000)(rng));
        kill(pid, SIGKILL);
        int wstatus = 0;
        // Waiting for the child means its file locks are gone before the parent opens the store.
        waitpid(pid, &wstatus, 0);
        ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the writer stopped by itself, status " << WEXITSTATUS(wstatus);
        long n = 0;
        // If nothing arrives through the pipe, last + 1 is next, the first number this round's
        // writer tried.
        long last = next - 1;
        while (read(fds[0], &n, sizeof n) == sizeof n) {
            committed.insert(n);
            last = n;
        }
        close(fds[0]);

        StoreDb db;
        ASSERT_TRUE(db.Open(path).ok());
        ASSERT_EQ(IntegrityCheck(db), "ok");
        std::set<long> present = WholeMessages(db, folder);
        for (long c : committed)
            EXPECT_TRUE(present.count(c)) << "committed message " << c << " is missing";
        // The one message whose commit may have returned before its number reached the pipe.
        for (long p : present)
            EXPECT_TRUE(committed.count(p) || p == last + 1) << "message " << p << " was never committed";
        // Once seen in the file, the unreported message counts as committed, so later rounds
        // require it to be there too.
        if (present.count(last + 1))
            committed.insert(last + 1);
        // The next writer goes on after the highest number known to be in the file: 41 leads to
        // 42.
        next = (committed.empty() ? 0 : *committed.rbegin()) + 1;
    }
    // Guards against a run in which the writer was killed too early to do any work: 25 rounds must
    // give more than 25 commits.
    EXPECT_GT(committed.size(), 25u);
}

TEST(StoreDbDurabilityTest, WriteFaultsFailTheSaveAndKeepTheStore)
{
    const char* vfs = FaultVfsName();
    ASSERT_NE(vfs, nullptr);
    for (Fault fault : { Fault::DiskFull, Fault::IoError }) {
        SCOPED_TRACE(fault == Fault::DiskFull ? "disk full" : "I/O error");
        std::string path
            = (ScratchDir() / (fault == Fault::DiskFull ? "full.tlvstore" : "io.tlvstore")).string();
        ObjectId folder = 0;
        {
            StoreDb db;
            ASSERT_TRUE(db.Create(path, "S").ok());
            Transaction tx(db.db());
            ASSERT_TRUE(db.CreateFolder(db.rootFolder(), "Inbox", 1, folder).ok());
            ASSERT_TRUE(tx.Commit().ok());
            ASSERT_TRUE(SaveNumbered(db, folder, 0).ok());
        }
        bool succeeded = false;
        int failures = 0;
        // The fault moves one operation further on each pass, so it strikes the save at successive
        // points. The loop ends at the first save that succeeds.
        for (long after = 0; after < 200 && !succeeded; ++after) {
            SCOPED_TRACE("fault after " + std::to_string(after) + " writes");
            StoreDb db;
            // The store is opened and read before the fault is armed, so that only SaveNumbered
            // can run into it.
            ASSERT_TRUE(db.Open(path, vfs).ok());
            std::set<long> before = WholeMessages(db, folder);
            ArmFault(after, fault);
            DbStatus s = SaveNumbered(db, folder, 1000 + after);
            long ops = Faults().ops;
            DisarmFault();
            if (s.ok()) {
                // Only a save that met no fault may succeed.
                EXPECT_LE(ops, after);
                succeeded = true;
                continue;
            }
            ++failures;
            EXPECT_TRUE(s.error == DbError::DiskFull || s.error == DbError::Io) << s.text;
            // The connection that met the fault must already show the old state, before any
            // reopening.
            EXPECT_EQ(WholeMessages(db, folder), before);
            db.Close();
            StoreDb reopened;
            // Opened without the fault VFS, so this reads what really reached the file.
            ASSERT_TRUE(reopened.Open(path).ok());
            EXPECT_EQ(IntegrityCheck(reopened), "ok");
            EXPECT_EQ(WholeMessages(reopened, folder), before);
            // The retry after the fault succeeds.
            ASSERT_TRUE(SaveNumbered(reopened, folder, 2000 + after).ok());
            Transaction tx(reopened.db());
            std::vector<ObjectId> ids;
            ASSERT_TRUE(reopened.ListMessages(folder, {}, ids).ok());
            // With no sort keys the list is in creation order, so the last id is the message the
            // retry just saved. Deleting it brings the folder back to its earlier contents for the
            // next pass.
            ASSERT_TRUE(reopened.DeleteMessage(ids.back()).ok());
            ASSERT_TRUE(tx.Commit().ok());
        }
        EXPECT_TRUE(succeeded);
        // At least four different fault positions must have failed, otherwise the loop would have
        // proved very little.
        EXPECT_GT(failures, 3);
    }
}

} // namespace
