// Tests of the report builder: which reports each request asks for (never one about a report),
// and what a report carries of its original.
#include "mapi/postoffice/Reports.h"

#include "mapi/MapiFlags.h"
#include "mapi/postoffice/TransportProps.h"

#include <gtest/gtest.h>

namespace tlv::mapi::postoffice {
namespace {

// Non-delivery is the one report wanted by default. The REPORT class overrules all requests, in
// either case of letters, which keeps reports from breeding reports about themselves.
TEST(Reports, RequestsDecideWhichReportsAreWanted)
{
    struct Case {
        const char* name;
        const char* messageClass;
        // Just the flags a case names are written, because absent and false differ: for
        // non-delivery, absent means wanted and false means not.
        std::vector<std::pair<ULONG, bool>> flags;
        bool dr, ndr, rn, nrn;
    } cases[] = {
        { "nothing set", "IPM.Note", {}, false, true, false, false },
        { "all set", "IPM.Note",
            { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true }, { PR_READ_RECEIPT_REQUESTED, true },
                { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } },
            true, true, true, true },
        { "non-delivery explicitly off", "IPM.Note",
            { { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, false } }, false, false, false, false },
        { "all set on a report", "REPORT.IPM.Note.DR",
            { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true }, { PR_READ_RECEIPT_REQUESTED, true },
                { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } },
            false, false, false, false },
        { "report class in other case", "report.ipm.note.ndr", {}, false, false, false, false },
    };
    for (const Case& c : cases) {
        // A fresh bag for each case, or a flag set by one case would still be there in the next.
        tlv::mapi::PropBag bag;
        BagSetString(bag, PR_MESSAGE_CLASS, c.messageClass);
        for (const auto& [tag, on] : c.flags)
            BagSetBool(bag, tag, on);
        EXPECT_EQ(IsReportRequested(bag, ReportKind::Delivery), c.dr) << c.name;
        EXPECT_EQ(IsReportRequested(bag, ReportKind::NonDelivery), c.ndr) << c.name;
        EXPECT_EQ(IsReportRequested(bag, ReportKind::Receipt), c.rn) << c.name;
        EXPECT_EQ(IsReportRequested(bag, ReportKind::NonReceipt), c.nrn) << c.name;
    }
}

// Calls BuildReport three times with the same request and the same output image, changing a little
// in between. This also shows that a call replaces what the last one left in r rather than adding
// to it.
TEST(Reports, CarryTheOriginalAndSayWhatHappened)
{
    SMessageImage orig;
    BagSetString(orig.props, PR_MESSAGE_CLASS, "IPM.Note.Custom");
    BagSetString(orig.props, PR_SUBJECT, "Plans");
    BagSetString(orig.props, PR_SENDER_NAME, "Ann Archer");
    BagSetString(orig.props, PR_SENDER_EMAIL_ADDRESS, "ann@localhost");
    BagSetLong(orig.props, PR_SENSITIVITY, 2);
    // Comes back as PR_CORRELATE_MTSID, but not before the original asks for correlation further
    // down.
    BagSetBinary(orig.props, PR_MESSAGE_SUBMISSION_ID, { 1, 2, 3 });
    // Becomes the report tag, as the 18 characters themselves with no terminating zero; this is
    // what ties a report to its original.
    BagSetString(orig.props, PR_INTERNET_MESSAGE_ID, "<010203@localhost>");
    BagSetTime(orig.props, PR_CLIENT_SUBMIT_TIME, FILETIME { 0x69050000, 0x01D5C036 }); // 1 Jan 2020 00:00:00
    // Two recipients, so that the joined "Bob; Cy" shows the separator, while the report itself is
    // about Cy alone.
    for (const char* name : { "Bob", "Cy" }) {
        orig.recipients.emplace_back();
        BagSetLong(orig.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
        BagSetString(orig.recipients.back(), PR_DISPLAY_NAME, name);
    }
    SReportRequest rq;
    rq.kind = ReportKind::NonDelivery;
    // A pointer, not a copy: orig must outlive the calls, and the flags set on it later are seen
    // by the next BuildReport without touching the request.
    rq.original = &orig;
    rq.subject = { "Cy", "SMTP", "cy@elsewhere.org", {}, {} };
    // The reporter becomes the sender of the report; the original's sender moves to the
    // PR_ORIGINAL_ properties.
    rq.reporter = { "Post Office", "SMTP", "postmaster@localhost", {}, {} };
    rq.when = FILETIME { 0x69050000, 0x01D5C036 };
    rq.ndrReason = MAPI_REASON_TRANSFER_IMPOSSIBLE;
    rq.ndrDiag = MAPI_DIAG_NO_BILATERAL_AGREEMENT;
    // Appears word for word in both the short report text and the "Reason:" line of the body.
    rq.why = "There is no route to the mail domain elsewhere.org.";
    SMessageImage r;
    ASSERT_EQ(BuildReport(rq, r), S_OK);
    // The original class is wrapped, not replaced: "REPORT." before "IPM.Note.Custom" and ".NDR"
    // after it.
    EXPECT_EQ(BagString(r.props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.Custom.NDR");
    EXPECT_EQ(BagString(r.props, PR_SUBJECT), "Undeliverable: Plans");
    EXPECT_EQ(BagString(r.props, PR_ORIGINAL_DISPLAY_TO), "Bob; Cy");
    EXPECT_EQ(BagString(r.props, PR_ORIGINAL_SENDER_NAME), "Ann Archer");
    EXPECT_EQ(BagLong(r.props, PR_ORIGINAL_SENSITIVITY), 2);
    EXPECT_EQ(BagString(r.props, PR_SENDER_EMAIL_ADDRESS), "postmaster@localhost");
    EXPECT_EQ(BagBinary(r.props, PR_REPORT_TAG),
        (std::vector<BYTE> {
            '<', '0', '1', '0', '2', '0', '3', '@', 'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't', '>' }));
    // The original has a submission identifier, yet it is not passed on, since PR_CORRELATE is not
    // set so far.
    EXPECT_FALSE(r.props.Find(PR_CORRELATE_MTSID));
    EXPECT_EQ(BagString(r.props, PR_REPORT_TEXT),
        "Not delivered to Cy <cy@elsewhere.org>: There is no route to the mail domain elsewhere.org.");
    EXPECT_EQ(BagString(r.props, PR_BODY),
        "Your message\r\n\r\n    Subject: Plans\r\n    Sent:     1/01/2020 00:00:00\r\n\r\ncould not be "
        "delivered to the following recipient:\r\n\r\n    Cy <cy@elsewhere.org>\r\n\r\nReason: There is no "
        "route "
        "to the mail domain elsewhere.org.\r\n");
    // The original is not sent back unless it asks for that with PR_CONTENT_RETURN_REQUESTED.
    EXPECT_TRUE(r.attachments.empty());

    BagSetBool(orig.props, PR_CORRELATE, true);
    BagSetBool(orig.props, PR_CONTENT_RETURN_REQUESTED, true);
    ASSERT_EQ(BuildReport(rq, r), S_OK);
    EXPECT_EQ(BagBinary(r.props, PR_CORRELATE_MTSID), (std::vector<BYTE> { 1, 2, 3 }));
    // Both the count and the embedded pointer are asserted, because the next lines index and
    // dereference them.
    ASSERT_EQ(r.attachments.size(), 1u);
    ASSERT_TRUE(r.attachments[0].embedded);
    EXPECT_EQ(BagString(r.attachments[0].embedded->props, PR_SUBJECT), "Plans");

    // The request still holds the non-delivery reason and the original still asks for its content
    // back. A receipt takes neither: no reason code and no attachment, although r had both from
    // the call before.
    rq.kind = ReportKind::Receipt;
    ASSERT_EQ(BuildReport(rq, r), S_OK);
    EXPECT_EQ(BagString(r.props, PR_SUBJECT), "Read: Plans");
    EXPECT_FALSE(r.props.Find(PR_NDR_REASON_CODE));
    EXPECT_TRUE(r.attachments.empty());
}

} // namespace
} // namespace tlv::mapi::postoffice
