// The IMAP client against a real Dovecot: logins and TLS, folders, messages byte for byte, flags
// and changes seen across connections, copy/move/append with their new uids, IDLE, and a server
// that goes away in the middle of the work.
#include "mapi/imap/ImapClient.h"

#include "DovecotServer.h"

#include "mapi/MapiCodes.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tlv::mapi::imap {
namespace {

using test::CDovecot;
using test::DovecotTest;

// Runs CImapClient through whole IMAP sessions, with a server of its own for each test, so that
// uids start at 1 and the tests can name them outright. The helpers build mail that is delivered
// from outside or appended by the client and then compared with what the client reads back.
// Fixture subclasses change what the server offers, either TLS or a short capability list. Within
// a test, later steps rely on the uids, flags and selected folder that earlier ones left behind,
// so their order matters.
std::string Message(const std::string& subject, const std::string& body)
{
    return "From: ann@test.example\r\nTo: bob@test.example\r\nSubject: " + subject
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
          "Content-Transfer-Encoding: 8bit\r\n\r\n"
        + body;
}

// Every byte value a line may hold, with lines that look like protocol.
std::string EightBitBody()
{
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the next letter, e, is one.
    std::string body = "Gr\xFC\xDF"
                       "e aus K\xF6ln\r\n.\r\n{5}\r\n* 1 EXISTS\r\nt1 OK\r\n";
    // Adds one line of 253 bytes: the values 1 to 255 without CR and LF, which would end the line.
    // NUL is left out by starting at 1.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            body += static_cast<char>(c);
    return body + "\r\n";
}

// Returns whole lines only, so the result has at least the size asked for and runs over by less
// than one line. A line is 72 bytes plus the digits of its number, which the 100 spare bytes in
// reserve() cover. Numbered lines with a rotating letter make a lost, repeated or swapped stretch
// show up in a comparison.
std::string LargeBody(size_t bytes)
{
    std::string body;
    body.reserve(bytes + 100);
    for (size_t line = 0; body.size() < bytes; ++line)
        body += "line " + std::to_string(line) + " \xE9t\xE9 "
            + std::string(60, static_cast<char>('a' + line % 26)) + "\r\n";
    return body;
}

// Returns null when no folder has that UTF-8 name. The pointer leads into the caller's vector, so
// use it before the next List() fills that vector again.
const SImapFolder* Find(const std::vector<SImapFolder>& folders, const std::string& name)
{
    auto it
        = std::find_if(folders.begin(), folders.end(), [&](const SImapFolder& f) { return f.name == name; });
    return it == folders.end() ? nullptr : &*it;
}

// The base SetUp() asks WithTls() when it creates the server, so this override is enough to get
// the TLS port and CA file that the cases below use.
class SecureDovecotTest : public DovecotTest {
protected:
    bool WithTls() const override { return true; }
};

// Each case connects with a fresh client. A certificate that does not verify and a wrong password
// both count as a failed logon, an unencrypted login to a host that is not local is an invalid
// parameter, and only a missing listener is a network error.
TEST_F(SecureDovecotTest, OnlyAVerifiedServerAndTheRightPasswordLogIn)
{
    // A certificate authority that did not sign the server's certificate.
    std::string otherCa = Server().dir() + "/other-ca.pem";
    // Makes a self-signed certificate that is valid in itself but unrelated to the server's. With
    // -nodes the key has no passphrase, so openssl does not stop to ask for one.
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Other -keyout "
                  + Server().dir() + "/other.key -out " + otherCa + " >/dev/null 2>&1")
                              .c_str()),
        0);
    const std::string right = Server().password();
    struct Case {
        const char* name;
        smtp::Security security;
        std::string host;
        int port;
        std::string caFile;
        std::string password;
        HRESULT expected;
    };
    const Case cases[] = {
        { "TLS, the run's CA", smtp::Security::Tls, "127.0.0.1", Server().tlsPort(), Server().CaFile(), right,
            S_OK },
        { "STARTTLS, the run's CA", smtp::Security::StartTls, "localhost", Server().port(), Server().CaFile(),
            right, S_OK },
        { "plain to the local host", smtp::Security::None, "127.0.0.1", Server().port(), "", right, S_OK },
        { "TLS, another CA", smtp::Security::Tls, "127.0.0.1", Server().tlsPort(), otherCa, right,
            MAPI_E_LOGON_FAILED },
        { "STARTTLS, the system's CAs", smtp::Security::StartTls, "127.0.0.1", Server().port(), "", right,
            MAPI_E_LOGON_FAILED },
        { "TLS, wrong password", smtp::Security::Tls, "127.0.0.1", Server().tlsPort(), Server().CaFile(),
            right + "x", MAPI_E_LOGON_FAILED },
        { "plain, wrong password", smtp::Security::None, "127.0.0.1", Server().port(), "", "nope",
            MAPI_E_LOGON_FAILED },
        { "plain to another host", smtp::Security::None, "192.0.2.1", Server().port(), "", right,
            MAPI_E_INVALID_PARAMETER },
        { "nothing listens", smtp::Security::Tls, "127.0.0.1", 1, Server().CaFile(), right,
            MAPI_E_NETWORK_ERROR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SImapServer s;
        s.host = c.host;
        s.port = c.port;
        s.security = c.security;
        s.caFile = c.caFile;
        s.user = "ann";
        s.password = c.password;
        s.timeoutSeconds = 10;
        CImapClient client;
        HRESULT hr = client.Connect(s);
        EXPECT_EQ(hr, c.expected) << client.LastError();
        EXPECT_EQ(client.IsConnected(), hr == S_OK);
        if (hr == S_OK) {
            // Asked in lower case on purpose: capability names compare without regard to case.
            EXPECT_TRUE(client.HasCapability("idle"));
            EXPECT_TRUE(client.HasCapability("QRESYNC"));
            SImapStatus st;
            EXPECT_EQ(client.Select("INBOX", st), S_OK) << client.LastError();
            EXPECT_NE(st.highestModSeq, 0u); // CONDSTORE is on
        } else {
            EXPECT_FALSE(client.LastError().empty());
        }
        // Checked after success and failure alike. In the cases that send right + "x" the search
        // would still hit, because the password sent contains the right one.
        EXPECT_EQ(client.LastError().find(right), std::string::npos)
            << "the password shows in: " << client.LastError();
    }
}

TEST_F(DovecotTest, FoldersListWithTheirUsesAndUtf8NamesRoundTrip)
{
    // The empty folder name leaves nothing selected; listing, creating, renaming and deleting
    // folders do not need a selection.
    auto c = Open("ann", "");
    std::vector<SImapFolder> folders;
    ASSERT_EQ(c->List(folders), S_OK) << c->LastError();
    const std::pair<const char*, SpecialUse> uses[] = {
        { "INBOX", SpecialUse::Inbox },
        { "Sent", SpecialUse::Sent },
        { "Trash", SpecialUse::Trash },
        { "Drafts", SpecialUse::Drafts },
        { "Junk", SpecialUse::Junk },
    };
    for (const auto& [name, use] : uses) {
        const SImapFolder* f = Find(folders, name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->use, use) << name;
        EXPECT_EQ(f->delimiter, '/');
    }

    // The parent has non-ASCII letters and an &, which modified UTF-7 has to encode. The child
    // adds a quote and a backslash, which need escaping inside a quoted string, and a %, which is
    // a wildcard in LIST.
    const std::string parent = "Proj\xC3\xABkt & \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string child = parent + "/\"Zitat\" \\ 100%";
    ASSERT_EQ(c->CreateFolder(child), S_OK) << c->LastError();
    EXPECT_EQ(c->CreateFolder(child), MAPI_E_COLLISION);
    ASSERT_EQ(c->List(folders), S_OK);
    const SImapFolder* made = Find(folders, child);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->serverName, EncodeFolderName(child));
    // The test created only the child; the parent has to appear in the list because of it.
    const SImapFolder* above = Find(folders, parent);
    ASSERT_NE(above, nullptr);
    EXPECT_TRUE(above->hasChildren);
    SImapStatus st;
    // Select() gets the encoded serverName here, while CreateFolder(), RenameFolder() and
    // DeleteFolder() are given the UTF-8 name.
    EXPECT_EQ(c->Select(made->serverName, st), S_OK) << c->LastError();
    EXPECT_NE(st.uidValidity, 0u);

    const std::string renamed = "Umbenannt \xE2\x82\xAC";
    ASSERT_EQ(c->RenameFolder(parent, renamed), S_OK) << c->LastError();
    ASSERT_EQ(c->List(folders), S_OK);
    // Renaming the parent takes its children along, so the child is gone under the old path and
    // found under the new one.
    EXPECT_EQ(Find(folders, child), nullptr);
    EXPECT_NE(Find(folders, renamed + "/\"Zitat\" \\ 100%"), nullptr);
    ASSERT_EQ(c->DeleteFolder(renamed + "/\"Zitat\" \\ 100%"), S_OK) << c->LastError();

    // Names that are not there, and names that would end the command early.
    EXPECT_EQ(c->DeleteFolder("Nirgends"), MAPI_E_NOT_FOUND);
    EXPECT_EQ(c->RenameFolder("Nirgends", "Anders"), MAPI_E_NOT_FOUND);
    EXPECT_EQ(c->Select("Nirgends", st), MAPI_E_NOT_FOUND);
    // Sent as it stands, the line break would end the CREATE, and the rest would reach the server
    // as a second command that deletes INBOX.
    EXPECT_EQ(c->CreateFolder("evil\r\nt9 DELETE INBOX"), MAPI_E_INVALID_PARAMETER);
    // The explicit length keeps the NUL and what follows it; built from the bare literal, the
    // string would end after "IN".
    EXPECT_EQ(c->Select(std::string("IN\0BOX", 6), st), MAPI_E_INVALID_PARAMETER);
    // A last look at the server's side: INBOX is still there and no folder came from the refused
    // name, so neither half of it was carried out.
    ASSERT_EQ(c->List(folders), S_OK);
    EXPECT_NE(Find(folders, "INBOX"), nullptr);
    EXPECT_EQ(std::count_if(folders.begin(), folders.end(),
                  [](const SImapFolder& f) { return f.name.find("evil") == 0; }),
        0);
}

TEST_F(DovecotTest, MessagesComeBackByteForByteWithTheirSummaries)
{
    const std::string small = Message("8bit", EightBitBody());
    // 6 << 20 is 6 MiB, or 6291456 bytes.
    const std::string large = Message("large", LargeBody(6 << 20));
    ASSERT_TRUE(Server().Deliver("ann", small));
    ASSERT_TRUE(Server().Deliver("ann", large));
    auto c = Open("ann");

    std::vector<SImapSummary> sums;
    // A last uid of 0 sets no upper limit, so this asks for everything from uid 1 on.
    ASSERT_EQ(c->FetchSummaries(1, 0, true, sums), S_OK) << c->LastError();
    ASSERT_EQ(sums.size(), 2u);
    const std::string* bodies[] = { &small, &large };
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                      .count();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string& m = *bodies[i];
        EXPECT_EQ(sums[i].size, m.size());
        // The header part includes the empty line that ends it, hence the 4 bytes added for CR LF
        // CR LF.
        EXPECT_EQ(sums[i].header, m.substr(0, m.find("\r\n\r\n") + 4));
        EXPECT_EQ(sums[i].flags, 0u);
        EXPECT_NE(sums[i].modSeq, 0u);
        // The internal date is the time of delivery; ten minutes either way leave room for a slow
        // run.
        EXPECT_LT(std::abs(sums[i].internalDate - now), 600);
        std::string got;
        ASSERT_EQ(c->FetchMessage(sums[i].uid, got), S_OK) << c->LastError();
        EXPECT_EQ(got.size(), m.size());
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of message text.
        EXPECT_TRUE(got == m) << "the message differs from what was delivered";
    }
    // Summaries alone come without headers, a range picks its messages, and nothing above the last
    // uid is the last message under another name.
    ASSERT_EQ(c->FetchSummaries(sums[1].uid, sums[1].uid, false, sums), S_OK);
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_TRUE(sums[0].header.empty());
    // sums now holds only uid 2, so this asks for 3 and up. In IMAP the range 3:* covers the last
    // message even when its uid is lower, so the server may answer with uid 2, and the client has
    // to drop it.
    ASSERT_EQ(c->FetchSummaries(sums[0].uid + 1, 0, false, sums), S_OK);
    EXPECT_TRUE(sums.empty());
    std::string none;
    EXPECT_EQ(c->FetchMessage(999, none), MAPI_E_NOT_FOUND);
    // Fetching never marked anything read.
    ASSERT_EQ(c->FetchSummaries(1, 0, false, sums), S_OK);
    // A plain BODY[] fetch sets \Seen on the server, so this fails if the client fetches without
    // PEEK.
    for (const SImapSummary& s : sums)
        EXPECT_EQ(s.flags & kImapSeen, 0u);
}

// Connection a records the folder's state, b and an outside delivery change it, and a then asks
// for the difference. The numbers in known and bStatus decide what counts as old, so the moment
// each is taken matters.
TEST_F(DovecotTest, FlagsAndExpungesByAnotherClientShowAsChanges)
{
    // Delivered one after another into an empty folder, the messages get the uids 1 to 4.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(Server().Deliver("ann", Message("m" + std::to_string(i), "body\r\n")));
    auto a = Open("ann");
    auto b = Open("ann");
    SImapStatus known;
    // Open() has already selected INBOX but keeps the status to itself, so the folder is selected
    // again to get it.
    ASSERT_EQ(a->Select("INBOX", known), S_OK);
    ASSERT_EQ(known.exists, 4u);
    ASSERT_NE(known.highestModSeq, 0u);

    // Read and unread, seen by the other connection.
    ASSERT_EQ(a->StoreFlags({ 1, 2 }, kImapSeen | kImapFlagged, true), S_OK) << a->LastError();
    // Takes away only \Seen. Message 2 keeps \Flagged, which shows that the call changes the flags
    // named and does not replace the whole set.
    ASSERT_EQ(a->StoreFlags({ 2 }, kImapSeen, false), S_OK);
    std::vector<SImapSummary> sums;
    ASSERT_EQ(b->FetchSummaries(1, 2, false, sums), S_OK);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0].flags, kImapSeen | kImapFlagged);
    EXPECT_EQ(sums[1].flags, kImapFlagged);

    // b answers one, deletes another, and a new message arrives; a asks what changed.
    SImapStatus bStatus;
    // Taken after a's flag changes, so this modification sequence already covers messages 1 and 2.
    // Measured from here, only 3, 4 and the new message have changed.
    ASSERT_EQ(b->Select("INBOX", bStatus), S_OK);
    ASSERT_EQ(b->StoreFlags({ 3 }, kImapAnswered, true), S_OK);
    ASSERT_EQ(b->StoreFlags({ 4 }, kImapDeleted, true), S_OK);
    ASSERT_EQ(b->Expunge({ 4 }), S_OK) << b->LastError();
    ASSERT_TRUE(Server().Deliver("ann", Message("new", "fresh\r\n")));

    SImapStatus now;
    ASSERT_EQ(a->Select("INBOX", now), S_OK);
    SImapChanges changes;
    // known.uidNext is the border between old and new messages. Uid 3 lies below it and comes with
    // flags only; the new message is at it, is unknown to the caller and comes with its header.
    ASSERT_EQ(a->FetchChanges(known.uidValidity, bStatus.highestModSeq, known.uidNext, changes), S_OK)
        << a->LastError();
    EXPECT_EQ(changes.vanished, std::vector<uint32_t> { 4 });
    ASSERT_EQ(changes.changed.size(), 2u);
    EXPECT_EQ(changes.changed[0].uid, 3u);
    EXPECT_EQ(changes.changed[0].flags, kImapAnswered);
    EXPECT_TRUE(changes.changed[0].header.empty());
    EXPECT_EQ(changes.changed[1].uid, known.uidNext);
    EXPECT_NE(changes.changed[1].header.find("Subject: new"), std::string::npos);
    for (const SImapSummary& s : changes.changed)
        EXPECT_GT(s.modSeq, bStatus.highestModSeq);

    std::vector<uint32_t> uids;
    ASSERT_EQ(a->SearchUids(uids), S_OK);
    EXPECT_EQ(uids, (std::vector<uint32_t> { 1, 2, 3, known.uidNext }));
    // Another uidValidity means that the uids the caller remembers no longer name the same
    // messages, so there is no difference to report.
    EXPECT_EQ(a->FetchChanges(known.uidValidity + 1, known.highestModSeq, known.uidNext, changes),
        MAPI_E_OBJECT_CHANGED);
}

TEST_F(DovecotTest, CopyMoveAndAppendTellTheNewUids)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(
            Server().Deliver("ann", Message("m" + std::to_string(i), "body " + std::to_string(i) + "\r\n")));
    auto c = Open("ann");

    std::vector<uint32_t> copied, moved;
    // The server copies in mailbox order whatever order was asked for: uid 1 becomes 1 in Trash
    // and uid 3 becomes 2. The client has to match the new uids to the request, so { 3, 1 } gives
    // { 2, 1 }.
    ASSERT_EQ(c->Copy({ 3, 1 }, "Trash", &copied), S_OK) << c->LastError();
    ASSERT_EQ(c->Move({ 2 }, "Sent", &moved), S_OK) << c->LastError();
    EXPECT_EQ(copied, (std::vector<uint32_t> { 2, 1 })); // in the order asked for
    EXPECT_EQ(moved, std::vector<uint32_t> { 1 });
    std::vector<uint32_t> left;
    ASSERT_EQ(c->SearchUids(left), S_OK);
    EXPECT_EQ(left, (std::vector<uint32_t> { 1, 3 }));
    EXPECT_EQ(c->Copy({ 1 }, "Nirgends", &copied), MAPI_E_NOT_FOUND);

    const std::string draft = Message("draft", "not yet\r\n");
    // A fixed date in the past, so that the check further down can tell it from the time of the
    // append.
    const int64_t date = 1700000000;
    uint32_t appended = 0;
    ASSERT_EQ(c->Append("Drafts", draft, kImapDraft | kImapSeen, date, &appended), S_OK) << c->LastError();
    EXPECT_EQ(appended, 1u);
    EXPECT_EQ(c->Append("Nirgends", draft, 0, 0, &appended), MAPI_E_NOT_FOUND);

    struct Expect {
        const char* folder;
        uint32_t uid;
        std::string subject;
        uint32_t flags;
    };
    // Opens each target folder and looks at the subject under each uid, which shows that the uids
    // reported above belong to the right messages and not merely that they exist.
    for (const Expect& e : { Expect { "Trash", 2, "m3", 0 }, Expect { "Trash", 1, "m1", 0 },
             Expect { "Sent", 1, "m2", 0 }, Expect { "Drafts", 1, "draft", kImapDraft | kImapSeen } }) {
        SCOPED_TRACE(std::string(e.folder) + " " + std::to_string(e.uid));
        SImapStatus st;
        ASSERT_EQ(c->Select(e.folder, st), S_OK);
        std::vector<SImapSummary> sums;
        ASSERT_EQ(c->FetchSummaries(e.uid, e.uid, true, sums), S_OK);
        ASSERT_EQ(sums.size(), 1u);
        EXPECT_NE(sums[0].header.find("Subject: " + e.subject + "\r\n"), std::string::npos);
        EXPECT_EQ(sums[0].flags, e.flags);
        if (std::string(e.folder) == "Drafts") {
            EXPECT_EQ(sums[0].internalDate, date);
            std::string got;
            ASSERT_EQ(c->FetchMessage(e.uid, got), S_OK);
            EXPECT_EQ(got, draft);
        }
    }
}

// Three waits: one ended by a delivery, one by the stop flag and one by its own timeout. After
// each of them the connection must still answer commands.
TEST_F(DovecotTest, IdleWakesOnDeliveryAndStopsWhenAsked)
{
    auto c = Open("ann");
    // Atomic because another thread sets it while Idle() is reading it.
    std::atomic<bool> stop { false };
    bool changed = false;

    // Delivers from a second thread since Idle() blocks this one; the pause lets the wait begin
    // first.
    std::thread deliver([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Server().Deliver("ann", Message("while idle", "hello\r\n"));
    });
    HRESULT hr = c->Idle(2, stop, changed); // the delivery must show within 2 s
    // Joined before the assertion, because a failed ASSERT leaves the function and destroying a
    // thread that is still joinable ends the process.
    deliver.join();
    ASSERT_EQ(hr, S_OK) << c->LastError();
    EXPECT_TRUE(changed);
    std::vector<SImapSummary> sums;
    ASSERT_EQ(c->FetchSummaries(1, 0, true, sums), S_OK); // the connection is usable after IDLE
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_NE(sums[0].header.find("while idle"), std::string::npos);

    // Nothing happens: a stop ends the wait long before its timeout.
    auto start = std::chrono::steady_clock::now();
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    hr = c->Idle(120, stop, changed);
    stopper.join();
    EXPECT_EQ(hr, S_OK) << c->LastError();
    EXPECT_FALSE(changed);
    // The stop comes after 0.3 s and the timeout would take 120 s, so anything under 60 s shows
    // that the flag ended the wait, even on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(c->Noop(), S_OK);

    // A wait longer than the answer timeout ends quietly, and the connection still serves.
    SImapServer quick = Server().Plain("ann");
    // With 1 s allowed for an answer, the 3 s of silence in the Idle() below would fail if the
    // wait were treated as a late answer.
    quick.timeoutSeconds = 1;
    CImapClient q;
    ASSERT_EQ(q.Connect(quick), S_OK) << q.LastError();
    SImapStatus st;
    ASSERT_EQ(q.Select("INBOX", st), S_OK);
    // The flag is still true from the stopper thread and would end the next wait at once.
    stop = false;
    EXPECT_EQ(q.Idle(3, stop, changed), S_OK) << q.LastError();
    EXPECT_FALSE(changed);
    // Leaves the connection unused for longer than its answer timeout as well; that time must not
    // count against the next command.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(q.Noop(), S_OK) << q.LastError();
}

// A server that claims nothing beyond CONDSTORE: no IDLE, QRESYNC, MOVE, UIDPLUS, LITERAL+,
// SPECIAL-USE or ESEARCH, and no ENABLE.
class BareDovecotTest : public DovecotTest {
protected:
    std::string Capabilities() const override { return "IMAP4rev1 CONDSTORE"; }
};

// Runs the same kinds of work as the tests above, but each step has to do without the extension
// that would make it a single command.
TEST_F(BareDovecotTest, WithoutExtensionsTheClientTakesTheLongWayRound)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(Server().Deliver("ann", Message("m" + std::to_string(i), "body\r\n")));
    auto c = Open("ann", "");
    for (const char* name : { "IDLE", "QRESYNC", "MOVE", "UIDPLUS", "LITERAL+", "SPECIAL-USE", "ESEARCH" })
        EXPECT_FALSE(c->HasCapability(name)) << name;
    EXPECT_TRUE(c->HasCapability("CONDSTORE"));

    std::vector<SImapFolder> folders;
    ASSERT_EQ(c->List(folders), S_OK) << c->LastError();
    ASSERT_NE(Find(folders, "INBOX"), nullptr);
    EXPECT_EQ(Find(folders, "INBOX")->use, SpecialUse::Inbox);
    ASSERT_NE(Find(folders, "Sent"), nullptr);
    // Dovecot marks special-use folders in a plain LIST too, which the client takes.
    EXPECT_EQ(Find(folders, "Sent")->use, SpecialUse::Sent);

    // Taken before any change, as the starting point for FetchChanges() further down.
    SImapStatus known;
    ASSERT_EQ(c->Select("INBOX", known), S_OK) << c->LastError();
    EXPECT_NE(known.highestModSeq, 0u); // asked for with the SELECT itself

    // MOVE as COPY, \Deleted and EXPUNGE; EXPUNGE takes every \Deleted message.
    ASSERT_EQ(c->Move({ 1 }, "Trash", nullptr), S_OK) << c->LastError();
    // Message 2 is the only one marked \Deleted at this point, so an EXPUNGE that takes every
    // marked message removes just this one.
    ASSERT_EQ(c->StoreFlags({ 2 }, kImapDeleted, true), S_OK);
    ASSERT_EQ(c->Expunge({ 2 }), S_OK) << c->LastError();
    ASSERT_EQ(c->StoreFlags({ 3 }, kImapFlagged, true), S_OK);
    std::vector<uint32_t> uids;
    ASSERT_EQ(c->SearchUids(uids), S_OK) << c->LastError();
    // Messages 1 and 2 are missing from the list, and this is how a caller learns that they went;
    // the change report below leaves vanished empty.
    EXPECT_EQ(uids, std::vector<uint32_t> { 3 });

    // Changes without VANISHED: the flags, and the uid list tells what went.
    SImapChanges changes;
    ASSERT_EQ(c->FetchChanges(known.uidValidity, known.highestModSeq, known.uidNext, changes), S_OK)
        << c->LastError();
    EXPECT_TRUE(changes.vanished.empty());
    ASSERT_EQ(changes.changed.size(), 1u);
    EXPECT_EQ(changes.changed[0].uid, 3u);
    EXPECT_EQ(changes.changed[0].flags, kImapFlagged);

    // A message appended with a literal the server must first agree to take.
    const std::string draft = Message("8bit draft", EightBitBody());
    // No uid is asked for, as a server without UIDPLUS does not report the one it gave.
    ASSERT_EQ(c->Append("Drafts", draft, kImapDraft, 0, nullptr), S_OK) << c->LastError();
    SImapStatus drafts;
    ASSERT_EQ(c->Select("Drafts", drafts), S_OK);
    ASSERT_EQ(drafts.exists, 1u);
    std::string got;
    // Drafts holds a single message that was just added, so its uid is the one before uidNext.
    ASSERT_EQ(c->FetchMessage(drafts.uidNext - 1, got), S_OK) << c->LastError();
    EXPECT_TRUE(got == draft);

    // Waiting polls with NOOP and still sees the delivery.
    ASSERT_EQ(c->Select("INBOX", known), S_OK);
    std::atomic<bool> stop { false };
    bool changed = false;
    std::thread deliver([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Server().Deliver("ann", Message("polled", "hello\r\n"));
    });
    // The time allowed is longer than the 2 s given to real IDLE, since a delivery shows only at
    // the next poll.
    HRESULT hr = c->Idle(15, stop, changed);
    deliver.join();
    EXPECT_EQ(hr, S_OK) << c->LastError();
    EXPECT_TRUE(changed);
}

// One connection fetches and another idles while the server is killed. Both must report a network
// error, and the fetching one must not pass off the bytes it had received as a message.
TEST_F(DovecotTest, AServerThatGoesAwayIsANetworkErrorNeverAPartialMessage)
{
    // 8 MiB make each fetch long enough that the kill is likely to land in the middle of one.
    const std::string large = Message("large", LargeBody(8 << 20));
    ASSERT_TRUE(Server().Deliver("ann", large));
    auto fetcher = Open("ann");
    auto idler = Open("ann");

    std::atomic<bool> stop { false };
    bool changed = false;
    // Written by the idle thread and read here only after join(), so it needs no lock.
    HRESULT idleResult = S_OK;
    std::thread idle([&] { idleResult = idler->Idle(60, stop, changed); });

    // Fetch again and again while the server stops: each answer is whole or an error.
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Server().Kill();
    });
    HRESULT hr = S_OK;
    int whole = 0;
    // The loop normally ends with the first error; the limit of 500 keeps it from running on if
    // the server does not go away.
    for (int i = 0; i < 500 && hr == S_OK; ++i) {
        std::string got;
        hr = fetcher->FetchMessage(1, got);
        if (hr == S_OK) {
            ++whole;
            ASSERT_TRUE(got == large) << "a fetch reported " << got.size() << " bytes as the whole message";
        } else {
            // A failed fetch must leave nothing in the output, or a caller could take the part
            // received for a message.
            EXPECT_TRUE(got.empty());
        }
    }
    killer.join();
    // Ends Idle() if it is still waiting, so that join() does not sit out the rest of its 60 s.
    stop = true;
    idle.join();
    EXPECT_EQ(hr, MAPI_E_NETWORK_ERROR) << fetcher->LastError();
    EXPECT_FALSE(fetcher->LastError().empty());
    EXPECT_EQ(idleResult, MAPI_E_NETWORK_ERROR) << idler->LastError();
    EXPECT_FALSE(fetcher->IsConnected());
    SImapStatus st;
    // The lost connection stays lost: a later command fails with the same error, and so does a new
    // Connect(), because nothing listens on the port any more.
    EXPECT_EQ(fetcher->Select("INBOX", st), MAPI_E_NETWORK_ERROR);
    EXPECT_EQ(fetcher->Connect(Server().Plain("ann")), MAPI_E_NETWORK_ERROR);
    // Kept in the test report and not checked, as the number depends on the speed of the machine.
    RecordProperty("whole_fetches_before_the_cut", whole);
}

} // namespace
} // namespace tlv::mapi::imap
