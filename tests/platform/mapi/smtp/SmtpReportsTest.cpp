// The delivery status notifications Postfix sends back by mail, brought into the sender's store
// as an import brings any mail: each becomes a delivery or non-delivery report filed beside the
// mail, names the message it is about, and gives the sent message's recipients their tracking
// states (delivered; not delivered, with the reason and diagnostic codes of the server's status).
#include "TransportFixture.h"

#include "MailTransfer.h"
#include "mapi/postoffice/ReportTracking.h"
#include "mapi/smtp/SmtpRetry.h"

namespace tlv::mapi::smtp {
namespace {

using namespace postoffice;
using postoffice::test::SOutgoing;
using test::TransportTest;

using ReportsTest = TransportTest;

TEST_F(ReportsTest, PostfixNotificationsImportedGiveTheSentMessageItsTrackingStates)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(Server().AcceptUnknown());
    SOutgoing o;
    o.subject = "Quarterly";
    o.to = { { MAPI_TO, "bob@test.example" }, { MAPI_CC, "lost@test.example" } };
    o.flags = { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true },
        { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true } };
    ASSERT_EQ(m_a->Send(o), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; }));
    // Both were taken at submission: nothing is reported yet.
    EXPECT_TRUE(m_a->Contents(m_a->Inbox()).empty());

    // The server's notifications: one that Bob has it, one that lost@ does not exist.
    ASSERT_EQ(Server().Mailbox("ann", 2).size(), 2u);
    IMAPIFolder* inbox = m_a->OpenFolder(m_a->Inbox());
    admin::SImportResult result;
    std::string error;
    ASSERT_EQ(admin::HrImportMail(
                  m_a->Store(), inbox, Server().Maildir("ann"), mime::MailFormat::Maildir, {}, result, error),
        S_OK)
        << error;
    inbox->Release();
    EXPECT_EQ(result.imported, 2u);

    std::string id = BagString(m_a->Messages(m_a->Sent())[0].props, PR_INTERNET_MESSAGE_ID);
    std::vector<SMessageImage> reports = m_a->Messages(m_a->Inbox());
    ASSERT_EQ(reports.size(), 2u);
    std::vector<std::string> classes;
    for (const SMessageImage& r : reports) {
        classes.push_back(BagString(r.props, PR_MESSAGE_CLASS));
        std::vector<BYTE> tag = BagBinary(r.props, PR_REPORT_TAG);
        EXPECT_EQ(std::string(tag.begin(), tag.end()), id) << classes.back();
        EXPECT_EQ(BagString(r.props, PR_ORIGINAL_SUBJECT), "Quarterly") << classes.back();
    }
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::string> { "REPORT.IPM.Note.DR", "REPORT.IPM.Note.NDR" }));

    LPREPORTTRACKER tracker = nullptr;
    ASSERT_EQ(HrOpenReportTracker(m_a->Store(), &tracker), S_OK);
    IMessage* sent = m_a->OpenMessage(m_a->Contents(m_a->Sent())[0]);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(tracker->GetTracking(sent, &rows), S_OK);
    sent->Release();
    tracker->Release();
    ASSERT_EQ(rows->cRows, 2u);
    const struct {
        const char* address;
        LONG state;
        LONG reason, diag;
    } expected[] = { { "bob@test.example", TRACK_DELIVERED, 0, 0 },
        { "lost@test.example", TRACK_NOT_DELIVERED, MAPI_REASON_TRANSFER_IMPOSSIBLE,
            MAPI_DIAG_OR_NAME_UNRECOGNIZED } };
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue* p = rows->aRow[i].lpProps;
        ASSERT_EQ(p[itrkAddress].ulPropTag, PR_EMAIL_ADDRESS);
        std::string address = p[itrkAddress].Value.lpszA;
        const auto* e = std::find_if(
            std::begin(expected), std::end(expected), [&](const auto& x) { return address == x.address; });
        ASSERT_NE(e, std::end(expected)) << address;
        EXPECT_EQ(p[itrkState].Value.l, e->state) << address;
        EXPECT_EQ(PROP_TYPE(p[itrkTime].ulPropTag), static_cast<ULONG>(PT_SYSTIME)) << address;
        if (e->state == TRACK_NOT_DELIVERED) {
            EXPECT_EQ(p[itrkReason].Value.l, e->reason) << address;
            EXPECT_EQ(p[itrkDiag].Value.l, e->diag) << address;
            ASSERT_EQ(PROP_TYPE(p[itrkText].ulPropTag), static_cast<ULONG>(PT_STRING8)) << address;
            EXPECT_NE(std::string(p[itrkText].Value.lpszA).find("lost@test.example"), std::string::npos);
        }
    }
    FreeProws(rows);
}

// A profile whose inbox is registered for mail only, as the program registers it: the reports the
// transport makes itself (a refusal at submission, giving up) are filed there too, beside the mail.
TEST_F(ReportsTest, ReportsTheTransportMakesAreFiledWhereTheMailGoes)
{
    Start("never", { "IPM" });
    if (IsSkipped() || HasFatalFailure())
        return;
    SetRetryTimes(std::chrono::seconds(1), std::chrono::seconds(1), std::chrono::seconds(1));
    ASSERT_TRUE(Server().Refuse({ "bob@test.example" }));
    SOutgoing o;
    o.subject = "Two ways to fail";
    o.to = { { MAPI_TO, "nobody@test.example" }, { MAPI_TO, "bob@test.example" } };
    ASSERT_EQ(m_a->Send(o), S_OK);
    bool filed = PumpUntil([&] { return m_a->Contents(m_a->Inbox()).size() == 2; });
    SetRetryTimes(std::chrono::seconds(30), std::chrono::minutes(30), std::chrono::hours(48));
    ASSERT_TRUE(filed);
    std::vector<std::string> about;
    for (const SMessageImage& r : m_a->Messages(m_a->Inbox())) {
        EXPECT_EQ(BagString(r.props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR");
        ASSERT_EQ(r.recipients.size(), 1u);
        about.push_back(BagString(r.recipients[0], PR_EMAIL_ADDRESS));
    }
    std::sort(about.begin(), about.end());
    EXPECT_EQ(about, (std::vector<std::string> { "bob@test.example", "nobody@test.example" }));
}

} // namespace
} // namespace tlv::mapi::smtp
