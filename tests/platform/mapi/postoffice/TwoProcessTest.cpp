// Tests with a second process on the same post office: a child process (this test program run
// again on one hidden test) collects, reads and sends receipts while the parent sends; and a
// collecting child killed at random moments loses no message and leaves no duplicate behind.
#include "PoSession.h"

#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/Reports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlv::mapi::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The child's side: what it does is told by the environment the parent sets.
TEST(PoChild, DISABLED_Run)
{
    // Both variables must be set, so a plain run that enables disabled tests skips here instead of
    // failing.
    const char* mode = std::getenv("TLV_PO_CHILD_MODE");
    const char* profile = std::getenv("TLV_PO_CHILD_PROFILE");
    if (!mode || !profile)
        GTEST_SKIP() << "run by the two-process tests only";
    // After the exec nothing of the parent's MAPI state remains, so the child initializes for
    // itself and finds its profile by name.
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    SetSpoolerIdleInterval(0ms);
    {
        // The block ends the session before MAPIUninitialize below.
        CProfileSession s(profile);
        ASSERT_TRUE(s.Ok());
        // This mode never returns: the parent ends it with SIGKILL, so no destructor or logoff
        // runs.
        if (std::string(mode) == "collect-forever") {
            for (;;) {
                HrDispatchNotifications(0);
                std::this_thread::sleep_for(1ms);
            }
        }
        // Any other mode, such as "collect", ends after this one pump.
        PumpUntilIdle();
        if (std::string(mode) == "collect-read") {
            for (const auto& eid : s.Contents(s.Inbox())) {
                IMessage* m = s.OpenMessage(eid);
                EXPECT_EQ(m->SetReadFlag(0), S_OK);
                m->Release();
            }
            // Marking the messages read gives rise to the receipts; this second pump gets them out
            // before the process ends.
            PumpUntilIdle();
        }
    }
    MAPIUninitialize();
}

// Starts this program again on the child's test. out: the child's process id.
pid_t StartChild(const std::string& mode, const std::string& profile)
{
    // The exec gives the child a fresh process image, so it shares no session or lock object with
    // the parent. If the exec fails, _exit(127) leaves without running the parent's exit handlers,
    // and WaitChild reports 127.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TLV_PO_CHILD_MODE", mode.c_str(), 1);
        ::setenv("TLV_PO_CHILD_PROFILE", profile.c_str(), 1);
        // The filter alone is not enough to run a DISABLED_ test; the second switch is needed too.
        const char* argv[] = { "/proc/self/exe", "--gtest_filter=PoChild.DISABLED_Run",
            "--gtest_also_run_disabled_tests", "--gtest_brief=1", nullptr };
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    return pid;
}

// Blocks until the child has ended and reaps it. Returns its exit code, or -1 when a signal ended
// it, so a crash can't pass for 0.
int WaitChild(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScratchConfig(dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        SetSpoolerIdleInterval(0ms);
        std::string po = dir.path("po");
        ASSERT_EQ(tlv::mapi::HrCreateProfile("A",
                      { { "Mailbox", "ann" }, { "DisplayName", "Ann Archer" }, { "PostOffice", po } }, true),
            S_OK);
        ASSERT_EQ(tlv::mapi::HrCreateProfile("B",
                      { { "Mailbox", "bob" }, { "DisplayName", "Bob Baker" }, { "PostOffice", po },
                          { "Receipts", "always" } },
                      false),
            S_OK);
        a = std::make_unique<CProfileSession>("A");
        ASSERT_TRUE(a->Ok());
    }
    void TearDown() override
    {
        a.reset();
        MAPIUninitialize();
    }

    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::unique_ptr<CProfileSession> a;
};

TEST_F(TwoProcesses, ChildCollectsReadsAndSendsTheReceipt)
{
    SOutgoing o;
    o.subject = "Across";
    o.to = { { MAPI_TO, "bob@localhost" } };
    // Two reports are asked for: delivery is answered by the post office, reading by Bob's side.
    o.flags = { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true }, { PR_READ_RECEIPT_REQUESTED, true } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();

    // A failed check in the child makes its exit code nonzero, so it fails the parent's test as
    // well.
    ASSERT_EQ(WaitChild(StartChild("collect-read", "B")), 0);
    // Fetches the reports that the child's run left for Ann.
    PumpUntilIdle();

    std::vector<std::string> reports;
    for (const SMessageImage& m : a->Messages(a->Inbox()))
        reports.push_back(BagString(m.props, PR_MESSAGE_CLASS) + "|" + BagString(m.props, PR_SUBJECT) + "|"
            + BagString(m.props, PR_SENDER_NAME));
    // Arrival order is not part of the test; sorted, "DR" comes before "IPNRN".
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports,
        (std::vector<std::string> { "REPORT.IPM.Note.DR|Delivered: Across|Post Office",
            "REPORT.IPM.Note.IPNRN|Read: Across|Bob Baker" }));

    // Bob's store is opened here without pumping first, so the message and its read flag must come
    // from what the child saved.
    CProfileSession b("B");
    std::vector<ULONG> flags;
    std::vector<SMessageImage> got = b.Messages(b.Inbox(), &flags);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(BagString(got[0].props, PR_SENDER_EMAIL_ADDRESS), "ann@localhost");
    EXPECT_TRUE(flags[0] & MSGFLAG_READ);
}

TEST_F(TwoProcesses, CollectorKilledAtRandomLosesNothingAndKeepsNoDuplicate)
{
    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) {
        SOutgoing o;
        o.subject = "Crash " + std::to_string(i);
        o.to = { { MAPI_TO, "bob@localhost" } };
        ASSERT_EQ(a->Send(o), S_OK);
    }
    PumpUntilIdle();

    std::unique_ptr<CPostOffice> po;
    ASSERT_TRUE(CPostOffice::Open(dir.path("po"), po));
    SMailboxInfo bob;
    ASSERT_TRUE(po->FindMailbox("bob", bob));
    auto left = [&] {
        // Starting at -1 keeps a failed query that leaves n untouched from looking like an empty
        // queue.
        std::int64_t n = -1;
        po->QueueLength(bob.id, n);
        return n;
    };
    ASSERT_EQ(left(), kMessages);

    // Children are killed until the queue is empty, each after a random time: before, during or
    // between the saves and removals of its collection.
    std::mt19937 rng(12345);
    // The fixed seed repeats the same delays, though where each kill lands still depends on
    // scheduling.
    std::uniform_int_distribution<int> delay(5, 40);
    int kills = 0;
    // The cap stops the test if no progress is made: at most 400 rounds of 40 ms, or 16 seconds of
    // sleep.
    for (int round = 0; round < 400 && left() > 0; ++round) {
        pid_t pid = StartChild("collect-forever", "B");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        // Waiting here keeps to one collector at a time.
        WaitChild(pid);
        ++kills;
    }
    // A queue emptied in three rounds or fewer would prove little about crashes.
    EXPECT_GT(kills, 3);
    // One undisturbed run must finish whatever the killed ones left.
    ASSERT_EQ(WaitChild(StartChild("collect", "B")), 0);
    EXPECT_EQ(left(), 0);

    CProfileSession b("B");
    PumpUntilIdle();
    // A multiset keeps repeats: a count of 0 is a lost message, 2 a duplicate.
    std::multiset<std::string> subjects;
    for (const SMessageImage& m : b.Messages(b.Inbox()))
        subjects.insert(BagString(m.props, PR_SUBJECT));
    for (int i = 0; i < kMessages; ++i)
        EXPECT_EQ(subjects.count("Crash " + std::to_string(i)), 1u) << i;
    // Also catches messages with a subject that was never sent.
    EXPECT_EQ(subjects.size(), static_cast<size_t>(kMessages));
}

} // namespace
} // namespace tlv::mapi::postoffice
