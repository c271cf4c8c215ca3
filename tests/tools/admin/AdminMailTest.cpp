// telvane-admin on a real post office: two profiles exchange mail with send and fetch, every send
// option and report request reaches the other side or comes back as the report asked for, and list
// and show give the fields in JSON.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <algorithm>
#include <fstream>

namespace tlv::admin::test {
namespace {

// Runs the real binary against one post office that ann and bob share, and judges each command by
// its JSON output. A sent message shows up in the recipient's Inbox only after that profile's
// fetch, and a report about it only after a later fetch by ann, so the tests keep to the order
// send, fetch, show, fetch. IndexOf turns a subject into the index that Show needs, and
// ReportsAbout gathers what came back to ann. Each test gets a fresh fixture, so its scratch home
// starts empty and SetUp fills it again.
class AdminMail : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The post office has to exist before mailboxes and profiles are made in it. The relative
        // name po works because the runner changes to the scratch home before it starts the
        // binary.
        home.Ok({ "postoffice", "create", "po", "--domain", "example.org" });
        // A mailbox without a profile, so nothing here fetches from it; it gives the copy test a
        // second name to address.
        home.Ok({ "postoffice", "add-mailbox", "po", "bobby", "--display-name", "Bobby Tables" });
        home.Ok({ "profile", "create", "ann", "--display-name", "Ann Archer", "--mailbox", "ann",
            "--post-office", "po" });
        home.Ok({ "profile", "create", "bob", "--display-name", "Bob Baker", "--mailbox", "bob",
            "--post-office", "po" });
        // Set on the reader's side, because the cases that expect an IPNRN report need bob's
        // profile to answer receipt requests.
        home.Ok({ "profile", "set", "bob", "--receipts", "always" });
    }

    // Both checks are non-fatal: after a failed command or parse the test goes on with whatever v
    // holds, so callers assert a size or index before they rely on it.
    JValue Json(const std::vector<std::string>& args)
    {
        std::string out = home.Ok(args);
        JValue v;
        EXPECT_TRUE(JsonReader::Parse(out, v)) << out;
        return v;
    }

    // The listing index of the message with this subject in a profile's folder; 0 when absent.
    int IndexOf(const std::string& profile, const std::string& subject, const std::string& folder = "Inbox")
    {
        // Subjects are compared whole and the first match in listing order wins, so a test must
        // give each message its own subject. The result is the index field the tool printed, not
        // the position in the array.
        JValue list = Json({ "list", "--profile", profile, "--folder", folder, "--format", "json" });
        for (const JValue& m : list["messages"].items)
            if (m["subject"].s == subject)
                return static_cast<int>(m["index"].n);
        return 0;
    }

    // The index is one that list printed for the same profile and folder. With markRead the
    // command changes the stored message and can set off a read receipt; without it the message
    // must stay unread.
    JValue Show(
        const std::string& profile, int index, bool markRead = false, const std::string& folder = "Inbox")
    {
        std::vector<std::string> args { "show", "--profile", profile, "--folder", folder, "--index",
            std::to_string(index), "--format", "json" };
        if (markRead)
            args.push_back("--mark-read");
        return Json(args);
    }

    // The classes of the reports in ann's inbox about this subject, sorted.
    std::vector<std::string> ReportsAbout(const std::string& subject)
    {
        std::vector<std::string> classes;
        JValue list = Json({ "list", "--profile", "ann", "--format", "json" });
        for (const JValue& m : list["messages"].items) {
            const std::string& s = m["subject"].s;
            // A report counts when its subject ends in a space and then the given subject. The
            // space keeps "delivery report" from matching "no non-delivery report", where a hyphen
            // comes before it. The length test must come first: with equal lengths the index of
            // the preceding character would wrap below zero.
            if (m["class"].s.rfind("REPORT.", 0) == 0 && s.size() > subject.size()
                && s.compare(s.size() - subject.size(), subject.size(), subject) == 0
                && s[s.size() - subject.size() - 1] == ' ')
                classes.push_back(m["class"].s);
        }
        // Sorting makes the result independent of the order in which the reports arrived; expected
        // lists must be sorted too.
        std::sort(classes.begin(), classes.end());
        return classes;
    }

    ScratchHome home;
};

// All cases run in one post office, so both inboxes grow from case to case. That is why the
// subjects differ and why each case collects its own message before the next is sent.
TEST_F(AdminMail, EachOptionAndReportRequestArrivesAsAsked)
{
    struct Case {
        const char* subject;
        // Appended after the fixed send arguments; empty means the defaults are under test.
        std::vector<std::string> options;
        bool read; // bob reads it with show --mark-read
        const char *priority, *importance, *sensitivity;
        // The request flags that show must print for bob. Non-delivery is the one that is on by
        // default, so it is false just in the case that passes --no-non-delivery-report.
        bool delivery, nonDelivery, readReceipt, nonReceipt, returnContent;
        std::vector<std::string> reports; // classes reaching ann, sorted
    } cases[] = {
        { "plain", {}, true, "normal", "normal", "normal", false, true, false, false, false, {} },
        { "levels", { "--priority", "high", "--importance", "low", "--sensitivity", "confidential" }, false,
            "high", "low", "confidential", false, true, false, false, false, {} },
        { "low priority personal",
            { "--priority", "low", "--importance", "high", "--sensitivity", "personal" }, false, "low",
            "high", "personal", false, true, false, false, false, {} },
        { "private", { "--sensitivity", "private" }, false, "normal", "normal", "private", false, true, false,
            false, false, {} },
        { "delivery report", { "--delivery-report" }, false, "normal", "normal", "normal", true, true, false,
            false, false, { "REPORT.IPM.Note.DR" } },
        { "read receipt, read", { "--read-receipt" }, true, "normal", "normal", "normal", false, true, true,
            false, false, { "REPORT.IPM.Note.IPNRN" } },
        { "read receipt, unread", { "--read-receipt" }, false, "normal", "normal", "normal", false, true,
            true, false, false, {} },
        { "non-receipt", { "--non-receipt" }, true, "normal", "normal", "normal", false, true, false, true,
            false, {} },
        { "no non-delivery report", { "--no-non-delivery-report" }, false, "normal", "normal", "normal",
            false, false, false, false, false, {} },
        { "return content", { "--return-content" }, false, "normal", "normal", "normal", false, true, false,
            false, true, {} },
        { "everything", { "--delivery-report", "--read-receipt", "--non-receipt", "--return-content" }, true,
            "normal", "normal", "normal", true, true, true, true, true,
            { "REPORT.IPM.Note.DR", "REPORT.IPM.Note.IPNRN" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        std::vector<std::string> send { "send", "--profile", "ann", "--to", "Bob Baker", "--subject",
            c.subject, "--body", std::string("About ") + c.subject };
        send.insert(send.end(), c.options.begin(), c.options.end());
        std::string sent = home.Ok(send);
        EXPECT_NE(sent.find("To: Bob Baker <bob@example.org>"), std::string::npos) << sent;
        // The exact count also shows that nothing was left over from the case before.
        EXPECT_EQ(home.Ok({ "fetch", "--profile", "bob" }), "1 message arrived\n");

        int index = IndexOf("bob", c.subject);
        // Fatal, since 0 is no usable index; it ends the whole test, so later cases do not run.
        ASSERT_GT(index, 0);
        // Reading must come before ann's fetch below, or the read receipt would not be there to
        // collect.
        JValue m = Show("bob", index, c.read);
        EXPECT_EQ(m["class"].s, "IPM.Note");
        EXPECT_EQ(m["sender"].s, "Ann Archer");
        EXPECT_EQ(m["senderAddress"].s, "ann@example.org");
        EXPECT_EQ(m["body"].s, std::string("About ") + c.subject);
        EXPECT_EQ(m["priority"].s, c.priority);
        EXPECT_EQ(m["importance"].s, c.importance);
        EXPECT_EQ(m["sensitivity"].s, c.sensitivity);
        EXPECT_EQ(m["reports"]["delivery"].b, c.delivery);
        EXPECT_EQ(m["reports"]["nonDelivery"].b, c.nonDelivery);
        EXPECT_EQ(m["reports"]["readReceipt"].b, c.readReceipt);
        EXPECT_EQ(m["reports"]["nonReceipt"].b, c.nonReceipt);
        EXPECT_EQ(m["reports"]["returnContent"].b, c.returnContent);
        // For the cases with read false this proves that a plain show leaves the message unread.
        EXPECT_EQ(m["read"].b, c.read);

        // The count is left unchecked because it varies by case: none for "plain", one for
        // "delivery report", two for "everything".
        home.Ok({ "fetch", "--profile", "ann" });
        EXPECT_EQ(ReportsAbout(c.subject), c.reports);
    }
}

TEST_F(AdminMail, UnknownMailboxGetsANonDeliveryReportUnlessRefused)
{
    home.Ok({ "send", "--profile", "ann", "--to", "ghost@example.org", "--subject", "Ghost" });
    home.Ok({ "send", "--profile", "ann", "--to", "ghost@example.org", "--subject", "Quiet ghost",
        "--no-non-delivery-report" });
    // Two messages went to the missing mailbox but one report comes back, so the refusal held for
    // the second.
    EXPECT_EQ(home.Ok({ "fetch", "--profile", "ann" }), "1 message arrived\n");
    // The comparison is case-sensitive, so "Ghost" would not pick up a report about "Quiet ghost".
    EXPECT_EQ(ReportsAbout("Ghost"), std::vector<std::string> { "REPORT.IPM.Note.NDR" });
    EXPECT_TRUE(ReportsAbout("Quiet ghost").empty());
}

TEST_F(AdminMail, CopiesAttachmentsBodyFileAndSentMail)
{
    {
        // The unnamed streams close at the end of their statements and data at the end of the
        // block, so all three files are fully written before send reads them.
        std::ofstream(home.Path("notes.txt")) << "line one\nline two\n";
        std::ofstream(home.Path("body.txt")) << "Body from a file\nwith two lines\n";
        std::ofstream data(home.Path("data.bin"), std::ios::binary);
        // The low byte of i * 7 runs 0, 7, 14 and so on, reaching 3 at i = 37 (259 - 256). As 7 is
        // odd, all 256 byte values occur, zero and line ends included.
        for (int i = 0; i < 200000; ++i)
            data.put(static_cast<char>(i * 7));
    }
    // Mixes a plain address with display names, which the output must show resolved to name and
    // address.
    std::string sent = home.Ok({ "send", "--profile", "ann", "--to", "bob@example.org", "--cc",
        "Bobby Tables", "--bcc", "ann", "--subject", "Files", "--body-file", "body.txt", "--attach",
        "notes.txt", "--attach", "data.bin", "--save-copy" });
    EXPECT_NE(sent.find("Cc: Bobby Tables <bobby@example.org>"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Bcc: Ann Archer <ann@example.org>"), std::string::npos) << sent;
    // The counterpart without --save-copy, needed for the Sent Mail count further down.
    home.Ok({ "send", "--profile", "ann", "--to", "Bob Baker", "--subject", "No copy" });

    EXPECT_EQ(home.Ok({ "fetch", "--profile", "bob" }), "2 messages arrived\n");
    int index = IndexOf("bob", "Files");
    ASSERT_GT(index, 0);
    JValue m = Show("bob", index);
    EXPECT_EQ(m["body"].s, "Body from a file\nwith two lines\n");
    EXPECT_TRUE(m["hasAttachments"].b);
    EXPECT_NE(std::find_if(m["flags"].items.begin(), m["flags"].items.end(),
                  [](const JValue& f) { return f.s == "attachment"; }),
        m["flags"].items.end());
    ASSERT_EQ(m["attachments"].size(), 2u);
    EXPECT_EQ(m["attachments"][0]["filename"].s, "notes.txt");
    EXPECT_EQ(m["attachments"][0]["method"].s, "by-value");
    EXPECT_EQ(m["attachments"][1]["filename"].s, "data.bin");
    // A lower bound, so the size may count more than the 200000 data bytes.
    EXPECT_GE(m["attachments"][1]["size"].n, 200000);
    std::vector<std::string> recipients;
    for (const JValue& r : m["recipients"].items)
        recipients.push_back(r["type"].s + " " + r["name"].s + " <" + r["address"].s + ">");
    EXPECT_NE(
        std::find(recipients.begin(), recipients.end(), "to Bob Baker <bob@example.org>"), recipients.end());
    EXPECT_NE(std::find(recipients.begin(), recipients.end(), "cc Bobby Tables <bobby@example.org>"),
        recipients.end());

    // Only the message sent with --save-copy is kept in Sent Mail; the Outbox is empty.
    JValue sentMail = Json({ "list", "--profile", "ann", "--folder", "Sent Mail", "--format", "json" });
    ASSERT_EQ(sentMail["count"].n, 1);
    EXPECT_EQ(sentMail["messages"][0]["subject"].s, "Files");
    EXPECT_EQ(Json({ "list", "--profile", "ann", "--folder", "Outbox", "--format", "json" })["count"].n, 0);
}

TEST_F(AdminMail, ListAndFoldersGiveTheFieldsOfEachMessage)
{
    home.Ok({ "send", "--profile", "ann", "--to", "Bob Baker", "--subject", "First", "--body", "one" });
    // The subject holds quotes and a backslash, which the JSON output must escape for the parsed
    // text to come back equal.
    home.Ok({ "send", "--profile", "ann", "--to", "Bob Baker", "--subject", "Second \"quoted\" \\ text",
        "--body", "two" });
    home.Ok({ "fetch", "--profile", "bob" });

    JValue list = Json({ "list", "--profile", "bob", "--format", "json" });
    EXPECT_EQ(list["folder"].s, "Inbox");
    EXPECT_EQ(list["count"].n, 2);
    ASSERT_EQ(list["messages"].size(), 2u);
    std::vector<std::string> subjects;
    for (const JValue& m : list["messages"].items) {
        // Comparing the keys as a vector checks their order as well, so adding, renaming or moving
        // a field in the listing fails here.
        std::vector<std::string> keys;
        for (const auto& member : m.members)
            keys.push_back(member.first);
        EXPECT_EQ(keys,
            (std::vector<std::string> { "index", "class", "flags", "read", "sender", "senderAddress",
                "subject", "delivered", "size", "hasAttachments" }));
        EXPECT_EQ(m["class"].s, "IPM.Note");
        EXPECT_EQ(m["sender"].s, "Ann Archer");
        EXPECT_FALSE(m["read"].b);
        // Ten characters of date, the T, eight of time and the Z make 20.
        EXPECT_EQ(m["delivered"].s.size(), 20u) << m["delivered"].s; // 2026-12-21T09:40:00Z
        EXPECT_GT(m["size"].n, 0);
        subjects.push_back(m["subject"].s);
    }
    // Sorted because the test does not depend on which message is listed first.
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string> { "First", "Second \"quoted\" \\ text" }));
    EXPECT_EQ(
        Json({ "list", "--profile", "bob", "--limit", "1", "--format", "json" })["messages"].size(), 1u);

    // Either message may have index 1; reading one leaves one of the two unread, as the folder
    // counts below expect.
    Show("bob", 1, true);
    JValue folders = Json({ "folders", "--profile", "bob", "--format", "json" });
    // Without this flag the loop would pass silently if no folder were called Inbox.
    bool sawInbox = false;
    for (const JValue& f : folders.items)
        if (f["name"].s == "Inbox") {
            sawInbox = true;
            EXPECT_EQ(f["count"].n, 2);
            EXPECT_EQ(f["unread"].n, 1);
        }
    EXPECT_TRUE(sawInbox);
    std::string text = home.Ok({ "folders", "--profile", "bob" });
    EXPECT_NE(text.find("Inbox  (2 messages, 1 unread)"), std::string::npos) << text;
}

} // namespace
} // namespace tlv::admin::test
