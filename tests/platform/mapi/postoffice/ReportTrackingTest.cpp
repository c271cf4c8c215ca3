// Tests of report tracking: the rule that turns reports into per-recipient states, and the tracker
// over the real post office, where one message to four people comes back as four different states.
#include "PoSession.h"

#include "mapi/postoffice/ReportTracking.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/postoffice/detail/TrackingState.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tlv::mapi::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;

// An empty address or identifier leaves the property out of the bag altogether, so Cy in the case
// table below is a row with a name and no address, not one with an empty address.
tlv::mapi::PropBag Person(const std::string& name, const std::string& address, std::vector<BYTE> eid = {})
{
    tlv::mapi::PropBag b;
    BagSetString(b, PR_DISPLAY_NAME, name);
    if (!address.empty())
        BagSetString(b, PR_EMAIL_ADDRESS, address);
    if (!eid.empty())
        BagSetBinary(b, PR_ENTRYID, eid);
    // MAPI_TO is 1, not 0, so a row that came from the recipient table can be told from one made
    // out of a report alone, whose type the first test expects to be 0.
    BagSetLong(b, PR_RECIPIENT_TYPE, MAPI_TO);
    return b;
}

// A report as a case table writes it: its kind, the person it names and its time.
struct SReportCase {
    ReportKind kind;
    const char* name;
    const char* address;
    // Empty when the report names its person without an entry identifier, so that a match has to
    // come from the address or the name.
    std::vector<BYTE> eid;
    // The low half of a FILETIME. Report() gives all reports the same high half, so comparing
    // these small numbers compares the times: 10 is earlier than 20.
    DWORD when;
    // Read for non-delivery reports alone; Report() ignores it for the other kinds.
    LONG diag = 0;
};

// Turns a table line into the input of ComputeTracking. The person goes through the same Person()
// as the recipients, so both sides of a match are built from the same properties.
STrackedReport Report(const SReportCase& c)
{
    STrackedReport r;
    r.kind = c.kind;
    r.about = Person(c.name, c.address, c.eid);
    // Person() stamps MAPI_TO on whatever it builds, but a report does not say how its person was
    // addressed. Left in, the type would undo the check that people missing from the table have
    // type 0.
    r.about.Delete(PR_RECIPIENT_TYPE);
    BagSetTime(r.about, PR_REPORT_TIME, FILETIME { c.when, 0x01D5C036 });
    BagSetString(r.about, PR_REPORT_TEXT, ReportSubjectPrefix(c.kind));
    // Reason and diagnostic exist on non-delivery reports alone; on the other kinds the two
    // properties stay absent rather than zero.
    if (c.kind == ReportKind::NonDelivery) {
        BagSetLong(r.about, PR_NDR_REASON_CODE, MAPI_REASON_TRANSFER_IMPOSSIBLE);
        BagSetLong(r.about, PR_NDR_DIAG_CODE, c.diag);
    }
    return r;
}

// Each case runs its reports against the same two recipients: Bob, who has an address and an
// identifier, and Cy, who has just a name. The rows must come back in table order, followed by
// people known from reports alone.
TEST(TrackingState, TheStrongestLatestReportPerPersonWins)
{
    const std::vector<BYTE> bobId { 1, 2, 3 };
    // Delivery at 10 and receipt at 20 for the same Bob. The cases pass them in both orders and
    // expect TRACK_READ at 20 each time, so the order in which reports are filed must not decide
    // the result.
    const SReportCase dr { ReportKind::Delivery, "Bob Baker", "bob@localhost", bobId, 10 };
    const SReportCase rn { ReportKind::Receipt, "Bob Baker", "bob@localhost", bobId, 20 };
    struct Case {
        const char* name;
        std::vector<SReportCase> reports;
        // Compared as a whole vector, so the order and the number of rows count as much as the
        // states.
        std::vector<std::pair<std::string, LONG>> expected; // name and state per row
        // Zero can mean "no time" because no case has a report at time 0. It speaks of row 0:
        // where a stranger also called Bob Baker is reported at 10, the table's Bob still has
        // none.
        DWORD bobWhen = 0; // the time Bob's row shows (0: no time)
    } cases[] = {
        { "no report: everyone waits", {}, { { "Bob Baker", TRACK_WAITING }, { "Cy", TRACK_WAITING } } },
        { "delivered then read", { dr, rn }, { { "Bob Baker", TRACK_READ }, { "Cy", TRACK_WAITING } }, 20 },
        { "read report filed before the delivery report", { rn, dr },
            { { "Bob Baker", TRACK_READ }, { "Cy", TRACK_WAITING } }, 20 },
        { "a later non-receipt replaces a receipt",
            { rn, { ReportKind::NonReceipt, "Bob Baker", "bob@localhost", bobId, 30 } },
            { { "Bob Baker", TRACK_DELETED_UNREAD }, { "Cy", TRACK_WAITING } }, 30 },
        { "an earlier non-receipt does not",
            { rn, { ReportKind::NonReceipt, "Bob Baker", "bob@localhost", bobId, 5 } },
            { { "Bob Baker", TRACK_READ }, { "Cy", TRACK_WAITING } }, 20 },
        { "matched by entry identifier though the address differs",
            { { ReportKind::Delivery, "B. Baker", "b.baker@elsewhere", bobId, 10 } },
            { { "Bob Baker", TRACK_DELIVERED }, { "Cy", TRACK_WAITING } }, 10 },
        { "matched by address in another case",
            { { ReportKind::Delivery, "Robert", "BOB@LOCALHOST", {}, 10 } },
            { { "Bob Baker", TRACK_DELIVERED }, { "Cy", TRACK_WAITING } }, 10 },
        { "a name without an address matches by name",
            { { ReportKind::NonDelivery, "Cy", "", {}, 10, MAPI_DIAG_OR_NAME_UNRECOGNIZED } },
            { { "Bob Baker", TRACK_WAITING }, { "Cy", TRACK_NOT_DELIVERED } } },
        { "different addresses never match by name",
            { { ReportKind::Delivery, "Bob Baker", "other@localhost", {}, 10 } },
            { { "Bob Baker", TRACK_WAITING }, { "Cy", TRACK_WAITING }, { "Bob Baker", TRACK_DELIVERED } } },
        { "list members get rows of their own, once each",
            { { ReportKind::Delivery, "Dee", "dee@localhost", {}, 10 },
                { ReportKind::Receipt, "Dee", "dee@localhost", {}, 20 },
                { ReportKind::Delivery, "Eve", "eve@localhost", {}, 10 } },
            { { "Bob Baker", TRACK_WAITING }, { "Cy", TRACK_WAITING }, { "Dee", TRACK_READ },
                { "Eve", TRACK_DELIVERED } } },
    };
    for (const Case& c : cases) {
        // Puts the case name into any failure message from this pass, since the expectations below
        // do not name it themselves.
        SCOPED_TRACE(c.name);
        std::vector<tlv::mapi::PropBag> recipients;
        // Bob goes in first, which is why the time checks below can look at got[0].
        recipients.push_back(Person("Bob Baker", "bob@localhost", bobId));
        // Without an address or identifier Cy can be matched by name alone, as the non-delivery
        // case does.
        recipients.push_back(Person("Cy", ""));
        std::vector<STrackedReport> reports;
        for (const SReportCase& r : c.reports)
            reports.push_back(Report(r));
        std::vector<STrackingState> got = ComputeTracking(recipients, reports);
        std::vector<std::pair<std::string, LONG>> states;
        for (const STrackingState& s : got)
            states.emplace_back(s.name, s.state);
        EXPECT_EQ(states, c.expected);
        // Indexing got[0] needs at least one row, so an empty result ends the test here.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].hasTime, c.bobWhen != 0);
        if (c.bobWhen) {
            // The low half is enough, because the high half is the same constant in all the
            // reports.
            EXPECT_EQ(got[0].when.dwLowDateTime, c.bobWhen);
        }
        // Rows 0 and 1 are the table's two people, so anything from 2 on was added from reports.
        // In the list case Dee is row 2 and Eve row 3: Dee's delivery at 10 and receipt at 20 fold
        // into one row that says read.
        for (size_t i = 2; i < got.size(); ++i)
            EXPECT_EQ(got[i].recipientType, 0) << "a person the table lacks has no recipient type";
    }
}

// A class counts as a report when it has both the REPORT prefix and a known ending, in either case
// of letters. "IPM.Note.DR" has the ending but not the prefix and "REPORT.IPM.Note.XYZ" the
// reverse, so both are refused; what stands between, such as "Note.Custom", does not matter.
TEST(TrackingState, ReportClassesGiveTheirKinds)
{
    struct Case {
        const char* cls;
        bool isReport;
        // A mere filler in the rows where isReport is false.
        ReportKind kind;
    } cases[] = {
        { "REPORT.IPM.Note.DR", true, ReportKind::Delivery },
        { "report.ipm.note.ndr", true, ReportKind::NonDelivery },
        { "REPORT.IPM.Note.Custom.IPNRN", true, ReportKind::Receipt },
        { "REPORT.IPM.Note.IPNNRN", true, ReportKind::NonReceipt },
        { "REPORT.IPM.Note.XYZ", false, ReportKind::Delivery },
        { "IPM.Note.DR", false, ReportKind::Delivery },
        { "", false, ReportKind::Delivery },
    };
    for (const Case& c : cases) {
        ReportKind kind = ReportKind::Delivery;
        EXPECT_EQ(ReportKindOfClass(c.cls, kind), c.isReport) << c.cls;
        // The kind is checked after a yes alone; what the function leaves in it after a no is not
        // laid down here.
        if (c.isReport) {
            EXPECT_EQ(kind, c.kind) << c.cls;
        }
    }
}

// The same reason, TRANSFER_IMPOSSIBLE, gives three different sentences depending on the
// diagnostic. A diagnostic without words of its own, such as 999, falls back to a general
// sentence.
TEST(TrackingState, NonDeliveryCodesInWords)
{
    EXPECT_STREQ(SzNonDeliveryInWords(MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_OR_NAME_UNRECOGNIZED),
        "The recipient's name is not known");
    EXPECT_STREQ(SzNonDeliveryInWords(MAPI_REASON_TRANSFER_IMPOSSIBLE, MAPI_DIAG_NO_BILATERAL_AGREEMENT),
        "There is no route to the recipient");
    EXPECT_STREQ(SzNonDeliveryInWords(MAPI_REASON_TRANSFER_FAILED, MAPI_DIAG_NO_DIAGNOSTIC),
        "The message could not be transferred");
    EXPECT_STREQ(
        SzNonDeliveryInWords(MAPI_REASON_TRANSFER_IMPOSSIBLE, 999), "The message cannot be delivered");
}

// What a test looks at in a tracking row: name, state, whether it has a time, diagnostic (-100: none).
struct SRowSeen {
    std::string name;
    LONG state;
    bool hasTime;
    // A value outside the real codes is needed for "none": MAPI uses 0 for an unrecognized name
    // and -1 for "no diagnostic".
    LONG diag;
};
// Needed by EXPECT_EQ on vectors of rows, which compares them element by element; the stream
// operator below lets a failure print rows in words.
bool operator==(const SRowSeen& a, const SRowSeen& b)
{
    return a.name == b.name && a.state == b.state && a.hasTime == b.hasTime && a.diag == b.diag;
}
std::ostream& operator<<(std::ostream& os, const SRowSeen& r)
{
    return os << r.name << " state " << r.state << (r.hasTime ? " at" : " -") << " diag " << r.diag;
}

// Ann sends to Bob (who reads it), Cy (who deletes it unread), Dee (who does neither) and zed,
// whom the post office does not know.
class Tracking : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so the tests can
    // count on four open sessions. They are opened in the order of the people table: 0 is Ann, 1
    // Bob, 2 Cy, 3 Dee.
    void SetUp() override
    {
        UseScratchConfig(dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        SetSpoolerIdleInterval(0ms);
        const std::string po = dir.path("po");
        const char* people[][3] = { { "A", "ann", "Ann Archer" }, { "B", "bob", "Bob Baker" },
            { "C", "cy", "Cy Cole" }, { "D", "dee", "Dee Dunn" } };
        // The last argument is true for Ann's profile alone. Wrapping "A" in std::string makes
        // that a comparison of characters instead of pointers.
        for (const auto& p : people)
            ASSERT_EQ(tlv::mapi::HrCreateProfile(p[0],
                          { { "Mailbox", p[1] }, { "DisplayName", p[2] }, { "PostOffice", po },
                              { "Receipts", "always" } },
                          p[0] == std::string("A")),
                S_OK);
        for (const auto& p : people) {
            sessions.push_back(std::make_unique<CProfileSession>(p[0]));
            ASSERT_TRUE(sessions.back()->Ok());
        }
    }
    void TearDown() override
    {
        // The sessions must end while MAPI is still initialized. After a SetUp that stopped early
        // there may be fewer than four, which clear() handles as well.
        sessions.clear();
        MAPIUninitialize();
    }
    CProfileSession& A() { return *sessions[0]; }

    // The message with this subject in the inbox of a session.
    std::vector<BYTE> Find(CProfileSession& s, const std::string& subject)
    {
        // The first match wins, and no match gives an empty identifier, which callers have to
        // check before using it.
        for (SMessageImage& m : s.Messages(s.Inbox()))
            if (BagString(m.props, PR_SUBJECT) == subject)
                return BagBinary(m.props, PR_ENTRYID);
        return {};
    }

    // Copies the tracker's rows into plain values that can be compared and printed, then frees
    // them. It returns a value, so ASSERT macros cannot be used here; the loop therefore tests
    // rows itself in case the call failed.
    std::vector<SRowSeen> Track(IReportTracker* tracker, IMessage* sent)
    {
        LPSRowSet rows = nullptr;
        EXPECT_EQ(tracker->GetTracking(sent, &rows), S_OK);
        std::vector<SRowSeen> out;
        for (ULONG i = 0; rows && i < rows->cRows; ++i) {
            const SPropValue* v = rows->aRow[i].lpProps;
            // The itrk indices below are fixed positions, so they hold only if the row has all its
            // columns.
            EXPECT_EQ(rows->aRow[i].cValues, ULONG(ctrkColumns));
            // MAPI keeps the slot of a missing column but changes its property tag to an error
            // type. Comparing the tag tells a real value from a missing one, which becomes "" for
            // the name and -100 for the diagnostic.
            out.push_back({ v[itrkName].ulPropTag == PR_DISPLAY_NAME ? v[itrkName].Value.lpszA : "",
                v[itrkState].Value.l, v[itrkTime].ulPropTag == PR_REPORT_TIME,
                v[itrkDiag].ulPropTag == PR_NDR_DIAG_CODE ? v[itrkDiag].Value.l : -100 });
        }
        FreeProws(rows);
        return out;
    }

    // Declared before the sessions, and so destroyed after them: the folder outlasts whatever
    // still has files open in it.
    mapitest::ScratchFolder dir { "tracking-tests" };
    std::vector<std::unique_ptr<CProfileSession>> sessions;
};

TEST_F(Tracking, FourRecipientsEndInFourStates)
{
    SOutgoing o;
    o.subject = "Plans";
    o.to = { { MAPI_TO, "bob@localhost" }, { MAPI_TO, "cy@localhost" }, { MAPI_CC, "dee@localhost" },
        { MAPI_TO, "zed@localhost" } };
    // Non-delivery is not in this list because it is wanted unless turned off, and zed's row shows
    // that such a report does arrive.
    o.flags = { { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true }, { PR_READ_RECEIPT_REQUESTED, true },
        { PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true } };
    ASSERT_EQ(A().Send(o), S_OK);
    // Delivery and the reports about it happen while pumping; neither the copy in Sent nor the
    // reports can be relied on before this.
    PumpUntilIdle();
    std::vector<std::vector<BYTE>> sent = A().Contents(A().Sent());
    ASSERT_EQ(sent.size(), 1u);
    IMessage* copy = A().OpenMessage(sent[0]);
    BOOL fAsked = FALSE;
    EXPECT_EQ(HrAsksForReports(copy, &fAsked), S_OK);
    EXPECT_TRUE(fAsked);

    LPREPORTTRACKER tracker = nullptr;
    // Opened after the first reports have arrived, so the first Track() sees them without a
    // Refresh().
    ASSERT_EQ(HrOpenReportTracker(A().Store(), &tracker), S_OK);
    // The store names recipients by their display names, which here are the addresses sent to.
    const SRowSeen delivered[] = { { "bob@localhost", TRACK_DELIVERED, true, -100 },
        { "cy@localhost", TRACK_DELIVERED, true, -100 }, { "dee@localhost", TRACK_DELIVERED, true, -100 },
        { "zed@localhost", TRACK_NOT_DELIVERED, true, MAPI_DIAG_OR_NAME_UNRECOGNIZED } };
    EXPECT_EQ(Track(tracker, copy), std::vector<SRowSeen>(std::begin(delivered), std::end(delivered)));

    // Bob reads, Cy deletes unread, Dee does nothing.
    CProfileSession& b = *sessions[1];
    IMessage* m = b.OpenMessage(Find(b, "Plans"));
    ASSERT_NE(m, nullptr);
    // Marking the message read sets off the receipt, which reaches Ann during the next pump.
    EXPECT_EQ(m->SetReadFlag(0), S_OK);
    m->Release();
    CProfileSession& c = *sessions[2];
    std::vector<BYTE> eid = Find(c, "Plans");
    // The entry list below points straight into this vector without copying, so it must hold an
    // identifier and must live until DeleteMessages returns.
    ASSERT_FALSE(eid.empty());
    IMAPIFolder* inbox = c.OpenFolder(c.Inbox());
    SBinary bin { static_cast<ULONG>(eid.size()), eid.data() };
    ENTRYLIST list { 1, &bin };
    // Cy's copy was never marked read, which is what makes this deletion count as deleted unread.
    EXPECT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    inbox->Release();
    PumpUntilIdle();

    // What was read stays until the tracker is told the folder changed.
    EXPECT_EQ(Track(tracker, copy), std::vector<SRowSeen>(std::begin(delivered), std::end(delivered)));
    EXPECT_EQ(tracker->Refresh(), S_OK);
    // Two rows differ from the earlier list: Bob's receipt and Cy's non-receipt now outrank their
    // delivery reports. Dee, who did nothing, and zed stay as they were.
    const SRowSeen final[]
        = { { "bob@localhost", TRACK_READ, true, -100 }, { "cy@localhost", TRACK_DELETED_UNREAD, true, -100 },
              { "dee@localhost", TRACK_DELIVERED, true, -100 },
              { "zed@localhost", TRACK_NOT_DELIVERED, true, MAPI_DIAG_OR_NAME_UNRECOGNIZED } };
    EXPECT_EQ(Track(tracker, copy), std::vector<SRowSeen>(std::begin(final), std::end(final)));

    // A report the user deleted no longer counts.
    for (SMessageImage& r : A().Messages(A().Inbox())) {
        // Picks out Bob's receipt alone; Cy's report has the class ending IPNNRN, and Dee sent
        // none.
        if (BagString(r.props, PR_MESSAGE_CLASS) != "REPORT.IPM.Note.IPNRN")
            continue;
        std::vector<BYTE> rid = BagBinary(r.props, PR_ENTRYID);
        IMAPIFolder* f = A().OpenFolder(A().Inbox());
        SBinary rb { static_cast<ULONG>(rid.size()), rid.data() };
        ENTRYLIST rl { 1, &rb };
        EXPECT_EQ(f->DeleteMessages(&rl, 0, nullptr, 0), S_OK);
        f->Release();
    }
    EXPECT_EQ(tracker->Refresh(), S_OK);
    // Bob falls back to delivered instead of waiting, because his delivery report is still in the
    // inbox. The state is worked out again from the reports that remain.
    EXPECT_EQ(Track(tracker, copy)[0], (SRowSeen { "bob@localhost", TRACK_DELIVERED, true, -100 }));
    tracker->Release();
    copy->Release();
}

// Checks two separate things on one draft: whether it asks for reports, and what the tracker shows
// for a message that no report can be about.
TEST_F(Tracking, AMessageNeverSubmittedWaitsAndOneAskingNothingIsNotTracked)
{
    IMAPIFolder* inbox = A().OpenFolder(A().Inbox());
    LPMESSAGE m = nullptr;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, &m), S_OK);
    inbox->Release();
    SMessageImage img;
    BagSetString(img.props, PR_SUBJECT, "Draft");
    // Has to be turned off by hand: with the property absent a non-delivery report counts as
    // requested, and fAsked would come back true.
    BagSetBool(img.props, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, false);
    img.recipients.push_back(Person("Bob Baker", "bob@localhost"));
    ASSERT_EQ(HrWriteMessageImage(m, img), S_OK);
    // Starts at the opposite of the expected answer, so the check passes only if the call really
    // writes it.
    BOOL fAsked = TRUE;
    EXPECT_EQ(HrAsksForReports(m, &fAsked), S_OK);
    EXPECT_FALSE(fAsked);
    LPREPORTTRACKER tracker = nullptr;
    ASSERT_EQ(HrOpenReportTracker(A().Store(), &tracker), S_OK);
    // The tracker does not refuse such a message; it lists the recipient as waiting, with neither
    // time nor diagnostic.
    EXPECT_EQ(Track(tracker, m), (std::vector<SRowSeen> { { "Bob Baker", TRACK_WAITING, false, -100 } }));
    tracker->Release();
    m->Release();
}

} // namespace
} // namespace tlv::mapi::postoffice
