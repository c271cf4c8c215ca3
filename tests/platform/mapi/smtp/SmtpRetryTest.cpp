// Submissions the server cannot take for now: they wait longer after each failure, with what they
// learnt kept on the message, so a later session (or another one on the same profile) goes on
// where the first stopped, never sending a recipient the message twice; after the give-up interval
// the sender gets a non-delivery report with the server's reason.
#include "TransportFixture.h"

#include "mapi/smtp/SmtpRetry.h"

namespace tlv::mapi::smtp {
namespace {

using namespace std::chrono_literals;
using namespace postoffice;
using postoffice::test::CProfileSession;
using postoffice::test::SOutgoing;
using test::TransportTest;

TEST(RetryDelay, GrowsFromHalfAMinuteAndStopsAtHalfAnHour)
{
    const struct {
        int failures;
        long long seconds;
    } cases[] = { { 1, 30 }, { 2, 60 }, { 3, 120 }, { 4, 240 }, { 6, 960 }, { 7, 1800 }, { 40, 1800 } };
    for (const auto& c : cases)
        EXPECT_EQ(RetryDelay(c.failures).count(), c.seconds) << c.failures << " failures";
    EXPECT_EQ(GiveUpAfter(), std::chrono::hours(48));
}

TEST(RetryState, SurvivesItsStoredFormAndIgnoresWhatIsNotOne)
{
    SRetryState s;
    s.failures = 3;
    s.firstFailure = 1700000000;
    s.nextTry = 1700000120;
    s.why = "450 4.2.1 busy\r\nline two";
    s.done = { "ann@test.example", "carl@test.example" };
    SRetryState back = DecodeRetryState(EncodeRetryState(s));
    EXPECT_EQ(back.failures, 3);
    EXPECT_EQ(back.firstFailure, s.firstFailure);
    EXPECT_EQ(back.nextTry, s.nextTry);
    EXPECT_EQ(back.why, "450 4.2.1 busy  line two");
    EXPECT_EQ(back.done, s.done);
    EXPECT_TRUE(back.IsDone("carl@test.example"));
    EXPECT_FALSE(back.IsDone("bob@test.example"));

    for (std::string junk :
        { std::string(), std::string("failures many\n"), std::string("\x01\x02\xff", 3) }) {
        SRetryState fresh = DecodeRetryState(std::vector<BYTE>(junk.begin(), junk.end()));
        EXPECT_EQ(fresh.failures, 0) << junk;
        EXPECT_EQ(fresh.nextTry, 0) << junk;
        EXPECT_TRUE(fresh.done.empty()) << junk;
    }
}

class RetryTest : public TransportTest {
protected:
    void TearDown() override
    {
        SetRetryTimes(30s, 30min, 48h);
        TransportTest::TearDown();
    }

    // The one message of A's outbox: its flags and its retry state.
    bool OutboxState(ULONG& flags, SRetryState& retry)
    {
        std::vector<ULONG> f;
        std::vector<SMessageImage> out = m_a->Messages(m_a->Outbox(), &f);
        if (out.size() != 1)
            return false;
        flags = f[0];
        retry = DecodeRetryState(BagBinary(out[0].props, PR_TLV_SMTP_RETRY));
        return true;
    }

    // Pumps until A's outbox message has failed n times in a row.
    bool PumpUntilFailures(int n, SRetryState& retry)
    {
        ULONG flags = 0;
        return PumpUntil([&] { return OutboxState(flags, retry) && retry.failures >= n; });
    }
};

TEST_F(RetryTest, ARecipientRefusedForNowGetsTheMessageOnceTheServerTakesItEvenAfterARestart)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetRetryTimes(1s, 2s, 1h);
    ASSERT_TRUE(Server().Refuse({ "bob@test.example" }));
    SOutgoing o;
    o.subject = "Patience";
    o.to = { { MAPI_TO, "bob@test.example" }, { MAPI_TO, "ann@test.example" } };
    o.flags = { { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true } };
    std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    ASSERT_EQ(m_a->Send(o), S_OK);

    // Ann got it at once; Bob waits, with nothing reported and the wait kept on the message.
    SRetryState retry;
    ASSERT_TRUE(PumpUntilFailures(1, retry));
    EXPECT_EQ(retry.done, std::vector<std::string> { "ann@test.example" });
    EXPECT_NE(retry.why.find("4.2.1"), std::string::npos) << retry.why;
    EXPECT_GE(retry.firstFailure, before);
    EXPECT_GE(retry.nextTry, retry.firstFailure + 1);
    ASSERT_EQ(Server().Mailbox("ann", 1).size(), 1u);
    EXPECT_TRUE(m_a->Contents(m_a->Inbox()).empty());

    // The next failure waits twice as long.
    ASSERT_TRUE(PumpUntilFailures(2, retry));
    std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(retry.nextTry, retry.firstFailure + RetryDelay(2).count());
    EXPECT_LE(retry.nextTry, after + RetryDelay(2).count());

    // The session ends; two later sessions on the profile find the waiting message, the server
    // takes Bob now, and one of them sends it: Bob gets one copy, Ann no second one.
    m_a.reset();
    ASSERT_TRUE(Server().Refuse({}));
    m_a = std::make_unique<CProfileSession>("A");
    auto second = std::make_unique<CProfileSession>("A");
    ASSERT_TRUE(m_a->Ok() && second->Ok());
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; }));
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    EXPECT_TRUE(m_a->Contents(m_a->Outbox()).empty());
    std::vector<SMessageImage> bob = Server().Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(BagString(bob[0].props, PR_SUBJECT), "Patience");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Server().Mailbox("bob", 0).size(), 1u);
    EXPECT_EQ(Server().Mailbox("ann", 0).size(), 1u);
    EXPECT_TRUE(m_a->Contents(m_a->Inbox()).empty());
}

TEST_F(RetryTest, AMessageWaitsWhileTheServerIsDownAndGoesWhenItIsBack)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetRetryTimes(1s, 1s, 1h);
    ASSERT_TRUE(Server().Halt());
    SOutgoing o;
    o.subject = "While you were out";
    o.to = { { MAPI_TO, "bob@test.example" } };
    ASSERT_EQ(m_a->Send(o), S_OK);
    SRetryState retry;
    ASSERT_TRUE(PumpUntilFailures(2, retry));
    EXPECT_NE(retry.why.find("127.0.0.1"), std::string::npos) << retry.why;
    EXPECT_TRUE(retry.done.empty());
    EXPECT_TRUE(m_a->Contents(m_a->Inbox()).empty());

    ASSERT_TRUE(Server().Resume());
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; }));
    std::vector<SMessageImage> bob = Server().Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(BagString(bob[0].props, PR_SUBJECT), "While you were out");
    EXPECT_TRUE(m_a->Contents(m_a->Inbox()).empty());
}

TEST_F(RetryTest, AfterTheGiveUpIntervalTheSenderIsToldWhyAndTheMessageIsUnsentAgain)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetRetryTimes(1s, 1s, 2s);
    ASSERT_TRUE(Server().Refuse({ "bob@test.example" }));
    SOutgoing o;
    o.subject = "Never there";
    o.to = { { MAPI_TO, "bob@test.example" } };
    ASSERT_EQ(m_a->Send(o), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !m_a->Contents(m_a->Inbox()).empty(); }));

    std::vector<SMessageImage> inbox = m_a->Messages(m_a->Inbox());
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(BagString(inbox[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR");
    EXPECT_EQ(BagString(inbox[0].props, PR_ORIGINAL_SUBJECT), "Never there");
    EXPECT_EQ(BagLong(inbox[0].props, PR_NDR_REASON_CODE), MAPI_REASON_TRANSFER_FAILED);
    ASSERT_EQ(inbox[0].recipients.size(), 1u);
    EXPECT_EQ(BagString(inbox[0].recipients[0], PR_EMAIL_ADDRESS), "bob@test.example");
    std::string why = BagString(inbox[0].props, PR_REPORT_TEXT);
    EXPECT_NE(why.find("did not take the message"), std::string::npos) << why;
    EXPECT_NE(why.find("Mailbox busy"), std::string::npos) << why;

    ULONG flags = 0;
    SRetryState retry;
    ASSERT_TRUE(OutboxState(flags, retry));
    EXPECT_FALSE(flags & MSGFLAG_SUBMIT);
    EXPECT_TRUE(flags & MSGFLAG_UNSENT);
    EXPECT_TRUE(Server().Mailbox("bob", 0).empty());
}

} // namespace
} // namespace tlv::mapi::smtp
