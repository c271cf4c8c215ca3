// Integration tests of the post office transport: two profiles on one post office in one process
// exchange messages through their spoolers, with every report request answered as asked.
#include "PoSession.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/AbServices.h"
#include "mapi/abook/PabDatabase.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/Spooler.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/store/StoreProvider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

namespace tlv::mapi::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The message an attachment returns: embedded, or in the post office's byte form where the store
// cannot embed messages.
bool OriginalIn(const SAttachmentImage& a, SMessageImage& out)
{
    // An embedded message is copied as it is. Otherwise the bytes are decoded only if the file
    // name is kEmbeddedFallbackName, so an ordinary file attachment gives false before
    // DecodeMessage is tried.
    if (a.embedded)
        return CopyImage(*a.embedded, out) == S_OK;
    std::vector<BYTE> data = BagBinary(a.props, PR_ATTACH_DATA_BIN);
    return BagString(a.props, PR_ATTACH_FILENAME) == kEmbeddedFallbackName
        && DecodeMessage(data.data(), data.size(), out) == DecodeError::None;
}

// Google Test builds a new fixture object for each test, so no test sees another's post office,
// profiles or mail. Derived fixtures vary the setup by changing receiptsB or receiveClassesA in
// their constructors, which run before SetUp reads them. Both sessions live in this process, and
// their spoolers do their work when the test pumps, not when Send returns.
class TwoProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScratchConfig(dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        SetSpoolerIdleInterval(0ms);
        po = dir.path("po");
        // A is created with true as the last argument and B with false. AsksAndRemembersTheAnswer
        // later relies on A still being the default profile after B's settings have been
        // rewritten.
        ASSERT_EQ(tlv::mapi::HrCreateProfile("A",
                      { { "Mailbox", "ann" }, { "DisplayName", "Ann Archer" }, { "PostOffice", po } }, true),
            S_OK);
        ASSERT_EQ(tlv::mapi::HrCreateProfile("B",
                      { { "Mailbox", "bob" }, { "DisplayName", "Bob Baker" }, { "PostOffice", po },
                          { "Receipts", receiptsB } },
                      false),
            S_OK);
        a = std::make_unique<CProfileSession>("A", receiveClassesA);
        b = std::make_unique<CProfileSession>("B");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use a and b
        // without checking them. TearDown still runs after such a failure, possibly with either
        // pointer empty.
        ASSERT_TRUE(a->Ok() && b->Ok());
    }
    void TearDown() override
    {
        // Both sessions end before MAPIUninitialize, since they are MAPI clients. A test may have
        // reset one already; a second reset does nothing.
        a.reset();
        b.reset();
        MAPIUninitialize();
    }

    // The reports in A's inbox about the message with this subject: class and subject of each.
    std::vector<std::string> ReportsAbout(
        const std::string& subject, std::vector<SMessageImage>* out = nullptr)
    {
        // The strings are sorted so that a test can compare them with a fixed list whatever order
        // the reports arrived in. Duplicates stay, so two failed recipients give two equal
        // entries. The images appended to out keep the folder's order, so out[i] need not belong
        // to found[i].
        std::vector<std::string> found;
        for (SMessageImage& m : a->Messages(a->Inbox())) {
            // A report is matched by PR_ORIGINAL_SUBJECT because its own subject carries a prefix:
            // the receipt for "Accepted" is titled "Read: Accepted".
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
        // The flags run parallel to the messages, so f[i] belongs to all[i]. The first message
        // with the subject wins, which is why tests that expect several copies count them instead.
        // When nothing matches, out and flags keep whatever they held before the call.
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

    // Members are destroyed in reverse order of declaration, so the folder declared first outlives
    // the sessions whose databases lie in it.
    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::string po;
    // This value is written into profile B as its Receipts setting. With "always" the report tests
    // need no dialog; AskReceipts and NeverReceipts replace it.
    std::string receiptsB = "always";
    // These classes are handed to A's session only. With the report class among them, reports have
    // a registered folder of their own; InboxForIpmOnly cuts the list down to test the case where
    // they do not.
    std::vector<std::string> receiveClassesA = { "", "IPM", "REPORT.IPM" };
    std::unique_ptr<CProfileSession> a, b;
};

TEST_F(TwoProfiles, DeliversWithSenderTimesAndOptions)
{
    SOutgoing o;
    o.subject = "Budget";
    o.to = { { MAPI_TO, "bob@localhost" } };
    // A claimed sender is replaced by the session's own mailbox.
    o.claimedSender = "Mallory <boss@localhost>";
    ASSERT_EQ(a->Send(o), S_OK);
    // Send only submits, leaving the message in A's outbox. Pumping lets A's spooler pass it to
    // the post office and B's spooler collect it from there, so checks on B's inbox belong after
    // this call.
    PumpUntilIdle();

    SMessageImage m;
    ULONG flags = 0;
    ASSERT_TRUE(Received("Budget", m, &flags));
    EXPECT_EQ(BagString(m.props, PR_SENDER_NAME), "Ann Archer");
    EXPECT_EQ(BagString(m.props, PR_SENDER_EMAIL_ADDRESS), "ann@localhost");
    EXPECT_EQ(BagString(m.props, PR_SENT_REPRESENTING_NAME), "Ann Archer");
    EXPECT_EQ(BagString(m.props, PR_SENT_REPRESENTING_EMAIL_ADDRESS), "ann@localhost");
    EXPECT_FALSE(BagBinary(m.props, PR_SENDER_ENTRYID).empty());
    EXPECT_TRUE(m.props.Find(PR_MESSAGE_DELIVERY_TIME));
    EXPECT_TRUE(m.props.Find(PR_CLIENT_SUBMIT_TIME));
    EXPECT_TRUE(m.props.Find(PR_PROVIDER_SUBMIT_TIME));
    // The submission id identifies one submission across both stores: the sent copy below must
    // carry the same bytes. The collection tests use it to put a message back in the queue as the
    // same submission.
    EXPECT_EQ(BagBinary(m.props, PR_MESSAGE_SUBMISSION_ID).size(), 16u);
    EXPECT_NE(BagString(m.props, PR_INTERNET_MESSAGE_ID).find("@localhost>"), std::string::npos);
    EXPECT_EQ(BagString(m.props, PR_RECEIVED_BY_NAME), "Bob Baker");
    EXPECT_EQ(BagString(m.props, PR_RCVD_REPRESENTING_EMAIL_ADDRESS), "bob@localhost");
    // The third flag holds for a recipient of any kind, while the first two tell To from Cc. A
    // blind recipient, as in the "Blind" test, has only the third.
    EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_TO_ME));
    EXPECT_FALSE(BagBool(m.props, PR_MESSAGE_CC_ME));
    EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_RECIP_ME));
    // This test sets none of these options on o, so the values come with SOutgoing or Send. The
    // sensitivity of 3 turns up again as PR_ORIGINAL_SENSITIVITY in the reports checked by the
    // next test.
    EXPECT_EQ(BagLong(m.props, PR_PRIORITY), 2);
    EXPECT_EQ(BagLong(m.props, PR_IMPORTANCE), 2);
    EXPECT_EQ(BagLong(m.props, PR_SENSITIVITY), 3);
    EXPECT_EQ(BagString(m.props, PR_BODY), "Body text");
    // This property names a folder in the sender's own store, so it means nothing to the recipient
    // and must not travel with the message.
    EXPECT_FALSE(m.props.Find(PR_SENTMAIL_ENTRYID));
    // Only these three bits are compared. Other message flags may be set without failing the test.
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

// What B does with the message once it has arrived. The loop below turns a value into as many as
// three steps: ReadUnreadDelete sets the read flag, clears it again and then deletes, which shows
// that a message once read does not count as unread later.
enum class Then { Nothing, Read, ReadSuppressed, DeleteUnread, ReadThenDelete, ReadUnreadDelete };

// Each report request on and off: exactly which reports reach the sender.
TEST_F(TwoProfiles, AnswersEachReportRequestAsAsked)
{
    // The name is also the subject and must be unique, because Received and ReportsAbout find
    // messages by subject in inboxes that keep filling up from case to case. An empty flags map
    // leaves a request unset, which is tested apart from setting it to false. The reports must be
    // listed in sorted order to equal what ReportsAbout returns.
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
        { "no non-receipt once read, though marked unread",
            { { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } }, Then::ReadUnreadDelete, {} },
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
        if (c.then == Then::Read || c.then == Then::ReadThenDelete || c.then == Then::ReadUnreadDelete) {
            EXPECT_EQ(m->SetReadFlag(0), S_OK);
        }
        if (c.then == Then::ReadUnreadDelete) {
            EXPECT_EQ(m->SetReadFlag(CLEAR_READ_FLAG), S_OK);
        }
        if (c.then == Then::ReadSuppressed) {
            EXPECT_EQ(m->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
        }
        // The message object is released before the folder deletes the message, so the test holds
        // nothing open on it by then.
        m->Release();
        if (c.then == Then::DeleteUnread || c.then == Then::ReadThenDelete
            || c.then == Then::ReadUnreadDelete) {
            IMAPIFolder* inbox = b->OpenFolder(b->Inbox());
            SBinary bin { static_cast<ULONG>(eid.size()), eid.data() };
            // The list only points at eid's bytes, so eid has to stay alive and unchanged until
            // DeleteMessages returns.
            ENTRYLIST list { 1, &bin };
            EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
            inbox->Release();
        }
        // The first pump brought the message to B. This one carries the answers back: B's spooler
        // sends what the reading or deleting called for, and A's spooler collects it.
        PumpUntilIdle();

        std::vector<SMessageImage> reports;
        EXPECT_EQ(ReportsAbout(c.name, &reports), c.reports);
        std::vector<SMessageImage> sent = a->Messages(a->Sent());
        // This points into the vector sent, which must not change while copy is in use. The copy
        // supplies the submission id that correlated reports are compared with.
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
            // This tests whether the flag is listed, not its value, which suffices because the one
            // case that lists PR_CORRELATE sets it to true. In that case both the delivery report
            // and the receipt must carry the submission id of A's sent copy; in the others the
            // property must come back empty.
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
    // The cases add up to eight reports: four cases with one each and two with two each. Reading
    // them must not add a ninth message to A's inbox, so the whole inbox is counted here, not only
    // the reports about one subject.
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
    // One recipient exists, one is an unknown name in the local domain and one belongs to a
    // foreign domain. Bob's copy still lists all three, because a failed delivery does not remove
    // anybody from the recipients he sees.
    o.to = { { MAPI_TO, "bob@localhost" }, { MAPI_CC, "zed@localhost" }, { MAPI_TO, "carl@elsewhere.org" } };
    o.flags = { { PR_CONTENT_RETURN_REQUESTED, true } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();

    SMessageImage got;
    ASSERT_TRUE(Received("Mixed", got));
    EXPECT_EQ(got.recipients.size(), 3u);
    std::vector<SMessageImage> reports;
    // The expected list stands in parentheses because the preprocessor does not treat braces as
    // grouping and would split the macro's arguments at the commas. Non-delivery reports come
    // without being asked for: o.flags requests only the return of the content.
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
    // Each report is found by the address of its first recipient, as the order in which the two
    // arrive is not part of the test.
    for (const Expect& e : expect) {
        SCOPED_TRACE(e.address);
        const SMessageImage* r = nullptr;
        for (const SMessageImage& m : reports)
            if (!m.recipients.empty() && BagString(m.recipients[0], PR_EMAIL_ADDRESS) == e.address)
                r = &m;
        ASSERT_NE(r, nullptr);
        // The last argument is a fallback that matches no expected code. It matters for the
        // diagnostic codes below, because MAPI defines the one for an unrecognized name as 0, and
        // a fallback of 0 could not tell a missing property from that code.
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
        // The returned original keeps its full recipient list of three, whereas the report names
        // the recipient it is about as its own first recipient.
        EXPECT_EQ(original.recipients.size(), 3u);
    }

    // Asked for none: the failures go unreported, and the good recipient still gets the message.
    o.subject = "Quiet";
    // Assigning the map replaces it, so the request to return the content is gone too. The
    // recipients are still the three from above, because o is reused and only its subject and
    // flags change.
    o.flags = { { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, false } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    EXPECT_TRUE(Received("Quiet", got));
    EXPECT_TRUE(ReportsAbout("Quiet").empty());
}

// A's inbox is the receive folder of "IPM" alone, as the program registers it at start-up.
class InboxForIpmOnly : public TwoProfiles {
protected:
    // This has to happen in the constructor: SetUp passes the list to A's session, so a later
    // change would have no effect.
    InboxForIpmOnly() { receiveClassesA = { "IPM" }; }
    // Classes of the messages in one of A's folders, sorted.
    std::vector<std::string> ClassesIn(const std::vector<BYTE>& folder)
    {
        // An empty entry id stands for the root folder, which is how the tests below check that
        // nothing was filed there. Sorting makes the result independent of the folder's order.
        std::vector<std::string> out;
        for (const SMessageImage& m : a->Messages(folder))
            out.push_back(BagString(m.props, PR_MESSAGE_CLASS));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(InboxForIpmOnly, ReportsLandInTheFolderOfTheClassTheyReportOn)
{
    SOutgoing o;
    o.subject = "Reported";
    // One good and one unknown recipient yield both kinds of report from a single send. Neither
    // report class begins with "IPM", the only registered class, so they reach the inbox only
    // because the class they report on is looked up.
    o.to = { { MAPI_TO, "bob@localhost" }, { MAPI_TO, "zed@localhost" } };
    o.flags = { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    EXPECT_EQ(ReportsAbout("Reported"),
        (std::vector<std::string> {
            "REPORT.IPM.Note.DR|Delivered: Reported", "REPORT.IPM.Note.NDR|Undeliverable: Reported" }));
    EXPECT_TRUE(ClassesIn({}).empty()) << "nothing is filed in the root folder";

    // A folder registered for a report class itself still takes that class.
    ASSERT_EQ(a->Store()->SetReceiveFolder("REPORT.IPM.Note.NDR", 0, static_cast<ULONG>(a->Deleted().size()),
                  reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(a->Deleted().data()))),
        S_OK);
    o.subject = "Registered";
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    EXPECT_EQ(
        ReportsAbout("Registered"), std::vector<std::string> { "REPORT.IPM.Note.DR|Delivered: Registered" });
    EXPECT_EQ(ClassesIn(a->Deleted()), std::vector<std::string> { "REPORT.IPM.Note.NDR" });
    EXPECT_TRUE(ClassesIn({}).empty());
}

TEST_F(TwoProfiles, ByReferenceAttachmentArrivesAsItsBytesAtSubmission)
{
    std::string path = dir.path("report.bin");
    std::string bytes;
    // The bytes run 0, 7, 14 and so on, modulo 256. As 7 is odd, every byte value occurs within
    // each 256 bytes, including zeros and line ends, so text conversion or cutting at a zero byte
    // would show. The length of 70000 also goes past 64 KiB.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 7) & 0xFF));
    {
        // The block closes the stream, which flushes it. Without that, Send could find a file that
        // is still incomplete.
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
    const tlv::mapi::PropBag& att = got.attachments[0].props;
    // The reference has become a value: the method changes, the bytes and the bare file name are
    // there, and the path is gone, since it has meaning only on the sender's side.
    EXPECT_EQ(BagLong(att, PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_BY_VALUE));
    std::vector<BYTE> data = BagBinary(att, PR_ATTACH_DATA_BIN);
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(BagString(att, PR_ATTACH_FILENAME), "report.bin");
    EXPECT_FALSE(att.Find(PR_ATTACH_PATHNAME));
    EXPECT_TRUE(ReportsAbout("With file").empty());

    o.subject = "Missing file";
    o.byRefFiles = { dir.path("gone.pdf") };
    // Submitting succeeds even though the file does not exist. The failure shows only after
    // pumping, as a non-delivery report for the whole message, so Bob, a valid recipient, gets
    // nothing rather than a message without its attachment.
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
    o.subject = "Store's choice";
    o.noSentmailProperty = true;
    ASSERT_EQ(a->Send(o), S_OK);
    o.subject = "Not kept";
    // Because o is reused, this has to be switched back. Otherwise the third message would differ
    // from the first in two ways and no longer test saveCopy alone.
    o.noSentmailProperty = false;
    o.saveCopy = false;
    std::vector<BYTE> eid;
    ASSERT_EQ(a->Send(o, &eid), S_OK);
    PumpUntilIdle();

    // Without PR_SENTMAIL_ENTRYID the store's sent-mail folder keeps the copy.
    std::vector<std::string> subjects;
    for (const SMessageImage& m : a->Messages(a->Sent()))
        subjects.push_back(BagString(m.props, PR_SUBJECT));
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string> { "Kept", "Store's choice" }));
    for (const auto& folder : { a->Inbox(), a->Outbox() })
        EXPECT_TRUE(a->Messages(folder).empty());
    ULONG type = 0;
    LPUNKNOWN unk = nullptr;
    // The entry id that Send returned must not open any more, which shows that the unkept message
    // was deleted and not merely moved out of the folders looked at above.
    EXPECT_TRUE(FAILED(a->Store()->OpenEntry(
        static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), nullptr, 0, &type, &unk)));
    SMessageImage got;
    EXPECT_TRUE(Received("Kept", got));
    EXPECT_TRUE(Received("Not kept", got));
}

// A collection cut short after the store saved the message and before the queue let it go leaves
// the message queued and marked; the next collection recognises the copy and drops it.
TEST_F(TwoProfiles, CollectionDropsTheCopyAnEarlierCollectionSaved)
{
    SOutgoing o;
    o.subject = "Once";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    SMessageImage got;
    ASSERT_TRUE(Received("Once", got));

    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    // Queuing the message under the id of its first submission makes it count as the same message.
    // Under a new id it would be a new message and would rightly be saved a second time.
    std::vector<BYTE> id = BagBinary(got.props, PR_MESSAGE_SUBMISSION_ID);
    // The state such a crash leaves: the message queued again and never recorded as collected.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(po).c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM collected", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_TRUE(office->Enqueue({ { bob.id, id, EncodeMessage(got) } }));
    // Claimed by a collector that is gone by now.
    SQueuedMessage q;
    ClaimResult result {};
    // The second argument is the position in the store's changes at which the collection began,
    // here 0 for the very start. CollectionCutShortAfterTheSaveDoesNotSaveTwice passes a position
    // read from the store instead.
    ASSERT_TRUE(office->ClaimNext(bob.id, 0, q, result));
    ASSERT_EQ(result, ClaimResult::Claimed);
    // Closing the office that made the claim turns its claimer into one that is gone. The new
    // object opened next makes no claim and serves only to read the queue length.
    office.reset();
    ASSERT_TRUE(CPostOffice::Open(po, office));
    PumpUntilIdle();

    int copies = 0;
    // The comparison binds tighter than the addition, so each matching message adds 1.
    for (const SMessageImage& m : b->Messages(b->Inbox()))
        copies += BagString(m.props, PR_SUBJECT) == "Once";
    EXPECT_EQ(copies, 1);
    // Starting at -1, which no queue length can be, keeps a call that fills in nothing from
    // passing as an empty queue.
    std::int64_t left = -1;
    ASSERT_TRUE(office->QueueLength(bob.id, left));
    EXPECT_EQ(left, 0);

    // The sent copy submitted again is a new submission and arrives again.
    std::vector<BYTE> sentId = a->Contents(a->Sent()).at(0);
    IMessage* m = a->OpenMessage(sentId);
    ASSERT_EQ(m->SubmitMessage(0), S_OK);
    m->Release();
    PumpUntilIdle();
    copies = 0;
    for (const SMessageImage& got2 : b->Messages(b->Inbox()))
        copies += BagString(got2.props, PR_SUBJECT) == "Once";
    // The copy collected at first is still in the inbox, so a second one proves that the
    // resubmission got through. Had it kept its old submission id, the duplicate check tested
    // above would have dropped it.
    EXPECT_EQ(copies, 2);
}

// Records the message class of every new mail event it is told of. The class is copied into a
// string because the notification belongs to the caller and need not outlive the call.
class NewMailSink : public tlv::mapi::UnknownT<IMAPIAdviseSink> {
public:
    STDMETHODIMP_(ULONG) OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        for (ULONG i = 0; i < cNotif; ++i)
            if (lpNotifications[i].ulEventType == fnevNewMail)
                classes.push_back(lpNotifications[i].info.newmail.lpszMessageClass);
        return 0;
    }
    std::vector<std::string> classes;
};

TEST_F(TwoProfiles, CollectionAnnouncesNewMailAndHidesOtherBlindCopies)
{
    // The sink is reference counted, so it is created with new and never deleted directly. The
    // test holds one reference and gives it up after Unadvise; classes must be read before that,
    // since the release may destroy the object.
    auto* sink = new NewMailSink;
    ULONG conn = 0;
    ASSERT_EQ(b->Store()->Advise(0, nullptr, fnevNewMail, sink, &conn), S_OK);
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    // Cy has a mailbox but no session, so nothing collects his copy. He is here as the second
    // blind recipient, whose address must not show in Bob's copy.
    ASSERT_TRUE(office->AddMailbox("cy", "Cy Cole"));
    SOutgoing o;
    o.subject = "Blind";
    o.to = { { MAPI_TO, "ann@localhost" }, { MAPI_BCC, "bob@localhost" }, { MAPI_BCC, "cy@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    EXPECT_EQ(sink->classes, std::vector<std::string> { "IPM.Note" });
    b->Store()->Unadvise(conn);
    sink->Release();

    // Bob sees himself as the blind recipient, not Cy; Ann sees no blind recipient at all.
    SMessageImage got;
    ASSERT_TRUE(Received("Blind", got));
    std::vector<std::string> seen;
    for (const auto& r : got.recipients)
        seen.push_back(BagString(r, PR_EMAIL_ADDRESS));
    // The addresses keep the order they had in o.to, with only Cy's taken out.
    EXPECT_EQ(seen, (std::vector<std::string> { "ann@localhost", "bob@localhost" }));
    EXPECT_FALSE(BagBool(got.props, PR_MESSAGE_TO_ME));
    EXPECT_TRUE(BagBool(got.props, PR_MESSAGE_RECIP_ME));
    for (const SMessageImage& m : a->Messages(a->Inbox())) {
        if (BagString(m.props, PR_SUBJECT) != "Blind")
            continue;
        EXPECT_EQ(m.recipients.size(), 1u);
        EXPECT_TRUE(BagBool(m.props, PR_MESSAGE_TO_ME));
    }
}

TEST_F(TwoProfiles, SpoolerDoesOneMessagePerPumpAndFinishesAfterRestart)
{
    SOutgoing o;
    o.to = { { MAPI_TO, "bob@localhost" } };
    o.subject = "First";
    ASSERT_EQ(a->Send(o), S_OK);
    o.subject = "Second";
    ASSERT_EQ(a->Send(o), S_OK);
    // A single dispatch is used on purpose, as PumpUntilIdle would send both messages and hide the
    // step in between. With two submitted, the outbox must go from two to one and then to none.
    HrDispatchNotifications(0);
    EXPECT_EQ(a->Contents(a->Outbox()).size(), 1u);
    HrDispatchNotifications(0);
    EXPECT_TRUE(a->Contents(a->Outbox()).empty());

    // Submitted, then logged off before any pump: the next session sends it.
    o.subject = "Later";
    ASSERT_EQ(a->Send(o), S_OK);
    a.reset();
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    std::int64_t queued = -1;
    ASSERT_TRUE(office->QueueLength(bob.id, queued));
    // Zero says two things: B collected "First" and "Second" during the two dispatches, and
    // "Later" has not reached the post office, because A's session ended without a pump.
    EXPECT_EQ(queued, 0);
    a = std::make_unique<CProfileSession>("A");
    ASSERT_TRUE(a->Ok());
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_TRUE(Received("First", got));
    EXPECT_TRUE(Received("Second", got));
    EXPECT_TRUE(Received("Later", got));

    // An orderly logoff sends what was submitted before it ends the session.
    o.subject = "Orderly";
    ASSERT_EQ(a->Send(o), S_OK);
    a->LogoffFlags(LOGOFF_ORDERLY);
    a.reset();
    ASSERT_TRUE(office->QueueLength(bob.id, queued));
    // Nothing has pumped since the logoff, so B has not collected "Orderly" and it is still
    // queued. That makes the queue proof that the logoff itself did the sending.
    EXPECT_EQ(queued, 1);
}

TEST_F(TwoProfiles, DisabledMailboxIsNotDeliveredTo)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    ASSERT_TRUE(office->SetMailboxEnabled("bob", false));
    SOutgoing o;
    o.subject = "Closed";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_FALSE(Received("Closed", got));
    std::vector<SMessageImage> reports;
    // ReportsAbout fills reports inside this assertion, and the fatal check on the size protects
    // the access to reports[0] in the next line. The code expected there differs from that of an
    // unknown name: the mailbox exists but takes no mail.
    ASSERT_EQ(ReportsAbout("Closed", &reports).size(), 1u);
    EXPECT_EQ(BagLong(reports[0].props, PR_NDR_DIAG_CODE), MAPI_DIAG_RECIPIENT_UNAVAILABLE);
}

// Receipts need the reader's consent: the Receipts setting, or the dialog when it is "ask".
class AskReceipts : public TwoProfiles {
protected:
    AskReceipts() { receiptsB = "ask"; }
    void TearDown() override
    {
        // The dialog is set for the whole process, and the tests' handlers capture their local
        // variables by reference. Those are gone once the test body has ended, so the handler is
        // removed before the base class ends the sessions.
        SetReceiptDialog(nullptr);
        TwoProfiles::TearDown();
    }
    // Sends a message with a receipt request, lets B read it and pumps so that a receipt can
    // travel back. A fatal assertion here leaves only this function; the calling test goes on with
    // its own checks.
    void SendAndRead(const std::string& subject)
    {
        SOutgoing o;
        o.subject = subject;
        o.to = { { MAPI_TO, "bob@localhost" } };
        o.flags = { { PR_READ_RECEIPT_REQUESTED, true } };
        ASSERT_EQ(a->Send(o), S_OK);
        PumpUntilIdle();
        SMessageImage got;
        ASSERT_TRUE(Received(subject, got));
        IMessage* m = b->OpenMessage(BagBinary(got.props, PR_ENTRYID));
        EXPECT_EQ(m->SetReadFlag(0), S_OK);
        m->Release();
        PumpUntilIdle();
    }
};

TEST_F(AskReceipts, AsksAndRemembersTheAnswer)
{
    // The setting is "ask" but no dialog is installed, so nobody can consent and no receipt goes
    // out. The question is not kept for later either: asked holds just one entry after the next
    // message.
    SendAndRead("No dialog");
    EXPECT_TRUE(ReportsAbout("No dialog").empty());

    std::vector<SReceiptQuestion> asked;
    ReceiptAnswer answer = ReceiptAnswer::DontSend;
    bool remember = false;
    // The handler captures answer and remember by reference, so changing these variables later
    // changes what the same handler replies. Its parameter a hides the fixture's session of that
    // name.
    SetReceiptDialog([&](ULONG_PTR, const SReceiptQuestion& q, ReceiptAnswer& a, bool& r) -> HRESULT {
        asked.push_back(q);
        a = answer;
        r = remember;
        return S_OK;
    });
    SendAndRead("Declined");
    EXPECT_TRUE(ReportsAbout("Declined").empty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].profile, "B");
    EXPECT_EQ(asked[0].subject, "Declined");
    EXPECT_EQ(asked[0].senderName, "Ann Archer");
    EXPECT_EQ(asked[0].senderAddress, "ann@localhost");

    answer = ReceiptAnswer::Send;
    // "Declined" was answered without remembering, so "Accepted" has to ask again. This time the
    // answer is stored, which the test checks by loading the profile file afresh.
    remember = true;
    SendAndRead("Accepted");
    EXPECT_EQ(ReportsAbout("Accepted"), std::vector<std::string> { "REPORT.IPM.Note.IPNRN|Read: Accepted" });
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    ASSERT_NE(file.Find("B"), nullptr);
    EXPECT_EQ(file.Find("B")->Get(kReceiptsSetting), "always");
    EXPECT_EQ(file.DefaultProfile(), "A");

    SendAndRead("Remembered");
    // The count stays at two, for "Declined" and "Accepted". B's running session follows the
    // stored setting without a new logon and sends the receipt unasked.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(
        ReportsAbout("Remembered"), std::vector<std::string> { "REPORT.IPM.Note.IPNRN|Read: Remembered" });
}

class NeverReceipts : public AskReceipts {
protected:
    // The constructor of AskReceipts has already put "ask" here; this one runs after it, so
    // "never" is the value SetUp writes into the profile.
    NeverReceipts() { receiptsB = "never"; }
};

TEST_F(NeverReceipts, SendsNoneAndAsksNobody)
{
    int asked = 0;
    // The handler would agree to a receipt. If the setting were ignored and the question asked,
    // both the report check and the counter would catch it.
    SetReceiptDialog([&](ULONG_PTR, const SReceiptQuestion&, ReceiptAnswer& a, bool&) -> HRESULT {
        ++asked;
        a = ReceiptAnswer::Send;
        return S_OK;
    });
    SendAndRead("Private");
    EXPECT_TRUE(ReportsAbout("Private").empty());
    EXPECT_EQ(asked, 0);
}

// A personal distribution list goes out to its members: a directory entry, an address of the
// personal address book and a nested list; a member nobody has gets its own non-delivery report.
TEST_F(TwoProfiles, ExpandsDistributionLists)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    ASSERT_TRUE(office->AddMailbox("cy", "Cy Cole"));
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    std::string pabPath;
    for (const auto& svc : file.Find("A")->services)
        if (svc.provider == abook::kPabProviderName)
            pabPath = svc.Get("File");
    std::unique_ptr<abook::CPabDatabase> pab;
    ASSERT_EQ(abook::CPabDatabase::Open(pabPath, pab), abook::PabStatus::Ok);
    // The lists are built as Team, holding Bob by directory entry, Cy by address book entry and
    // the list Inner, which in turn holds Zed. Bob and Cy have mailboxes and Zed has none.
    abook::SPabEntry cy, zed, inner, team;
    cy.container = zed.container = inner.container = team.container = pab->rootContainer();
    cy.strDisplayName = "Cy at home";
    cy.strAddrType = zed.strAddrType = "SMTP";
    cy.strEmailAddress = "cy@localhost";
    zed.strDisplayName = "Zed";
    zed.strEmailAddress = "zed@localhost";
    inner.kind = team.kind = abook::PabKind::DistList;
    inner.strDisplayName = "Inner";
    team.strDisplayName = "Team";
    // The loop goes over pointers so that createEntry works on the variables themselves. Their ids
    // are needed below to link the members, and copies of the entries would not carry them back.
    for (abook::SPabEntry* e : { &cy, &zed, &inner, &team })
        ASSERT_EQ(pab->createEntry(*e), abook::PabStatus::Ok);
    std::int64_t pos = 0;
    // A member is given either as an entry of this same address book, by its id in the second
    // field, or as an entry id in the third. Bob is added in the second way because he lives in
    // the post office's directory.
    ASSERT_EQ(pab->addMember(inner.id, { 0, zed.id, {} }, pos), abook::PabStatus::Ok);
    ASSERT_EQ(
        pab->addMember(team.id,
            { 0, {}, abook::EncodeDirEntryId(office->Uid(), { abook::AbObject::MailUser, "bob" }) }, pos),
        abook::PabStatus::Ok);
    ASSERT_EQ(pab->addMember(team.id, { 0, cy.id, {} }, pos), abook::PabStatus::Ok);
    ASSERT_EQ(pab->addMember(team.id, { 0, inner.id, {} }, pos), abook::PabStatus::Ok);
    // The entry id needs the address book's uid, so it is built before the database is closed.
    // Closing it then leaves the file to A's session.
    std::vector<BYTE> teamId = abook::EncodePabEntryId(pab->uid(), { abook::AbObject::DistList, team.id });
    pab.reset();

    IMAPIFolder* inbox = a->OpenFolder(a->Inbox());
    LPMESSAGE m = nullptr;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, &m), S_OK);
    inbox->Release();
    SMessageImage img;
    BagSetString(img.props, PR_SUBJECT, "To the team");
    // The recipient is the list itself, known by its entry id and without an e-mail address. The
    // members have to be found through that id when the message is sent.
    img.recipients.emplace_back();
    BagSetLong(img.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
    BagSetString(img.recipients.back(), PR_DISPLAY_NAME, "Team");
    BagSetString(img.recipients.back(), PR_ADDRTYPE, "MAPIPDL");
    BagSetLong(img.recipients.back(), PR_OBJECT_TYPE, MAPI_DISTLIST);
    BagSetBinary(img.recipients.back(), PR_ENTRYID, teamId);
    ASSERT_EQ(HrWriteMessageImage(m, img), S_OK);
    // KEEP_OPEN_READWRITE keeps the message object usable after saving, so that the next line can
    // submit it.
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    ASSERT_EQ(m->SubmitMessage(0), S_OK);
    m->Release();
    PumpUntilIdle();

    SMessageImage got;
    EXPECT_TRUE(Received("To the team", got));
    std::vector<SQueuedMessage> q;
    SMailboxInfo cyBox;
    ASSERT_TRUE(office->FindMailbox("cy", cyBox));
    // The limit of 10 leaves room for a surplus copy to be seen. Cy has no session, so his message
    // waits in the queue, and exactly one must be there.
    ASSERT_TRUE(office->PeekQueue(cyBox.id, 10, q));
    EXPECT_EQ(q.size(), 1u);
    std::vector<SMessageImage> reports;
    ASSERT_EQ(ReportsAbout("To the team", &reports).size(), 1u);
    EXPECT_EQ(BagString(reports[0].recipients.at(0), PR_EMAIL_ADDRESS), "zed@localhost");
}

// A message whose sender is no mailbox of the post office gets neither receipt nor non-receipt.
TEST_F(TwoProfiles, NoReportGoesToAnUnidentifiableSender)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob, ann;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    ASSERT_TRUE(office->FindMailbox("ann", ann));
    for (const char* subject : { "Stranger read", "Stranger deleted" }) {
        SMessageImage m;
        BagSetString(m.props, PR_MESSAGE_CLASS, "IPM.Note");
        BagSetString(m.props, PR_SUBJECT, subject);
        BagSetString(m.props, PR_SENDER_NAME, "Stranger");
        BagSetString(m.props, PR_SENDER_ADDRTYPE, "SMTP");
        BagSetString(m.props, PR_SENDER_EMAIL_ADDRESS, "x@elsewhere.org");
        BagSetBool(m.props, PR_READ_RECEIPT_REQUESTED, true);
        BagSetBool(m.props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true);
        // The bytes of the subject serve as the id, without the closing zero: "Stranger read"
        // gives 13 bytes. The two ids have to differ, or the second message could be taken for a
        // copy of the first.
        std::vector<BYTE> id(subject, subject + std::strlen(subject));
        BagSetBinary(m.props, PR_MESSAGE_SUBMISSION_ID, id);
        // The message goes straight into the queue because Send would replace the foreign sender
        // with A's own mailbox.
        ASSERT_TRUE(office->Enqueue({ { bob.id, id, EncodeMessage(m) } }));
    }
    PumpUntilIdle();
    SMessageImage read, deleted;
    ASSERT_TRUE(Received("Stranger read", read));
    ASSERT_TRUE(Received("Stranger deleted", deleted));
    IMessage* msg = b->OpenMessage(BagBinary(read.props, PR_ENTRYID));
    EXPECT_EQ(msg->SetReadFlag(0), S_OK);
    msg->Release();
    std::vector<BYTE> eid = BagBinary(deleted.props, PR_ENTRYID);
    IMAPIFolder* inbox = b->OpenFolder(b->Inbox());
    SBinary bin { static_cast<ULONG>(eid.size()), eid.data() };
    ENTRYLIST list { 1, &bin };
    EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    inbox->Release();
    PumpUntilIdle();

    std::int64_t n = -1;
    // Both queues are checked because a report could go astray either way: to Ann, the only other
    // mailbox, or back to Bob as a failure notice about his own report.
    for (const SMailboxInfo& mb : { bob, ann }) {
        ASSERT_TRUE(office->QueueLength(mb.id, n));
        EXPECT_EQ(n, 0) << mb.name;
    }
    EXPECT_TRUE(a->Messages(a->Inbox()).empty());
}

// A post office another process holds locked refuses the submission for now; the message stays
// submitted in the outbox and goes out once the lock is gone.
TEST_F(TwoProfiles, LockedPostOfficeDelaysTheSubmission)
{
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(po).c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock without changing anything, so other connections
    // cannot write until the ROLLBACK. A second connection in this process stands in for another
    // process here.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    SOutgoing o;
    o.subject = "Waiting";
    o.to = { { MAPI_TO, "bob@localhost" } };
    // Submitting succeeds in spite of the lock because it only touches A's store. The post office
    // comes into play with the dispatch that follows.
    ASSERT_EQ(a->Send(o), S_OK);
    HrDispatchNotifications(0);
    EXPECT_EQ(a->Contents(a->Outbox()).size(), 1u);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The spooler did not wait for the lock; it tries again after a short delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PumpUntilIdle();
    EXPECT_TRUE(a->Contents(a->Outbox()).empty());
    SMessageImage got;
    EXPECT_TRUE(Received("Waiting", got));
}

// A session started while another process holds the post office locked for a moment (its
// spooler at work, or a second program starting at the same time) waits for the lock at logon
// instead of failing; only the spooler's later work refuses to wait.
TEST_F(TwoProfiles, LogonWaitsForAPostOfficeLockedForAMoment)
{
    b.reset();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(po).c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock has to be released from another thread, because this one is blocked in the
    // session's logon meanwhile. The connection is not used here again until the thread has been
    // joined.
    std::thread release([holder] {
        std::this_thread::sleep_for(300ms);
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    b = std::make_unique<CProfileSession>("B");
    // The join comes before the fatal assertion. Leaving the function with a thread still joinable
    // would end the whole test program through std::terminate.
    release.join();
    sqlite3_close(holder);
    ASSERT_TRUE(b->Ok());
    SOutgoing o;
    o.subject = "After the wait";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_TRUE(Received("After the wait", got));
}

// Runs SQL on a database file outside the providers.
void RawSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The error text is read while the connection is open, as it belongs to it. No busy timeout is
    // set, so the statement fails at once if another connection holds the lock.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The store file of a profile.
std::string StorePath(const std::string& profile)
{
    // The result is empty if the profile or its store service is not found. The function returns a
    // value, so it has to use EXPECT_EQ: a fatal assertion needs a function returning void.
    tlv::mapi::ProfileFile file;
    EXPECT_EQ(file.Load(), S_OK);
    const tlv::mapi::ProfileConfig* p = file.Find(profile);
    if (!p)
        return {};
    for (const tlv::mapi::ServiceConfig& s : p->services)
        if (s.provider == tlv::mapi::store::kStoreProviderName)
            return s.Get("Path");
    return {};
}

// Subjects of every message in the folders of a session, counted.
int CountIn(
    const CProfileSession& s, const std::vector<std::vector<BYTE>>& folders, const std::string& subject)
{
    int n = 0;
    for (const auto& f : folders)
        for (const SMessageImage& m : s.Messages(f))
            n += BagString(m.props, PR_SUBJECT) == subject;
    return n;
}

// A submitted message whose submitter is another spooler: left alone while that one lives, taken
// over once (by one of two spoolers of the profile) when it is gone or was never recorded.
TEST_F(TwoProfiles, SubmissionsOfLiveSendersAreLeftAndOthersTakenOverOnce)
{
    // The second session gives profile A a second spooler that could take over the same
    // submission. The counts of exactly one below show that only one of the two does so.
    CProfileSession a2("A");
    ASSERT_TRUE(a2.Ok());
    enum class Sender { LiveProcess, EndedProcess, NoneRecorded };
    struct Case {
        const char* name;
        Sender sender;
        bool delivered;
    } cases[] = {
        { "a live process sends it", Sender::LiveProcess, false },
        { "its sender has ended", Sender::EndedProcess, true },
        { "submitted without a submitter or id", Sender::NoneRecorded, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOutgoing o;
        o.subject = c.name;
        o.to = { { MAPI_TO, "bob@localhost" } };
        std::vector<BYTE> eid;
        if (c.sender == Sender::NoneRecorded) {
            // With both submission hooks unset, the message is submitted as if no spooler had been
            // there to record itself. The hooks apply to the whole process, so the saved set goes
            // back in directly after the send.
            tlv::mapi::store::StoreHooks saved = tlv::mapi::store::GetStoreHooks(), without = saved;
            without.submitting = nullptr;
            without.submitted = nullptr;
            tlv::mapi::store::SetStoreHooks(without);
            ASSERT_EQ(a->Send(o, &eid), S_OK);
            tlv::mapi::store::SetStoreHooks(saved);
        } else {
            ASSERT_EQ(a->Send(o, &eid), S_OK);
            IMessage* m = a->OpenMessage(eid);
            LPSPropValue mine = nullptr;
            ASSERT_EQ(HrGetOneProp(m, PR_TLV_SUBMITTER, &mine), S_OK);
            std::vector<BYTE> other
                = EncodeClaim(c.sender == Sender::LiveProcess ? LiveProcessClaimer() : DeadProcessClaimer(),
                    std::time(nullptr));
            SBinary next { static_cast<ULONG>(other.size()), other.data() };
            // The claim is exchanged by passing the value just read along with the new one. The
            // old value points into the buffer mine, which is why that is freed only afterwards.
            ASSERT_EQ(tlv::mapi::store::HrClaimSubmission(m, PR_TLV_SUBMITTER, mine->Value.bin, next), S_OK);
            MAPIFreeBuffer(mine);
            m->Release();
        }
        PumpUntilIdle();
        PumpUntilIdle();
        // The three counts belong together. While the other sender lives, the message is only in
        // the outbox (0, 1, 0); after a takeover it is in B's inbox and A's sent mail and gone
        // from the outbox (1, 0, 1).
        EXPECT_EQ(CountIn(*b, { b->Inbox() }, c.name), c.delivered ? 1 : 0);
        EXPECT_EQ(CountIn(*a, { a->Outbox() }, c.name), c.delivered ? 0 : 1);
        EXPECT_EQ(CountIn(*a, { a->Sent() }, c.name), c.delivered ? 1 : 0);
    }
}

// A collection cut short after the store kept the message, before the queue let it go: the next
// collection finds the copy wherever it is now and does not save it again; a copy that is not
// there (cut short before the save) is saved.
TEST_F(TwoProfiles, CollectionCutShortAfterTheSaveDoesNotSaveTwice)
{
    std::vector<BYTE> kept;
    {
        IMAPIFolder* root = b->OpenFolder({});
        IMAPIFolder* f = nullptr;
        ASSERT_EQ(root->CreateFolder(FOLDER_GENERIC, "Kept", nullptr, nullptr, 0, &f), S_OK);
        LPSPropValue v = nullptr;
        ASSERT_EQ(HrGetOneProp(f, PR_ENTRYID, &v), S_OK);
        // The entry id is copied out before the property's buffer is freed, because the cases
        // below use it long after this block.
        kept = Bin(*v);
        MAPIFreeBuffer(v);
        f->Release();
        root->Release();
    }
    auto copyOf = [&](const std::string& subject) {
        for (const auto& eid : b->Contents(b->Inbox())) {
            IMessage* m = b->OpenMessage(eid);
            LPSPropValue v = nullptr;
            // The value is looked at only if the property could be read, since the second operand
            // is skipped when the first fails.
            bool same = SUCCEEDED(HrGetOneProp(m, PR_SUBJECT, &v)) && subject == v->Value.lpszA;
            MAPIFreeBuffer(v);
            m->Release();
            if (same)
                return eid;
        }
        return std::vector<BYTE> {};
    };
    struct Case {
        const char* name;
        // Runs after the interrupted collection has been imitated and before the next one, to
        // change what that one finds. The two counts state where the message must be afterwards: a
        // moved copy stays in the other folder and none comes back to the inbox, while a deleted
        // one is saved anew.
        std::function<void(const std::vector<BYTE>& copy)> meanwhile;
        int inInbox, inKept;
    } cases[] = {
        { "the copy where it was saved", [](const std::vector<BYTE>&) {}, 1, 0 },
        { "the copy moved away",
            [&](const std::vector<BYTE>& copy) {
                IMAPIFolder* inbox = b->OpenFolder(b->Inbox());
                IMAPIFolder* dest = b->OpenFolder(kept);
                SBinary bin { static_cast<ULONG>(copy.size()), const_cast<BYTE*>(copy.data()) };
                ENTRYLIST list { 1, &bin };
                EXPECT_EQ(inbox->CopyMessages(&list, nullptr, dest, 0, nullptr, MESSAGE_MOVE), S_OK);
                dest->Release();
                inbox->Release();
            },
            0, 1 },
        { "the store's change log trimmed",
            [&](const std::vector<BYTE>&) { RawSql(StorePath("B"), "DELETE FROM changes"); }, 1, 0 },
        { "no copy: cut short before the save",
            [&](const std::vector<BYTE>& copy) {
                IMAPIFolder* inbox = b->OpenFolder(b->Inbox());
                SBinary bin { static_cast<ULONG>(copy.size()), const_cast<BYTE*>(copy.data()) };
                ENTRYLIST list { 1, &bin };
                EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
                inbox->Release();
            },
            1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t before = 0;
        // This is read before the message is sent, so the saving of the copy lies after it in the
        // store's changes. ClaimNext gets it below as the point where the interrupted collection
        // began.
        ASSERT_EQ(tlv::mapi::store::HrGetStoreChangeSeq(b->Store(), &before), S_OK);
        SOutgoing o;
        o.subject = c.name;
        o.to = { { MAPI_TO, "bob@localhost" } };
        ASSERT_EQ(a->Send(o), S_OK);
        PumpUntilIdle();
        std::vector<BYTE> copy = copyOf(c.name);
        ASSERT_FALSE(copy.empty());
        IMessage* m = b->OpenMessage(copy);
        SMessageImage got;
        ASSERT_EQ(HrReadMessageImage(m, got, nullptr), S_OK);
        m->Release();

        // The queue as such a collection leaves it: the message still there, claimed by a
        // collector that is gone, which began after the store's change `before`.
        RawSql(CPostOffice::DatabasePath(po), "DELETE FROM collected");
        std::unique_ptr<CPostOffice> office;
        ASSERT_TRUE(CPostOffice::Open(po, office));
        SMailboxInfo bob;
        ASSERT_TRUE(office->FindMailbox("bob", bob));
        ASSERT_TRUE(office->Enqueue(
            { { bob.id, BagBinary(got.props, PR_MESSAGE_SUBMISSION_ID), EncodeMessage(got) } }));
        SQueuedMessage q;
        ClaimResult result {};
        ASSERT_TRUE(office->ClaimNext(bob.id, before, q, result));
        ASSERT_EQ(result, ClaimResult::Claimed);
        // The claimer has to be gone before the pump, or its claim would still belong to a living
        // collector.
        office.reset();
        c.meanwhile(copy);

        PumpUntilIdle();
        EXPECT_EQ(CountIn(*b, { b->Inbox() }, c.name), c.inInbox);
        EXPECT_EQ(CountIn(*b, { kept }, c.name), c.inKept);
        ASSERT_TRUE(CPostOffice::Open(po, office));
        std::int64_t left = -1;
        ASSERT_TRUE(office->QueueLength(bob.id, left));
        EXPECT_EQ(left, 0);
    }
}

// A collection that finds the store locked by another process does not wait for it: the message
// stays queued and is collected a little later.
TEST_F(TwoProfiles, LockedStoreDelaysTheCollection)
{
    SOutgoing o;
    o.subject = "Held";
    o.to = { { MAPI_TO, "bob@localhost" } };
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath("B").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(a->Send(o), S_OK);
    // Only B's store is locked, so A's submission goes through as usual and the message stops in
    // the queue. The pump returns although one message is left, so a message waiting for its next
    // try does not keep it busy.
    PumpUntilIdle();
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    std::int64_t left = -1;
    ASSERT_TRUE(office->QueueLength(bob.id, left));
    EXPECT_EQ(left, 1);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    std::this_thread::sleep_for(100ms);
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_TRUE(Received("Held", got));
    ASSERT_TRUE(office->QueueLength(bob.id, left));
    EXPECT_EQ(left, 0);
}

// A queued message the store refuses waits longer after each try, while the mail behind it is
// collected at once.
TEST_F(TwoProfiles, MessageTheStoreRefusesWaitsWithoutHoldingUpTheOthers)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    SMessageImage refused; // the store keeps the subject as text only
    BagSetString(refused.props, PR_MESSAGE_CLASS, "IPM.Note");
    BagSetBinary(refused.props, CHANGE_PROP_TYPE(PR_SUBJECT, PT_BINARY), { 'x' });
    ASSERT_TRUE(office->Enqueue({ { bob.id, { 7 }, EncodeMessage(refused) } }));
    // Gives the tries of the one queued message, or -1 if the queue holds any other number. The
    // check after "Behind it" therefore also proves that this message has left the queue.
    auto attempts = [&] {
        std::vector<SQueuedMessage> q;
        EXPECT_TRUE(office->PeekQueue(bob.id, 10, q));
        return q.size() == 1 ? q[0].attempts : -1;
    };
    PumpUntilIdle();
    EXPECT_EQ(attempts(), 1);
    SOutgoing o;
    o.subject = "Behind it";
    o.to = { { MAPI_TO, "bob@localhost" } };
    ASSERT_EQ(a->Send(o), S_OK);
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_TRUE(Received("Behind it", got));
    // Still one try: the refused message is within its waiting time, and the pump that collected
    // the other one did not touch it.
    EXPECT_EQ(attempts(), 1);

    // Tried again once its first delay (a second) is over.
    std::this_thread::sleep_for(1100ms);
    PumpUntilIdle();
    EXPECT_EQ(attempts(), 2);
}

// A send the post office did not take can be withdrawn: nothing is left and nothing arrives later.
TEST_F(TwoProfiles, WithdrawnSubmissionIsNeverDelivered)
{
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(CPostOffice::DatabasePath(po).c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    SOutgoing o;
    o.subject = "Withdrawn";
    o.to = { { MAPI_TO, "bob@localhost" } };
    std::vector<BYTE> eid;
    ASSERT_EQ(a->Send(o, &eid), S_OK);
    // The spooler gets one try, which the lock defeats. The withdrawal therefore meets a message
    // that was already attempted, not one nobody had looked at yet.
    HrDispatchNotifications(0);
    // The lock is still held here, so withdrawing has to work without writing to the post office.
    EXPECT_EQ(HrWithdrawSubmission(
                  a->Store(), static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data())),
        S_OK);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(a->Contents(a->Outbox()).empty());
    std::this_thread::sleep_for(100ms);
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_FALSE(Received("Withdrawn", got));

    // One the post office has taken is delivered: it cannot be withdrawn any more.
    o.subject = "Taken";
    ASSERT_EQ(a->Send(o, &eid), S_OK);
    PumpUntilIdle();
    EXPECT_TRUE(Received("Taken", got));
    EXPECT_NE(HrWithdrawSubmission(
                  a->Store(), static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data())),
        S_OK);
}

// A post office that keeps refusing a message: each try waits longer, and the last one ends it as
// a non-delivery report with the reason; the message goes back to being unsent in the outbox.
TEST_F(TwoProfiles, SubmissionRefusedAgainAndAgainEndsAsANonDeliveryReport)
{
    // The delays are static and so apply to every spooler in the process. At zero, all tries fit
    // into one PumpUntilIdle; the usual values are put back below because other tests depend on a
    // first delay of one second.
    CSpooler::SetRetryDelays(0ms, 0ms);
    // The trigger makes every insert into the queue fail with the text "no room", while the
    // database stays otherwise usable. This text must reach the sender as the reason in the
    // report.
    RawSql(CPostOffice::DatabasePath(po),
        "CREATE TRIGGER refuse BEFORE INSERT ON queue BEGIN SELECT RAISE(ABORT, 'no room'); END");
    SOutgoing o;
    o.subject = "Refused";
    o.to = { { MAPI_TO, "bob@localhost" } };
    std::vector<BYTE> eid;
    ASSERT_EQ(a->Send(o, &eid), S_OK);
    PumpUntilIdle();
    RawSql(CPostOffice::DatabasePath(po), "DROP TRIGGER refuse");
    CSpooler::SetRetryDelays(1000ms, 300000ms);

    std::vector<SMessageImage> reports;
    // Nothing has pumped since the trigger was dropped, and until then the queue took no inserts.
    // The report must therefore have reached A's inbox without passing through the queue.
    ASSERT_EQ(ReportsAbout("Refused", &reports),
        (std::vector<std::string> { "REPORT.IPM.Note.NDR|Undeliverable: Refused" }));
    std::string why = BagString(reports[0].recipients.at(0), PR_REPORT_TEXT);
    EXPECT_NE(why.find("no room"), std::string::npos) << why;
    std::vector<ULONG> flags;
    std::vector<SMessageImage> outbox = a->Messages(a->Outbox(), &flags);
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_FALSE(flags[0] & MSGFLAG_SUBMIT);
    EXPECT_TRUE(flags[0] & MSGFLAG_UNSENT);
    // The post office would accept the message now, but it is no longer submitted. Another pump
    // must not send it.
    PumpUntilIdle();
    SMessageImage got;
    EXPECT_FALSE(Received("Refused", got));
}

} // namespace
} // namespace tlv::mapi::postoffice
