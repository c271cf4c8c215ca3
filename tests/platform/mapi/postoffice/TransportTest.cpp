// Integration tests of the post office transport: two profiles on one post office in one process
// exchange messages through their spoolers, with every report request answered as asked.
#include "PoSession.h"

#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/TransportProps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace tlv::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The message an attachment returns: embedded, or in the post office's byte form where the store
// cannot embed messages.
bool OriginalIn(const SAttachmentImage& a, SMessageImage& out)
{
    if (a.embedded)
        return CopyImage(*a.embedded, out) == S_OK;
    std::vector<BYTE> data = BagBinary(a.props, PR_ATTACH_DATA_BIN);
    return BagString(a.props, PR_ATTACH_FILENAME) == kEmbeddedFallbackName
        && DecodeMessage(data.data(), data.size(), out) == DecodeError::None;
}

class TwoProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScratchConfig(dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        SetSpoolerIdleInterval(0ms);
        po = dir.path("po");
        ASSERT_EQ(::mapi::HrCreateProfile("A",
                      { { "Mailbox", "ann" }, { "DisplayName", "Ann Archer" }, { "PostOffice", po } }, true),
            S_OK);
        ASSERT_EQ(::mapi::HrCreateProfile("B",
                      { { "Mailbox", "bob" }, { "DisplayName", "Bob Baker" }, { "PostOffice", po },
                          { "Receipts", receiptsB } },
                      false),
            S_OK);
        a = std::make_unique<CProfileSession>("A");
        b = std::make_unique<CProfileSession>("B");
        ASSERT_TRUE(a->Ok() && b->Ok());
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        MAPIUninitialize();
    }

    // The reports in A's inbox about the message with this subject: class and subject of each.
    std::vector<std::string> ReportsAbout(
        const std::string& subject, std::vector<SMessageImage>* out = nullptr)
    {
        std::vector<std::string> found;
        for (SMessageImage& m : a->Messages(a->Inbox())) {
            if (!IsReportClass(BagString(m.props, PR_MESSAGE_CLASS))
                || BagString(m.props, PR_ORIGINAL_SUBJECT) != subject)
                continue;
            found.push_back(BagString(m.props, PR_MESSAGE_CLASS) + "|" + BagString(m.props, PR_SUBJECT));
            if (out)
                out->push_back(std::move(m));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The message with this subject in B's inbox. out flags: its PR_MESSAGE_FLAGS.
    bool Received(const std::string& subject, SMessageImage& out, ULONG* flags = nullptr)
    {
        std::vector<ULONG> f;
        std::vector<SMessageImage> all = b->Messages(b->Inbox(), &f);
        for (size_t i = 0; i < all.size(); ++i) {
            if (BagString(all[i].props, PR_SUBJECT) == subject) {
                if (flags)
                    *flags = f[i];
                out = std::move(all[i]);
                return true;
            }
        }
        return false;
    }

    ScratchDir dir;
    std::string po;
    std::string receiptsB = "always";
    std::unique_ptr<CProfileSession> a, b;
};

TEST_F(TwoProfiles, DeliversWithSenderTimesAndOptions)
{
    SOutgoing o;
    o.subject = "Budget";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();

    SMessageImage m;
    ULONG flags = 0;
    ASSERT_TRUE(Received("Budget", m, &flags));
    EXPECT_EQ(BagString(m.props, PR_SENDER_NAME), "Ann Archer");
    EXPECT_EQ(BagString(m.props, PR_SENDER_EMAIL_ADDRESS), "ann@localhost");
    EXPECT_EQ(BagString(m.props, PR_SENT_REPRESENTING_NAME), "Ann Archer");
    EXPECT_FALSE(BagBinary(m.props, PR_SENDER_ENTRYID).empty());
    EXPECT_TRUE(m.props.Find(PR_MESSAGE_DELIVERY_TIME));
    EXPECT_TRUE(m.props.Find(PR_CLIENT_SUBMIT_TIME));
    EXPECT_TRUE(m.props.Find(PR_PROVIDER_SUBMIT_TIME));
    EXPECT_EQ(BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID).size(), 16u);
    EXPECT_NE(BagString(m.props, PR_INTERNET_MESSAGE_ID).find("@localhost>"), std::string::npos);
    EXPECT_EQ(BagString(m.props, PR_RECEIVED_BY_NAME), "Bob Baker");
    EXPECT_EQ(BagString(m.props, PR_RCVD_REPRESENTING_EMAIL_ADDRESS), "bob@localhost");
    EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_TO_ME));
    EXPECT_FALSE(BagBool(m.props, PR_MESSAGE_CC_ME));
    EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_RECIP_ME));
    EXPECT_EQ(BagLong(m.props, PR_PRIORITY), 2);
    EXPECT_EQ(BagLong(m.props, PR_IMPORTANCE), 2);
    EXPECT_EQ(BagLong(m.props, PR_SENSITIVITY), 3);
    EXPECT_EQ(BagString(m.props, PR_BODY), "Body text");
    EXPECT_FALSE(m.props.Find(PR_SENTMAIL_ENTRYID));
    EXPECT_EQ(flags & (MSGFLAG_READ | MSGFLAG_UNSENT | MSGFLAG_SUBMIT), 0u);
    ASSERT_EQ(m.recipients.size(), 1u);

    // The sent copy: in Sent Mail, no longer unsent or submitted, with the same submission id.
    std::vector<ULONG> sentFlags;
    std::vector<SMessageImage> sent = a->Messages(a->Sent(), &sentFlags);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sentFlags[0] & (MSGFLAG_UNSENT | MSGFLAG_SUBMIT), 0u);
    EXPECT_EQ(
        BagBinary(sent[0].props, PR_MESSAGE_SUBMISSION_ID), BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID));
    EXPECT_TRUE(a->Contents(a->Outbox()).empty());
    EXPECT_TRUE(ReportsAbout("Budget").empty());
}

enum class Then { Nothing, Read, ReadSuppressed, DeleteUnread, ReadThenDelete };

// Each report request on and off: exactly which reports reach the sender.
TEST_F(TwoProfiles, AnswersEachReportRequestAsAsked)
{
    struct Case {
        const char* name;
        std::map<ULONG, bool> flags;
        Then then;
        std::vector<std::string> reports; // class|subject, sorted
    } cases[] = {
        { "nothing asked, read", {}, Then::Read, {} },
        { "delivery report", { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true } }, Then::Nothing,
            { "REPORT.IPM.Note.DR|Delivered: delivery report" } },
        { "delivery report off", { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, false } }, Then::Read, {} },
        { "receipt on read", { { PR_READ_RECEIPT_REQUESTED, true } }, Then::Read,
            { "REPORT.IPM.Note.IPNRN|Read: receipt on read" } },
        { "receipt not before reading", { { PR_READ_RECEIPT_REQUESTED, true } }, Then::Nothing, {} },
        { "receipt suppressed", { { PR_READ_RECEIPT_REQUESTED, true } }, Then::ReadSuppressed, {} },
        { "receipt once for read and delete", { { PR_READ_RECEIPT_REQUESTED, true } }, Then::ReadThenDelete,
            { "REPORT.IPM.Note.IPNRN|Read: receipt once for read and delete" } },
        { "non-receipt on unread delete", { { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } },
            Then::DeleteUnread, { "REPORT.IPM.Note.IPNNRN|Not read: non-receipt on unread delete" } },
        { "no non-receipt after reading", { { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } },
            Then::ReadThenDelete, {} },
        { "no receipt for unread delete", { { PR_READ_RECEIPT_REQUESTED, true } }, Then::DeleteUnread, {} },
        { "everything, read",
            { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true }, { PR_READ_RECEIPT_REQUESTED, true },
                { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true }, { PR_CORRELATE, true },
                { PR_CONTENT_RETURN_REQUESTED, true } },
            Then::ReadThenDelete,
            { "REPORT.IPM.Note.DR|Delivered: everything, read",
                "REPORT.IPM.Note.IPNRN|Read: everything, read" } },
        { "everything, deleted unread",
            { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true }, { PR_READ_RECEIPT_REQUESTED, true },
                { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } },
            Then::DeleteUnread,
            { "REPORT.IPM.Note.DR|Delivered: everything, deleted unread",
                "REPORT.IPM.Note.IPNNRN|Not read: everything, deleted unread" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOutgoing o;
        o.subject = c.name;
        o.to = { { MAPI_TO, "bob@localhost" } };
        o.flags = c.flags;
        ASSERT_EQ(a->Send(o), S_OK);
        PumpUntilIdle();
        SMessageImage got;
        ASSERT_TRUE(Received(c.name, got));
        std::vector<BYTE> eid = BagBinary(got.props, PR_ENTRYID);
        IMessage* m = b->OpenMessage(eid);
        if (c.then == Then::Read || c.then == Then::ReadThenDelete) {
            EXPECT_EQ(m->SetReadFlag(0), S_OK);
        }
        if (c.then == Then::ReadSuppressed) {
            EXPECT_EQ(m->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
        }
        m->Release();
        if (c.then == Then::DeleteUnread || c.then == Then::ReadThenDelete) {
            IMAPIFolder* inbox = b->OpenFolder(b->Inbox());
            SBinary bin { static_cast<ULONG>(eid.size()), eid.data() };
            ENTRYLIST list { 1, &bin };
            EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
            inbox->Release();
        }
        PumpUntilIdle();

        std::vector<SMessageImage> reports;
        EXPECT_EQ(ReportsAbout(c.name, &reports), c.reports);
        std::vector<SMessageImage> sent = a->Messages(a->Sent());
        const SMessageImage* copy = nullptr;
        for (const SMessageImage& s : sent)
            if (BagString(s.props, PR_SUBJECT) == c.name)
                copy = &s;
        ASSERT_NE(copy, nullptr);
        for (const SMessageImage& r : reports) {
            EXPECT_EQ(BagString(r.props, PR_ORIGINAL_SENDER_EMAIL_ADDRESS), "ann@localhost");
            EXPECT_EQ(BagString(r.props, PR_ORIGINAL_SENT_REPRESENTING_NAME), "Ann Archer");
            EXPECT_EQ(BagString(r.props, PR_ORIGINAL_DISPLAY_TO), "bob@localhost");
            EXPECT_EQ(BagLong(r.props, PR_ORIGINAL_SENSITIVITY), 3);
            EXPECT_TRUE(r.props.Find(PR_ORIGINAL_SUBMIT_TIME));
            EXPECT_EQ(BagBinary(r.props, PR_REPORT_TAG).empty(), false);
            EXPECT_NE(
                BagString(r.props, PR_REPORT_TEXT).find("Bob Baker <bob@localhost>"), std::string::npos);
            EXPECT_NE(BagString(r.props, PR_BODY).find("Subject: " + std::string(c.name)), std::string::npos);
            EXPECT_EQ(BagString(r.props, PR_RECEIVED_BY_EMAIL_ADDRESS), "ann@localhost");
            bool correlate = c.flags.count(PR_CORRELATE) != 0;
            EXPECT_EQ(BagBinary(r.props, PR_CORRELATE_MTSID),
                correlate ? BagBinary(copy->props, PR_MESSAGE_SUBMISSION_ID) : std::vector<BYTE> {});
            // Reports are never answered with reports of their own.
            EXPECT_FALSE(BagBool(r.props, PR_READ_RECEIPT_REQUESTED));
        }
    }
    // Reading or deleting the reports sends nothing further.
    for (const auto& eid : a->Contents(a->Inbox())) {
        IMessage* m = a->OpenMessage(eid);
        m->SetReadFlag(0);
        m->Release();
    }
    PumpUntilIdle();
    std::vector<SMessageImage> all = a->Messages(a->Inbox());
    size_t expected = 0;
    for (const Case& c : cases)
        expected += c.reports.size();
    EXPECT_EQ(all.size(), expected);
}

TEST_F(TwoProfiles, UnknownAndForeignRecipientsEachGetOneNonDeliveryReport)
{
    SOutgoing o;
    o.subject = "Mixed";
    o.to = { { MAPI_TO, "bob@localhost" }, { MAPI_CC, "zed@localhost" }, { MAPI_TO, "carl@elsewhere.org" } };
    o.flags = { { PR_CONTENT_RETURN_REQUESTED, true } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();

    SMessageImage got;
    ASSERT_TRUE(Received("Mixed", got));
    EXPECT_EQ(got.recipients.size(), 3u);
    std::vector<SMessageImage> reports;
    ASSERT_EQ(ReportsAbout("Mixed", &reports),
        (std::vector<std::string> {
            "REPORT.IPM.Note.NDR|Undeliverable: Mixed", "REPORT.IPM.Note.NDR|Undeliverable: Mixed" }));
    struct Expect {
        std::string address;
        LONG diag;
        std::string why;
    } expect[] = {
        { "zed@localhost", MAPI_DIAG_OR_NAME_UNRECOGNIZED, "unknown recipient" },
        { "carl@elsewhere.org", MAPI_DIAG_NO_BILATERAL_AGREEMENT,
            "no route to the mail domain elsewhere.org" },
    };
    for (const Expect& e : expect) {
        SCOPED_TRACE(e.address);
        const SMessageImage* r = nullptr;
        for (const SMessageImage& m : reports)
            if (!m.recipients.empty() && BagString(m.recipients[0], PR_EMAIL_ADDRESS) == e.address)
                r = &m;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(BagLong(r->props, PR_NDR_REASON_CODE, -9), MAPI_REASON_TRANSFER_IMPOSSIBLE);
        EXPECT_EQ(BagLong(r->props, PR_NDR_DIAG_CODE, -9), e.diag);
        EXPECT_EQ(BagLong(r->recipients[0], PR_NDR_DIAG_CODE, -9), e.diag);
        EXPECT_NE(BagString(r->props, PR_REPORT_TEXT).find(e.why), std::string::npos)
            << BagString(r->props, PR_REPORT_TEXT);
        EXPECT_NE(BagString(r->props, PR_BODY).find(e.address), std::string::npos);
        EXPECT_NE(BagString(r->props, PR_BODY).find("Reason: "), std::string::npos);
        EXPECT_EQ(BagString(r->props, PR_SENDER_NAME), "Post Office");
        // The original comes back inside the report.
        ASSERT_EQ(r->attachments.size(), 1u);
        SMessageImage original;
        ASSERT_TRUE(OriginalIn(r->attachments[0], original));
        EXPECT_EQ(BagString(original.props, PR_SUBJECT), "Mixed");
        EXPECT_EQ(BagString(original.props, PR_BODY), "Body text");
        EXPECT_EQ(original.recipients.size(), 3u);
    }

    // Asked for none: the failures go unreported, and the good recipient still gets the message.
    o.subject = "Quiet";
    o.flags = { { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, false } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    EXPECT_TRUE(Received("Quiet", got));
    EXPECT_TRUE(ReportsAbout("Quiet").empty());
}

TEST_F(TwoProfiles, ByReferenceAttachmentArrivesAsItsBytesAtSubmission)
{
    std::string path = dir.path("report.bin");
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 7) & 0xFF));
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    SOutgoing o;
    o.subject = "With file";
    o.to = { { MAPI_TO, "bob@localhost" } };
    o.byRefFiles = { path };
    ASSERT_EQ(a->Send(o), S_OK);
    // Submission reads the file; changing it afterwards changes nothing.
    PumpUntilIdle();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "changed";
    }
    SMessageImage got;
    ASSERT_TRUE(Received("With file", got));
    ASSERT_EQ(got.attachments.size(), 1u);
    const ::mapi::PropBag& att = got.attachments[0].props;
    EXPECT_EQ(BagLong(att, PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_BY_VALUE));
    std::vector<BYTE> data = BagBinary(att, PR_ATTACH_DATA_BIN);
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(BagString(att, PR_ATTACH_FILENAME), "report.bin");
    EXPECT_FALSE(att.Find(PR_ATTACH_PATHNAME));
    EXPECT_TRUE(ReportsAbout("With file").empty());

    o.subject = "Missing file";
    o.byRefFiles = { dir.path("gone.pdf") };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    EXPECT_FALSE(Received("Missing file", got));
    std::vector<SMessageImage> reports;
    ASSERT_EQ(ReportsAbout("Missing file", &reports),
        (std::vector<std::string> { "REPORT.IPM.Note.NDR|Undeliverable: Missing file" }));
    EXPECT_NE(BagString(reports[0].props, PR_BODY).find(dir.path("gone.pdf")), std::string::npos);
    EXPECT_NE(BagString(reports[0].props, PR_REPORT_TEXT).find("could not be read"), std::string::npos);
}

TEST_F(TwoProfiles, SaveCopyOnKeepsSentMailAndOffDeletesEverywhere)
{
    SOutgoing o;
    o.subject = "Kept";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    o.subject = "Not kept";
    o.saveCopy = false;
    std::vector<BYTE> eid;
    ASSERT_EQ(a->Send(o, &eid), S_OK);
    PumpUntilIdle();

    std::vector<std::string> subjects;
    for (const SMessageImage& m : a->Messages(a->Sent()))
        subjects.push_back(BagString(m.props, PR_SUBJECT));
    EXPECT_EQ(subjects, std::vector<std::string> { "Kept" });
    for (const auto& folder : { a->Inbox(), a->Outbox() })
        EXPECT_TRUE(a->Messages(folder).empty());
    ULONG type = 0;
    LPUNKNOWN unk = nullptr;
    EXPECT_TRUE(FAILED(a->Store()->OpenEntry(
        static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), nullptr, 0, &type, &unk)));
    SMessageImage got;
    EXPECT_TRUE(Received("Kept", got));
    EXPECT_TRUE(Received("Not kept", got));
}

} // namespace
} // namespace tlv::postoffice
