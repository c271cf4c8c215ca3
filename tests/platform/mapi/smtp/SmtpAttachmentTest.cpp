// Attachments by reference through the SMTP transport and a real Postfix: the file is read when
// the message goes out and arrives as a MIME part, byte for byte, under the file's name (RFC 2231
// encoded); a file that cannot be read stops the message with a report that names it, and nothing
// shorter is sent in its place.
#include "TransportFixture.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace tlv::mapi::smtp {
namespace {

using namespace postoffice;
using postoffice::test::SOutgoing;
using test::TransportTest;

using AttachmentTest = TransportTest;

std::vector<BYTE> RandomBytes(size_t n)
{
    std::mt19937 gen(7);
    std::vector<BYTE> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = i < 256 ? static_cast<BYTE>(i) : static_cast<BYTE>(gen());
    return out;
}

// The raw messages of a maildir, as the server stored them.
std::vector<std::string> RawMessages(const std::string& maildir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(maildir + "/new", ec)) {
        std::ifstream in(e.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

TEST_F(AttachmentTest, AFileAttachedByReferenceArrivesWholeUnderItsName)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string name = "Übersicht März – Zahlen und Tabellen für das ganze Jahr.bin";
    const std::string path = m_dir.path(name);
    const std::vector<BYTE> bytes = RandomBytes(3u << 20);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    SOutgoing o;
    o.subject = "The figures";
    o.to = { { MAPI_TO, "bob@test.example" } };
    o.byRefFiles = { path };
    ASSERT_EQ(m_a->Send(o), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Sent()).size() == 1; }));

    std::vector<SMessageImage> bob = Server().Mailbox("bob", 1);
    ASSERT_EQ(bob.size(), 1u);
    ASSERT_EQ(bob[0].attachments.size(), 1u);
    const PropBag& a = bob[0].attachments[0].props;
    EXPECT_EQ(BagLong(a, PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_BY_VALUE));
    EXPECT_EQ(BagString(a, PR_ATTACH_LONG_FILENAME), name);
    EXPECT_TRUE(BagBinary(a, PR_ATTACH_DATA_BIN) == bytes);

    std::vector<std::string> raw = RawMessages(Server().Maildir("bob"));
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_NE(raw[0].find("filename*"), std::string::npos) << "the name is not RFC 2231 encoded";
    EXPECT_EQ(raw[0].find(m_dir.path()), std::string::npos) << "the sender's path went out";
    EXPECT_TRUE(m_a->Contents(m_a->Inbox()).empty());
}

TEST_F(AttachmentTest, AFileThatCannotBeReadStopsTheMessageWithAReportNamingIt)
{
    Start("never");
    if (IsSkipped() || HasFatalFailure())
        return;
    std::filesystem::create_directories(m_dir.path("a folder"));
    {
        std::ofstream(m_dir.path("fine.txt")) << "this one is there";
    }
    const struct {
        const char* what;
        std::string path;
    } cases[] = { { "missing", m_dir.path("gone.pdf") }, { "a folder", m_dir.path("a folder") } };
    for (const auto& c : cases) {
        SOutgoing o;
        o.subject = std::string("With ") + c.what;
        o.to = { { MAPI_TO, "bob@test.example" } };
        o.byRefFiles = { m_dir.path("fine.txt"), c.path };
        ASSERT_EQ(m_a->Send(o), S_OK) << c.what;
    }
    ASSERT_TRUE(PumpUntil([&] { return m_a->Contents(m_a->Inbox()).size() == 2; }));
    ASSERT_TRUE(PumpUntil([] { return !SmtpSpoolersBusy(); }));

    std::vector<SMessageImage> reports = m_a->Messages(m_a->Inbox());
    for (const auto& c : cases) {
        const SMessageImage* found = nullptr;
        for (const SMessageImage& r : reports)
            if (BagString(r.props, PR_ORIGINAL_SUBJECT) == std::string("With ") + c.what)
                found = &r;
        ASSERT_NE(found, nullptr) << c.what;
        EXPECT_EQ(BagString(found->props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR") << c.what;
        std::string text = BagString(found->props, PR_REPORT_TEXT);
        EXPECT_NE(text.find(c.path), std::string::npos) << c.what << ": " << text;
    }
    // Both wait in the outbox unsent, to be sent again once the file is there, or thrown away.
    std::vector<ULONG> flags;
    EXPECT_EQ(m_a->Messages(m_a->Outbox(), &flags).size(), 2u);
    for (ULONG f : flags) {
        EXPECT_TRUE(f & MSGFLAG_UNSENT);
        EXPECT_FALSE(f & MSGFLAG_SUBMIT);
    }
    EXPECT_TRUE(m_a->Contents(m_a->Sent()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(Server().Mailbox("bob", 0).empty());
}

} // namespace
} // namespace tlv::mapi::smtp
