// The SMTP transport in a session against a real Postfix: two profiles whose transport is an SMTP
// account send through it; refused recipients give non-delivery reports in the sender's inbox at
// once, the server's notification gives the delivery report, and a receipt goes back only with the
// reader's consent (never about a receipt). Delivery is read from the server's maildirs.
#include "TransportFixture.h"

#include "mapi/postoffice/ReceiptDialog.h"

namespace tlv::mapi::smtp {
namespace {

using namespace postoffice;
using postoffice::test::CProfileSession;
using postoffice::test::SOutgoing;

using test::TransportTest;

TEST_F(TransportTest, ReportsForTheKnownAndTheUnknownRecipientAreFiledBesideTheMail)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    SOutgoing o;
    o.subject = "Plans";
    o.to = { { MAPI_TO, "bob@test.example" }, { MAPI_TO, "nobody@test.example" } };
    o.flags = { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true },
        { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true } };
    o.priority = PRIO_URGENT;
    o.importance = IMPORTANCE_LOW;
    o.sensitivity = static_cast<LONG>(SENSITIVITY_COMPANY_CONFIDENTIAL);
    ASSERT_EQ(m_a->Send(o), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; }));

    // The refusal was reported at once, in the inbox.
    std::vector<SMessageImage> inbox = m_a->Messages(m_a->Inbox());
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(BagString(inbox[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR");
    EXPECT_EQ(BagLong(inbox[0].props, PR_NDR_REASON_CODE), MAPI_REASON_TRANSFER_IMPOSSIBLE);
    EXPECT_EQ(BagLong(inbox[0].props, PR_NDR_DIAG_CODE), MAPI_DIAG_OR_NAME_UNRECOGNIZED);
    ASSERT_EQ(inbox[0].recipients.size(), 1u);
    EXPECT_EQ(BagString(inbox[0].recipients[0], PR_EMAIL_ADDRESS), "nobody@test.example");
    EXPECT_TRUE(m_a->Contents(m_a->Outbox()).empty());

    // The delivery report the server sent comes in beside it and names the same message.
    std::vector<SMessageImage> sent = m_a->Messages(m_a->Sent());
    std::string id = BagString(sent[0].props, PR_INTERNET_MESSAGE_ID);
    ASSERT_FALSE(id.empty());
    Collect(*m_a, Server().Mailbox("ann", 1));
    inbox = m_a->Messages(m_a->Inbox());
    ASSERT_EQ(inbox.size(), 2u);
    int drs = 0;
    for (const SMessageImage& r : inbox) {
        std::vector<BYTE> tag = BagBinary(r.props, PR_REPORT_TAG);
        EXPECT_EQ(std::string(tag.begin(), tag.end()), id);
        if (BagString(r.props, PR_MESSAGE_CLASS) == "REPORT.IPM.Note.DR") {
            ++drs;
            ASSERT_EQ(r.recipients.size(), 1u);
            EXPECT_EQ(BagString(r.recipients[0], PR_EMAIL_ADDRESS), "bob@test.example");
            EXPECT_EQ(BagString(r.props, PR_ORIGINAL_SUBJECT), "Plans");
        }
    }
    EXPECT_EQ(drs, 1);

    // Bob's copy: the X.400 fields arrived unchanged, the sender is Ann's account.
    std::vector<SMessageImage> bob = Server().Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(BagLong(bob[0].props, PR_PRIORITY), PRIO_URGENT);
    EXPECT_EQ(BagLong(bob[0].props, PR_IMPORTANCE), IMPORTANCE_LOW);
    EXPECT_EQ(BagLong(bob[0].props, PR_SENSITIVITY), static_cast<LONG>(SENSITIVITY_COMPANY_CONFIDENTIAL));
    EXPECT_EQ(BagString(bob[0].props, PR_SENDER_EMAIL_ADDRESS), "ann@test.example");
    EXPECT_EQ(BagString(bob[0].props, PR_SENDER_NAME), "Ann Archer");
}

class ReceiptTest : public TransportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(ReceiptTest, AReceiptComesBackOnlyWithConsent)
{
    const bool consent = std::string(GetParam()) == "always";
    Start(GetParam());
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(SendToBob("Read me", PR_READ_RECEIPT_REQUESTED));
    std::string id = BagString(m_a->Messages(m_a->Sent())[0].props, PR_INTERNET_MESSAGE_ID);

    std::vector<SMessageImage> bob = Server().Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_TRUE(BagBool(bob[0].props, PR_READ_RECEIPT_REQUESTED));
    EXPECT_EQ(BagString(bob[0].props, PR_TLV_RECEIPT_TO), "Ann Archer <ann@test.example>");
    Collect(*m_b, bob);
    ReadAll(*m_b);
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    if (!consent) // what would have been sent has had time to arrive
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::vector<SMessageImage> ann = Server().Mailbox("ann", consent ? 1 : 0);
    if (!consent) {
        EXPECT_TRUE(ann.empty());
        return;
    }
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(BagString(ann[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.IPNRN");
    std::vector<BYTE> tag = BagBinary(ann[0].props, PR_REPORT_TAG);
    EXPECT_EQ(std::string(tag.begin(), tag.end()), id);
    ASSERT_EQ(ann[0].recipients.size(), 1u);
    EXPECT_EQ(BagString(ann[0].recipients[0], PR_EMAIL_ADDRESS), "bob@test.example");

    // Ann reads the receipt (her profile sends receipts always): nothing goes back about it.
    Collect(*m_a, ann);
    ReadAll(*m_a);
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Server().Mailbox("bob", 0).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Consent, ReceiptTest, ::testing::Values("always", "never"));

// The receipt is owed once: the first reading sends it (or the reader declines), and whatever
// reads the message again after that (a second session whose copy of the message still looked
// unread, marking it unread and read again, asking for the receipt only, a later session, deleting
// it unread) sends nothing more.
class ReceiptOnceTest : public TransportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(ReceiptOnceTest, AReceiptIsDealtWithOnceWhateverReadsTheMessageAgain)
{
    const bool consent = std::string(GetParam()) == "always";
    Start(GetParam());
    if (IsSkipped() || HasFatalFailure())
        return;
    int asked = 0;
    SetReceiptDialog([&](ULONG_PTR, const SReceiptQuestion&, ReceiptAnswer& answer, bool& remember) {
        ++asked;
        answer = ReceiptAnswer::DontSend;
        remember = false;
        return S_OK;
    });
    SOutgoing o;
    o.subject = "Just once";
    o.to = { { MAPI_TO, "bob@test.example" } };
    o.flags = { { PR_READ_RECEIPT_REQUESTED, true }, { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } };
    ASSERT_EQ(m_a->Send(o), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; }));
    Collect(*m_b, Server().Mailbox("bob", 1));
    std::vector<std::vector<BYTE>> ids = m_b->Contents(m_b->Inbox());
    ASSERT_EQ(ids.size(), 1u);
    auto flagsNow = [&](const CProfileSession& s) {
        std::vector<ULONG> flags;
        s.Messages(s.Inbox(), &flags);
        return flags.size() == 1 ? flags[0] : 0;
    };
    EXPECT_EQ(flagsNow(*m_b) & (MSGFLAG_RN_PENDING | MSGFLAG_NRN_PENDING),
        MSGFLAG_RN_PENDING | MSGFLAG_NRN_PENDING);

    // A second session on the profile opens the message while it is unread.
    auto other = std::make_unique<CProfileSession>("B");
    ASSERT_TRUE(other->Ok());
    IMessage* stale = other->OpenMessage(ids[0]);
    IMessage* m = m_b->OpenMessage(ids[0]);
    EXPECT_EQ(m->SetReadFlag(0), S_OK);
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    ULONG flags = flagsNow(*m_b);
    EXPECT_TRUE(flags & MSGFLAG_READ);
    EXPECT_FALSE(flags & (MSGFLAG_RN_PENDING | MSGFLAG_NRN_PENDING)) << flags;

    EXPECT_EQ(stale->SetReadFlag(0), S_OK);
    EXPECT_FALSE(flagsNow(*m_b) & MSGFLAG_RN_PENDING) << "the stale copy put the debt back";
    EXPECT_EQ(m->SetReadFlag(CLEAR_READ_FLAG), S_OK);
    EXPECT_EQ(m->SetReadFlag(0), S_OK);
    EXPECT_EQ(m->SetReadFlag(GENERATE_RECEIPT_ONLY), S_OK);
    stale->Release();
    m->Release();
    other.reset();
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));

    // A later session: asked for the receipt only, then marked unread and deleted.
    m_b = std::make_unique<CProfileSession>("B");
    ASSERT_TRUE(m_b->Ok());
    m = m_b->OpenMessage(ids[0]);
    EXPECT_EQ(m->SetReadFlag(GENERATE_RECEIPT_ONLY), S_OK);
    EXPECT_EQ(m->SetReadFlag(CLEAR_READ_FLAG), S_OK);
    m->Release();
    IMAPIFolder* inbox = m_b->OpenFolder(m_b->Inbox());
    SBinary bin { static_cast<ULONG>(ids[0].size()), ids[0].data() };
    ENTRYLIST list { 1, &bin };
    EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    inbox->Release();
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    SetReceiptDialog(nullptr);

    EXPECT_EQ(asked, consent ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::vector<SMessageImage> ann = Server().Mailbox("ann", consent ? 1 : 0);
    ASSERT_EQ(ann.size(), consent ? 1u : 0u);
    if (consent) {
        EXPECT_EQ(BagString(ann[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.IPNRN");
    }
}

INSTANTIATE_TEST_SUITE_P(Consent, ReceiptOnceTest, ::testing::Values("always", "ask"));

TEST_F(TransportTest, AnAskedReaderWhoSendsAndRemembersKeepsTheAnswer)
{
    Start("ask");
    if (IsSkipped() || HasFatalFailure())
        return;
    int asked = 0;
    SetReceiptDialog([&](ULONG_PTR, const SReceiptQuestion& q, ReceiptAnswer& answer, bool& remember) {
        ++asked;
        EXPECT_EQ(q.profile, "B");
        EXPECT_EQ(q.subject, "Ask me");
        answer = ReceiptAnswer::Send;
        remember = true;
        return S_OK;
    });
    ASSERT_TRUE(SendToBob("Ask me", PR_READ_RECEIPT_REQUESTED));
    Collect(*m_b, Server().Mailbox("bob", 1));
    ReadAll(*m_b);
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    SetReceiptDialog(nullptr);
    EXPECT_EQ(asked, 1);
    std::vector<SMessageImage> ann = Server().Mailbox("ann", 1);
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(BagString(ann[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.IPNRN");
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    ASSERT_NE(file.Find("B"), nullptr);
    EXPECT_EQ(file.Find("B")->Get(kReceiptsSetting), "always");
}

TEST_F(TransportTest, DeletedUnreadGivesANonReceiptReport)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(SendToBob("Read or not", PR_NON_RECEIPT_NOTIFICATION_REQUESTED));
    std::vector<SMessageImage> bob = Server().Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_TRUE(BagBool(bob[0].props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED));
    EXPECT_FALSE(BagBool(bob[0].props, PR_READ_RECEIPT_REQUESTED));
    Collect(*m_b, bob);
    std::vector<std::vector<BYTE>> ids = m_b->Contents(m_b->Inbox());
    ASSERT_EQ(ids.size(), 1u);
    IMAPIFolder* inbox = m_b->OpenFolder(m_b->Inbox());
    std::vector<BYTE> eid = ids[0];
    SBinary bin { static_cast<ULONG>(eid.size()), eid.data() };
    ENTRYLIST list { 1, &bin };
    EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    inbox->Release();
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));
    std::vector<SMessageImage> ann = Server().Mailbox("ann", 1);
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(BagString(ann[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.IPNNRN");
    EXPECT_EQ(BagString(ann[0].props, PR_ORIGINAL_SUBJECT), "Read or not");
}

} // namespace
} // namespace tlv::mapi::smtp
