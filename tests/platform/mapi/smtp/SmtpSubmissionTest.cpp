// The SMTP transport against a real Postfix: per-recipient refusals become non-delivery reports at
// once, the server's delivery status notification comes back as a delivery report about the
// delivered recipient, the X.400 fields arrive unchanged, and a 50 MiB attachment arrives whole.
#include "mapi/smtp/SmtpSubmission.h"

#include "PostfixServer.h"

#include "mapi/MapiFlags.h"
#include "mapi/mime/MailFiles.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/MimeReports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace tlv::mapi::smtp {
namespace {

using namespace postoffice;
namespace fs = std::filesystem;

// The fixture tests share one path: SetUp() points m_server at the test's own Postfix, Message()
// builds the outgoing image, HrSubmitMessage sends it and fills an SSubmission, and Mailbox()
// reads what the server then delivered. What the client learned during the session, such as
// accepted recipients and refusal reports, is checked before the mailboxes, which show what the
// server did afterwards. The address test at the end needs no server, so it is a plain TEST that
// calls IsSafeAddress directly.
class SubmissionTest : public test::PostfixTest {
protected:
    void SetUp() override
    {
        test::PostfixTest::SetUp();
        // A skip or a fatal failure in the base SetUp() only ends that function, so it is checked
        // here before Server() is asked for its port.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_server.host = "127.0.0.1";
        m_server.port = Server().port();
        m_server.security = Security::None;
        m_server.timeout = std::chrono::seconds(30);
    }
    std::vector<SMessageImage> Mailbox(const std::string& box, size_t count)
    {
        return Server().Mailbox(box, count);
    }

    // Adds one MAPI_TO row for each address in the order given. The tests rely on that order when
    // they index the results.
    static SMessageImage Message(const std::vector<std::string>& to)
    {
        SMessageImage m;
        BagSetString(m.props, PR_MESSAGE_CLASS, "IPM.Note");
        // The letters outside ASCII need encoding for the wire, so comparing the subject later
        // also covers the round trip through it.
        BagSetString(m.props, PR_SUBJECT, "Plans for Größe");
        // A line holding a single dot ends the message data in SMTP. Unless the client escapes it,
        // the text would stop after "Hello,".
        BagSetString(m.props, PR_BODY, "Hello,\r\n.\r\nsee you\r\n");
        BagSetString(m.props, PR_SENDER_NAME, "Ann Archer");
        BagSetString(m.props, PR_SENDER_EMAIL_ADDRESS, "ann@test.example");
        // These three bytes are expected back as PR_CORRELATE_MTSID in the delivery report.
        BagSetBinary(m.props, PR_MESSAGE_SUBMISSION_ID, { 0xA1, 0xB2, 0xC3 });
        for (const std::string& a : to) {
            m.recipients.emplace_back();
            BagSetLong(m.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
            BagSetString(m.recipients.back(), PR_DISPLAY_NAME, a.substr(0, a.find('@')));
            BagSetString(m.recipients.back(), PR_ADDRTYPE, "SMTP");
            BagSetString(m.recipients.back(), PR_EMAIL_ADDRESS, a);
        }
        return m;
    }

    SSmtpServer m_server;
};

TEST_F(SubmissionTest, KnownRecipientGetsItAndReportsComeBackForBoth)
{
    SMessageImage m = Message({ "bob@test.example", "nobody@test.example" });
    BagSetBool(m.props, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true);
    BagSetBool(m.props, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true);
    BagSetLong(m.props, PR_PRIORITY, PRIO_URGENT);
    BagSetLong(m.props, PR_IMPORTANCE, IMPORTANCE_HIGH);
    BagSetLong(m.props, PR_SENSITIVITY, static_cast<LONG>(SENSITIVITY_PRIVATE));

    SSubmission s;
    // One refused recipient does not fail the submission: the call returns S_OK and fSent is true
    // because Bob was accepted.
    ASSERT_EQ(HrSubmitMessage(m_server, "ann@test.example", m, s), S_OK) << s.result.reply;
    EXPECT_TRUE(s.result.fSent) << s.result.reply;
    for (const char* ext : { "PIPELINING", "DSN", "8BITMIME", "SMTPUTF8" })
        EXPECT_NE(
            std::find(s.result.extensions.begin(), s.result.extensions.end(), ext), s.result.extensions.end())
            << ext;
    // Results stand in the order of the recipients passed to Message(): index 0 is Bob, index 1 is
    // the unknown address.
    ASSERT_EQ(s.result.recipients.size(), 2u);
    EXPECT_TRUE(s.result.recipients[0].fAccepted);
    EXPECT_FALSE(s.result.recipients[1].fAccepted);
    EXPECT_EQ(s.result.recipients[1].code, 550);

    // The refusal is a non-delivery report at once, with the codes of 5.1.1.
    ASSERT_EQ(s.reports.size(), 1u);
    const SMessageImage& ndr = s.reports[0];
    EXPECT_EQ(BagString(ndr.props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR");
    EXPECT_EQ(BagString(ndr.props, PR_SUBJECT), "Undeliverable: Plans for Größe");
    EXPECT_EQ(BagLong(ndr.props, PR_NDR_REASON_CODE), MAPI_REASON_TRANSFER_IMPOSSIBLE);
    EXPECT_EQ(BagLong(ndr.props, PR_NDR_DIAG_CODE), MAPI_DIAG_OR_NAME_UNRECOGNIZED);
    ASSERT_EQ(ndr.recipients.size(), 1u);
    EXPECT_EQ(BagString(ndr.recipients[0], PR_EMAIL_ADDRESS), "nobody@test.example");
    EXPECT_NE(BagString(ndr.recipients[0], PR_SUPPLEMENTARY_INFO).find("5.1.1"), std::string::npos);

    // Bob's copy keeps the X.400 fields.
    std::vector<SMessageImage> bob = Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(BagString(bob[0].props, PR_SUBJECT), "Plans for Größe");
    EXPECT_EQ(BagString(bob[0].props, PR_BODY), "Hello,\r\n.\r\nsee you\r\n");
    EXPECT_EQ(BagLong(bob[0].props, PR_PRIORITY), PRIO_URGENT);
    EXPECT_EQ(BagLong(bob[0].props, PR_IMPORTANCE), IMPORTANCE_HIGH);
    EXPECT_EQ(BagLong(bob[0].props, PR_SENSITIVITY), static_cast<LONG>(SENSITIVITY_PRIVATE));
    EXPECT_TRUE(BagBool(bob[0].props, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED));

    // Postfix's success notification comes to Ann as a delivery report about Bob.
    std::vector<SMessageImage> ann = Mailbox("ann", 1);
    // One message only: the non-delivery report was handed back in s.reports and does not also
    // arrive through the server.
    ASSERT_EQ(ann.size(), 1u);
    const SMessageImage& dr = ann[0];
    EXPECT_EQ(BagString(dr.props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.DR");
    EXPECT_EQ(BagString(dr.props, PR_ORIGINAL_SUBJECT), "Plans for Größe");
    // Both reports carry the same tag although one was made by the client and the other came back
    // through Postfix, so both can be matched to one message.
    EXPECT_EQ(BagBinary(dr.props, PR_REPORT_TAG), BagBinary(ndr.props, PR_REPORT_TAG));
    EXPECT_EQ(BagBinary(dr.props, PR_CORRELATE_MTSID), (std::vector<BYTE> { 0xA1, 0xB2, 0xC3 }));
    ASSERT_EQ(dr.recipients.size(), 1u);
    EXPECT_EQ(BagString(dr.recipients[0], PR_EMAIL_ADDRESS), "bob@test.example");
}

TEST_F(SubmissionTest, NoDeliveryReportWithoutTheRequest)
{
    SMessageImage m = Message({ "bob@test.example" });
    SSubmission s;
    ASSERT_EQ(HrSubmitMessage(m_server, "ann@test.example", m, s), S_OK) << s.result.reply;
    EXPECT_TRUE(s.result.fSent);
    // Bob's copy has to be there first. Until the delivery is done, an empty mailbox for Ann would
    // prove nothing.
    ASSERT_EQ(Mailbox("bob", 1).size(), 1u);
    // NOTIFY=FAILURE only: Postfix sends Ann nothing about a delivery.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(Mailbox("ann", 0).empty());
}

TEST_F(SubmissionTest, FiftyMebibyteAttachmentArrivesWhole)
{
    SMessageImage m = Message({ "bob@test.example" });
    // 50 << 20 is 52,428,800 bytes.
    std::vector<BYTE> data(50u << 20);
    unsigned x = 12345;
    for (BYTE& b : data) {
        // A fixed seed gives the same bytes in each run, and unsigned arithmetic wraps without
        // undefined behaviour. With a 32-bit unsigned, the first step gives 3554416254, and
        // shifting that right by 23 leaves 423, stored as the byte 0xA7. The higher bits are used
        // because the low bits of such a generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        b = static_cast<BYTE>(x >> 23);
    }
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    BagSetString(m.attachments.back().props, PR_ATTACH_LONG_FILENAME, "big.bin");
    BagSetBinary(m.attachments.back().props, PR_ATTACH_DATA_BIN, data);
    SSubmission s;
    ASSERT_EQ(HrSubmitMessage(m_server, "ann@test.example", m, s), S_OK) << s.result.reply;
    ASSERT_TRUE(s.result.fSent) << s.result.reply;
    std::vector<SMessageImage> bob = Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    ASSERT_EQ(bob[0].attachments.size(), 1u);
    EXPECT_EQ(BagString(bob[0].attachments[0].props, PR_ATTACH_LONG_FILENAME), "big.bin");
    EXPECT_TRUE(BagBinary(bob[0].attachments[0].props, PR_ATTACH_DATA_BIN) == data);
}

TEST(SmtpClient, AddressesThatCouldChangeACommandAreRefused)
{
    // The rows cover an empty local part or domain, a second '@', and characters with meaning in a
    // command line. "a@c\r\nRSET" would end the command and begin another, and "a@c NOTIFY=NEVER"
    // would add a parameter to it.
    for (const char* bad :
        { "", "a", "@x", "a@", "a@b@c", "a b@c", "a@c>", "<a@c", "a@c\r\nRSET", "a@c NOTIFY=NEVER", "a\"@c" })
        EXPECT_FALSE(IsSafeAddress(bad)) << bad;
    // Dots, plus tags and letters outside ASCII must still pass, so the check cannot simply allow
    // ASCII letters and digits.
    for (const char* good : { "a@c", "first.last+tag@example.org", "jürgen@example.org" })
        EXPECT_TRUE(IsSafeAddress(good)) << good;
}

} // namespace
} // namespace tlv::mapi::smtp
