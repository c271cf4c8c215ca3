// Tests of large messages through the post office: attachment data over the store's value limit
// and a large body arrive byte for byte between two profiles, each queued copy holds its own spool
// file until it is collected, leftovers are swept, and content that is missing or changed in the
// spool is never delivered short.
#include "PoSession.h"

#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/Reports.h"
#include "mapi/postoffice/detail/Owners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::mapi::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The generated attachment bytes: position-dependent, so a lost, repeated or shifted chunk shows.
BYTE PatternByte(ULONGLONG i, BYTE seed)
{
    // The multiplication spreads neighbouring positions over unlike bytes, and i >> 16 changes the
    // pattern again every 64 KiB, so a block moved by a round distance still differs. The seed
    // sets attachments apart. With seed 0x5A, position 0 gives 0x5A; position 1 gives 2654435761
    // >> 13 = 324027, low byte 0xBB, and 0xBB ^ 0x5A = 0xE1.
    return static_cast<BYTE>(((i * 2654435761ULL) >> 13) ^ (i >> 16) ^ seed);
}

// The pattern depends on the absolute offset and not on the chunk, so the sender and the reader
// may cut the data at different places and still produce the same bytes.
void FillPattern(std::vector<BYTE>& chunk, ULONGLONG at, BYTE seed)
{
    for (size_t k = 0; k < chunk.size(); ++k)
        chunk[k] = PatternByte(at + k, seed);
}

// An attachment described by length and seed instead of its data: SendLarge generates the bytes
// from it and ExpectAttachments generates them again to compare, so neither has to hold a large
// attachment whole.
struct SAttachSpec {
    std::string name;
    ULONGLONG cb = 0;
    BYTE seed = 0;
};

// Composes and submits a message in the session's Outbox as the form does: every value checked,
// attachment data written through the attachment's stream.
HRESULT SendLarge(const CProfileSession& s, const std::string& subject, const std::string& body,
    const std::vector<std::string>& to, const std::vector<SAttachSpec>& attachments)
{
    IMAPIFolder* outbox = s.OpenFolder(s.Outbox());
    LPMESSAGE lpMessage = nullptr;
    HRESULT hr = outbox->CreateMessage(nullptr, 0, &lpMessage);
    // The folder is released before the result is looked at, so the failing path does not keep it.
    outbox->Release();
    if (FAILED(hr))
        return hr;
    detail::Ref<IMessage> m(lpMessage);
    SMessageImage img;
    BagSetString(img.props, PR_MESSAGE_CLASS, "IPM.Note");
    BagSetString(img.props, PR_SUBJECT, subject);
    BagSetString(img.props, PR_BODY, body);
    // Names the folder for the sender's copy after submission; the tests look for that copy in
    // Sent.
    BagSetBinary(img.props, PR_SENTMAIL_ENTRYID, s.Sent());
    for (const std::string& address : to) {
        img.recipients.emplace_back();
        BagSetLong(img.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
        BagSetString(img.recipients.back(), PR_DISPLAY_NAME, address);
        BagSetString(img.recipients.back(), PR_ADDRTYPE, "SMTP");
        BagSetString(img.recipients.back(), PR_EMAIL_ADDRESS, address);
    }
    // The image carries the properties and recipients only. Attachments are added afterwards on
    // the open message, because their data has to go through streams and not through a property
    // value.
    if (FAILED(hr = HrWriteMessageImage(m.get(), img)))
        return hr;
    for (const SAttachSpec& a : attachments) {
        LPATTACH lpAttach = nullptr;
        ULONG num = 0;
        if (FAILED(hr = m->CreateAttach(nullptr, 0, &num, &lpAttach)))
            return hr;
        detail::Ref<IAttach> attach(lpAttach);
        SPropValue v[2] {};
        v[0].ulPropTag = PR_ATTACH_METHOD;
        v[0].Value.l = ATTACH_BY_VALUE;
        v[1].ulPropTag = PR_ATTACH_FILENAME;
        v[1].Value.lpszA = const_cast<char*>(a.name.c_str());
        // SetProps can succeed with a warning. Only S_OK passes here, and another success code
        // becomes MAPI_E_CALL_FAILED, so a caller that checks the result never goes on with a
        // half-described attachment.
        if ((hr = attach->SetProps(2, v, nullptr)) != S_OK)
            return FAILED(hr) ? hr : MAPI_E_CALL_FAILED;
        LPUNKNOWN lpUnk = nullptr;
        // The data property does not exist on a new attachment, so the stream is opened with
        // MAPI_CREATE as well as for writing.
        if (FAILED(hr = attach->OpenProperty(
                       PR_ATTACH_DATA_BIN, &IID_IStream, STGM_WRITE, MAPI_CREATE | MAPI_MODIFY, &lpUnk)))
            return hr;
        detail::Ref<IStream> stream(static_cast<IStream*>(lpUnk));
        std::vector<BYTE> chunk;
        // The step is the size of the chunk just written, so the short last chunk ends the loop
        // exactly at a.cb. For 17 MiB + 3 bytes that makes 68 chunks of 256 KiB and one of 3
        // bytes; a length of 0 writes nothing.
        for (ULONGLONG at = 0; at < a.cb; at += chunk.size()) {
            chunk.resize(static_cast<size_t>(std::min<ULONGLONG>(a.cb - at, 256 * 1024)));
            FillPattern(chunk, at, a.seed);
            ULONG written = 0;
            if (FAILED(hr = stream->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &written)))
                return hr;
        }
        // The stream is let go before the attachment is saved, so none is still open on the data
        // at that point.
        stream.reset();
        if (FAILED(hr = attach->SaveChanges(0)))
            return hr;
    }
    // In MAPI a saved attachment becomes part of the message only when the message itself is
    // saved, so this save comes after the loop. KEEP_OPEN_READWRITE keeps the object usable for
    // the submission that follows.
    if (FAILED(hr = m->SaveChanges(KEEP_OPEN_READWRITE)))
        return hr;
    return m->SubmitMessage(0);
}

// The message with this subject in a folder, opened.
detail::Ref<IMessage> FindMessage(
    const CProfileSession& s, const std::vector<BYTE>& folder, const std::string& subject)
{
    // Opens the entries one after another and returns the first whose subject is equal, or null
    // when none is. Tests therefore give each message in a folder its own subject.
    for (const auto& eid : s.Contents(folder)) {
        detail::Ref<IMessage> m(s.OpenMessage(eid));
        LPSPropValue v = nullptr;
        // The tag is checked as well as the result, because a property that cannot be read may
        // come back as an error value under another type, and its Value is then no string.
        bool match = SUCCEEDED(HrGetOneProp(m.get(), PR_SUBJECT, &v)) && v->ulPropTag == PR_SUBJECT
            && subject == v->Value.lpszA;
        // The comparison is finished by now; the string it read lies in the buffer freed here.
        MAPIFreeBuffer(v);
        if (match)
            return m;
    }
    return nullptr;
}

// Whether each attachment of the message, read back through its stream, is exactly the one sent.
void ExpectAttachments(IMessage* m, const std::vector<SAttachSpec>& sent)
{
    // Row i of the table is compared with sent[i], so the attachments must be listed in the order
    // they were created. The ASSERT macros leave only this function: the calling test goes on
    // after a failure here.
    LPMAPITABLE lpTable = nullptr;
    ASSERT_EQ(m->GetAttachmentTable(0, &lpTable), S_OK);
    detail::Ref<IMAPITable> table(lpTable);
    // The order of the columns matters: below, lpProps[0] is read as the attachment number and
    // lpProps[1] as the file name.
    SizedSPropTagArray(2, cols) = { 2, { PR_ATTACH_NUM, PR_ATTACH_FILENAME } };
    LPSRowSet lpRows = nullptr;
    ASSERT_EQ(HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows), S_OK);
    // Frees the rows with their properties on every way out, including a failed ASSERT in the
    // loop.
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    // Equal counts are required before the loop, which indexes sent by row.
    ASSERT_EQ(rows->cRows, sent.size());
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SAttachSpec& want = sent[i];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(rows->aRow[i].lpProps[1].Value.lpszA, want.name.c_str());
        LPATTACH lpAttach = nullptr;
        ASSERT_EQ(m->OpenAttach(rows->aRow[i].lpProps[0].Value.ul, nullptr, 0, &lpAttach), S_OK);
        detail::Ref<IAttach> attach(lpAttach);
        LPUNKNOWN lpUnk = nullptr;
        ASSERT_EQ(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, &lpUnk), S_OK);
        detail::Ref<IStream> stream(static_cast<IStream*>(lpUnk));
        std::vector<BYTE> got(256 * 1024), expected;
        ULONGLONG at = 0;
        // Reads until a read returns no bytes. The stream may return fewer bytes than asked for,
        // since the expected bytes are generated for whatever arrived at offset at. S_OK is
        // required of every read, including the empty one at the end.
        for (;;) {
            ULONG cb = 0;
            ASSERT_EQ(stream->Read(got.data(), static_cast<ULONG>(got.size()), &cb), S_OK);
            if (cb == 0)
                break;
            expected.resize(cb);
            FillPattern(expected, at, want.seed);
            // Only the first cb bytes of got are compared; the rest is left from an earlier,
            // longer read. EXPECT-style reporting would flood the log, so the first differing
            // chunk ends the check.
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got.begin())) << "differs near " << at;
            at += cb;
        }
        // The loop compares only what came, so data that stops early would pass it; the total
        // length catches that.
        EXPECT_EQ(at, want.cb);
    }
}

// With the error_code form a spool folder that does not exist yet gives an empty list and no
// exception. Directory order is unspecified, so the names are sorted and two listings can be
// compared directly.
std::vector<std::string> SpoolFiles(const std::string& po)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(po) / kSpoolFolderName, ec))
        if (e.path().filename() != ".swept") // the sweep's own mark
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Three profiles with a mailbox each share one post office folder. Only A is logged on for the
// whole test; B and C are logged on inside the tests, which lets a test look at the queue and the
// spool before the recipient collects.
class LargeMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScratchConfig(dir);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        SetSpoolerIdleInterval(0ms);
        po = dir.path("po");
        // The last argument is true for A alone. The name is a plain character pointer, so it is
        // made a std::string to compare text and not addresses.
        for (const auto& [profile, mailbox] : { std::pair { "A", "ann" }, { "B", "bob" }, { "C", "cy" } })
            ASSERT_EQ(tlv::mapi::HrCreateProfile(profile,
                          { { "Mailbox", mailbox }, { "DisplayName", mailbox }, { "PostOffice", po } },
                          std::string(profile) == "A"),
                S_OK);
        a = std::make_unique<CProfileSession>("A");
        ASSERT_TRUE(a->Ok());
    }
    void TearDown() override
    {
        // The session has to end while MAPI is still initialized.
        a.reset();
        MAPIUninitialize();
    }

    // Opens the post office anew for each call, so the count comes from what is stored and not
    // from an object of the test. The result starts at -1, so a post office that does not open or
    // a mailbox that is not found cannot pass for an empty queue.
    std::int64_t Queued(const std::string& mailbox)
    {
        std::unique_ptr<CPostOffice> office;
        SMailboxInfo mb;
        std::int64_t n = -1;
        if (CPostOffice::Open(po, office) && office->FindMailbox(mailbox, mb))
            office->QueueLength(mb.id, n);
        return n;
    }

    mapitest::ScratchFolder dir { "postoffice-tests" };
    std::string po;
    std::unique_ptr<CProfileSession> a;
};

// Follows the data through each place it rests: spool and queue while bob is logged off, bob's
// Inbox, then the sender's Sent folder. The odd 3 bytes make the last chunk a partial one.
TEST_F(LargeMessages, AttachmentBeyondTheStoresValueLimitArrivesByteForByte)
{
    // Over the 16 MiB a store value may hold, beside data small enough to travel inline.
    const std::vector<SAttachSpec> files { { "big.bin", 17ULL * 1024 * 1024 + 3, 0x5A },
        { "small.txt", 100, 7 } };
    ASSERT_EQ(SendLarge(*a, "Big", "See the attachments.", { "bob@localhost" }, files), S_OK);
    PumpUntilIdle();
    // Queued by reference: the big data waits in one spool file, the small one inline.
    EXPECT_EQ(SpoolFiles(po).size(), 1u);
    EXPECT_EQ(Queued("bob"), 1);

    {
        // The inner scope ends bob's session before the queue and the spool are checked for what
        // collecting left behind.
        CProfileSession b("B");
        ASSERT_TRUE(b.Ok());
        PumpUntilIdle();
        detail::Ref<IMessage> got = FindMessage(b, b.Inbox(), "Big");
        ASSERT_TRUE(got);
        ExpectAttachments(got.get(), files);
    }
    EXPECT_EQ(Queued("bob"), 0);
    EXPECT_TRUE(SpoolFiles(po).empty());
    // The sender keeps its copy whole.
    detail::Ref<IMessage> sent = FindMessage(*a, a->Sent(), "Big");
    ASSERT_TRUE(sent);
    // The same comparison after the spool file is gone shows that the sender's copy does not
    // depend on it.
    ExpectAttachments(sent.get(), files);
}

TEST_F(LargeMessages, LargeBodyArrivesWhole)
{
    std::string body;
    body.reserve(20u * 1024 * 1024);
    // Whole lines are appended until the size is reached, so the body ends at 20 MiB or less than
    // a line beyond it. The line numbers make a lost or repeated piece visible.
    for (size_t line = 0; body.size() < 20u * 1024 * 1024; ++line)
        body += "Line " + std::to_string(line) + " of a long text.\r\n";
    ASSERT_EQ(SendLarge(*a, "Long", body, { "bob@localhost" }, {}), S_OK);
    PumpUntilIdle();
    CProfileSession b("B");
    ASSERT_TRUE(b.Ok());
    PumpUntilIdle();
    detail::Ref<IMessage> got = FindMessage(b, b.Inbox(), "Long");
    ASSERT_TRUE(got);
    SMessageImage image;
    ASSERT_EQ(HrReadMessageImage(got.get(), image), S_OK);
    // Compared inside EXPECT_TRUE so that a failure prints the length received and not two texts
    // of 20 MiB.
    EXPECT_TRUE(BagString(image.props, PR_BODY) == body) << BagString(image.props, PR_BODY).size();
    detail::Ref<IMessage> sent = FindMessage(*a, a->Sent(), "Long");
    ASSERT_TRUE(sent);
    ASSERT_EQ(HrReadMessageImage(sent.get(), image), S_OK);
    EXPECT_TRUE(BagString(image.props, PR_BODY) == body);
}

// At 300 KiB the attachment is far below the store's value limit and is spooled all the same.
// Collecting for one recipient must take away that recipient's name only, and the data has to last
// until the other has collected too.
TEST_F(LargeMessages, EachQueuedCopyHoldsItsOwnSpoolFileUntilCollected)
{
    const std::vector<SAttachSpec> files { { "report.pdf", 300 * 1024, 3 } };
    ASSERT_EQ(SendLarge(*a, "Twice", "", { "bob@localhost", "cy@localhost" }, files), S_OK);
    PumpUntilIdle();
    // Two names of one file: the copy for each recipient.
    std::vector<std::string> both = SpoolFiles(po);
    ASSERT_EQ(both.size(), 2u);
    struct stat st { };
    ASSERT_EQ(::stat((fs::path(po) / kSpoolFolderName / both[0]).c_str(), &st), 0);
    // A link count of 2 shows that the second name is a hard link to the same data; a full second
    // copy would show 1.
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(st.st_size, 300 * 1024);
    {
        CProfileSession b("B");
        PumpUntilIdle();
        detail::Ref<IMessage> got = FindMessage(b, b.Inbox(), "Twice");
        ASSERT_TRUE(got);
        ExpectAttachments(got.get(), files);
    }
    std::vector<std::string> left = SpoolFiles(po);
    ASSERT_EQ(left.size(), 1u);
    // The file left is one of the two seen before, so collecting for bob did not write a new one
    // for cy.
    EXPECT_NE(std::find(both.begin(), both.end(), left[0]), both.end());
    {
        CProfileSession c("C");
        PumpUntilIdle();
        detail::Ref<IMessage> got = FindMessage(c, c.Inbox(), "Twice");
        ASSERT_TRUE(got);
        ExpectAttachments(got.get(), files);
    }
    EXPECT_TRUE(SpoolFiles(po).empty());
}

// A queued message naming spool content (bypassing the sender, as a damaged or forged queue would).
SMessageImage Referring(const std::string& subject, const SContentRef& ref)
{
    SMessageImage m;
    BagSetString(m.props, PR_MESSAGE_CLASS, "IPM.Note");
    BagSetString(m.props, PR_SUBJECT, subject);
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    BagSetString(m.attachments.back().props, PR_ATTACH_FILENAME, "data.bin");
    // The data itself is not in the properties. The reference states a name and a size, which lets
    // a test change the file behind it after the reference was made.
    m.attachments.back().content = ref;
    return m;
}

// Each case starts from a correct reference to real data and then damages the file, not the
// reference. The unchanged case is there to show that the others are refused for their damage and
// not for the way they are queued.
TEST_F(LargeMessages, ContentMissingOrChangedInTheSpoolIsNeverDeliveredShort)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    CContentSpool spool(po);
    std::string outside = dir.path("outside.bin");
    {
        std::ofstream(outside, std::ios::binary) << std::string(200000, 'o');
    }
    // Good data of 200000 bytes, added the way a submission adds it.
    auto add = [&](SContentRef& ref) {
        std::string why;
        ASSERT_EQ(spool.AddFile(outside, ref, why), S_OK) << why;
    };

    struct Case {
        const char* subject;
        // Adds the content and damages it, and leaves in its argument the reference to queue.
        std::function<void(SContentRef&)> make;
        bool delivered;
    } cases[] = {
        { "as queued", add, true },
        { "removed from the spool",
            [&](SContentRef& ref) {
                add(ref);
                spool.Remove(ref.name);
            },
            false },
        { "cut short",
            [&](SContentRef& ref) {
                add(ref);
                // The reference still says 200000 bytes while the file holds 1000.
                ASSERT_EQ(::truncate(spool.PathOf(ref.name).c_str(), 1000), 0);
            },
            false },
        { "grown",
            [&](SContentRef& ref) {
                add(ref);
                // The file now holds 200004 bytes. Its first 200000 are right, so a reader that
                // stopped at the stated size would not notice.
                std::ofstream(spool.PathOf(ref.name), std::ios::binary | std::ios::app) << "more";
            },
            false },
        { "a link to a file elsewhere",
            [&](SContentRef& ref) {
                // The target has the very size and bytes the reference promises, so neither a size
                // check nor a comparison of the data could refuse this one; only the link itself
                // can.
                add(ref);
                spool.Remove(ref.name);
                ASSERT_EQ(::symlink(outside.c_str(), spool.PathOf(ref.name).c_str()), 0);
            },
            false },
    };
    std::uint8_t n = 0;
    for (Case& c : cases) {
        SContentRef ref;
        c.make(ref);
        SMessageImage m = Referring(c.subject, ref);
        // The second field differs for each entry, running from { 0x42, 1 } to { 0x42, 5 }.
        ASSERT_TRUE(office->Enqueue({ { bob.id, { 0x42, ++n }, EncodeMessage(m) } }));
    }
    // Logged on only after all five cases are queued. The loop then pumps six rounds, one more
    // than there are messages, so a refused message cannot keep the later ones from being tried.
    CProfileSession b("B");
    ASSERT_TRUE(b.Ok());
    // A refused message ends a pump round; each round tries the one tried least often.
    for (size_t round = 0; round <= std::size(cases); ++round)
        PumpUntilIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        detail::Ref<IMessage> got = FindMessage(b, b.Inbox(), c.subject);
        ASSERT_EQ(static_cast<bool>(got), c.delivered);
        if (!got)
            continue;
        SMessageImage image;
        ASSERT_EQ(HrReadMessageImage(got.get(), image), S_OK);
        ASSERT_EQ(image.attachments.size(), 1u);
        std::vector<BYTE> data = BagBinary(image.attachments[0].props, PR_ATTACH_DATA_BIN);
        EXPECT_TRUE(std::string(data.begin(), data.end()) == std::string(200000, 'o'));
    }
    // What was refused stays queued, each tried; the file outside the spool is untouched.
    std::vector<SQueuedMessage> queue;
    ASSERT_TRUE(office->PeekQueue(bob.id, 10, queue));
    // Five were queued and one was delivered. The limit of 10 in the peek is above both, so it
    // does not shorten the list.
    EXPECT_EQ(queue.size(), 4u);
    for (const SQueuedMessage& q : queue)
        EXPECT_GT(q.attempts, 0);
    EXPECT_EQ(fs::file_size(outside), 200000u);
}

TEST_F(LargeMessages, AValueTheStoreRefusesKeepsTheMessageQueued)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    // The store keeps the subject as text only: a message that cannot keep it must not arrive
    // without it.
    SMessageImage m;
    BagSetString(m.props, PR_MESSAGE_CLASS, "IPM.Note");
    BagSetString(m.props, PR_BODY, "Refused");
    // CHANGE_PROP_TYPE keeps the property's id and replaces its type. Binary values pass through
    // the codec, so the message decodes well and is refused only when it is written to the store.
    BagSetBinary(m.props, CHANGE_PROP_TYPE(PR_SUBJECT, PT_BINARY), { 'x' });
    ASSERT_TRUE(office->Enqueue({ { bob.id, { 7 }, EncodeMessage(m) } }));
    CProfileSession b("B");
    ASSERT_TRUE(b.Ok());
    PumpUntilIdle();
    // The Inbox must be empty altogether: a message created before the refused value was met may
    // not stay behind without its subject.
    EXPECT_TRUE(b.Contents(b.Inbox()).empty());
    std::vector<SQueuedMessage> queue;
    ASSERT_TRUE(office->PeekQueue(bob.id, 10, queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_GT(queue[0].attempts, 0);
}

// Four files cover the choices: one named by a queued message, an orphan, a leftover temporary
// file and a file whose name is not of the spool's form. With an age of 0s the orphan and the
// temporary file go, and the other two stay.
TEST_F(LargeMessages, SweepRemovesOnlyOldFilesNoQueuedMessageNames)
{
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    SMailboxInfo bob;
    ASSERT_TRUE(office->FindMailbox("bob", bob));
    CContentSpool spool(po);
    std::string file = dir.path("file.bin");
    {
        std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
    }
    std::string why;
    SContentRef queued, orphan;
    ASSERT_EQ(spool.AddFile(file, queued, why), S_OK) << why;
    ASSERT_EQ(spool.AddFile(file, orphan, why), S_OK) << why;
    ASSERT_TRUE(office->Enqueue({ { bob.id, { 1 }, EncodeMessage(Referring("kept", queued)) } }));
    const std::string temp = ".tmp-" + std::string(32, 'e'), other = "notes.txt";
    for (const std::string& name : { temp, other })
        std::ofstream(spool.PathOf(name)) << "left over";

    // Young files may belong to a submission about to queue: all stay.
    spool.Sweep(*office);
    EXPECT_EQ(SpoolFiles(po).size(), 4u);
    spool.Sweep(*office, 0s);
    std::vector<std::string> expected { queued.name, other };
    // The spool picks queued.name, so its place relative to notes.txt is not known beforehand;
    // SpoolFiles returns sorted names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SpoolFiles(po), expected);
}

// Submission itself succeeds for both paths, and the failure comes back as a non-delivery report
// in the sender's Inbox. Opening a FIFO for reading normally blocks until someone opens it for
// writing, which is why it is one of the cases.
TEST_F(LargeMessages, ByReferenceAttachmentOfAnythingButAFileIsRefused)
{
    std::string fifo = dir.path("pipe"), folder = dir.path("folder");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    for (const std::string& path : { fifo, folder }) {
        SCOPED_TRACE(path);
        SOutgoing o;
        // The path in the subject ties a report to its round; otherwise the report about the FIFO
        // would satisfy the check for the folder.
        o.subject = "Odd " + path;
        o.to = { { MAPI_TO, "bob@localhost" } };
        o.byRefFiles = { path };
        ASSERT_EQ(a->Send(o), S_OK);
        // Submission must not wait for a writer on the FIFO.
        PumpUntilIdle();
        bool reported = false;
        for (const SMessageImage& m : a->Messages(a->Inbox()))
            reported = reported
                || (BagString(m.props, PR_MESSAGE_CLASS) == "REPORT.IPM.Note.NDR"
                    && BagString(m.props, PR_REPORT_TEXT).find("could not be read") != std::string::npos
                    && BagString(m.props, PR_ORIGINAL_SUBJECT) == o.subject);
        EXPECT_TRUE(reported);
    }
    EXPECT_EQ(Queued("bob"), 0);
}

} // namespace
} // namespace tlv::mapi::postoffice
