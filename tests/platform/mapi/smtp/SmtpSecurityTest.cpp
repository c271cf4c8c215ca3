// Submission to a Postfix that demands STARTTLS and a login: the certificate is checked against the
// certificate authority given (and refused without it), the password is sent only over TLS, and a
// wrong one is a logon failure, not a delivery.
#include "mapi/smtp/SmtpClient.h"

#include "PostfixServer.h"

#include <fstream>
#include <random>

namespace tlv::mapi::smtp {
namespace {

// Gives each test its own Postfix that demands STARTTLS and a login with a password drawn for that
// test. The password reaches the server's script through a short-lived file, while the tests hand
// it to the client through Server().
class SecureServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::mt19937_64 rng(std::random_device {}());
        m_password = "pw" + std::to_string(rng());
        m_passwordFile
            = (std::filesystem::temp_directory_path() / ("tlv-pw." + std::to_string(getpid()))).string();
        {
            // The inner scope closes the stream, so the password is on disk before the script
            // reads it.
            std::ofstream out(m_passwordFile);
            out << m_password << "\n";
        }
        std::filesystem::permissions(
            m_passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // The constructor waits for the script to end, so the file has been used by the time it
        // returns.
        m_postfix
            = std::make_unique<test::CPostfix>(std::vector<std::string> { "ann", "bob" }, m_passwordFile);
        // Comes before the ok() check so that the file also goes when the server could not start.
        std::filesystem::remove(m_passwordFile);
        if (!m_postfix->ok()) {
            if (test::CPostfix::skipped())
                GTEST_SKIP() << "Postfix could not start: " << m_postfix->why();
            FAIL() << "Postfix could not start (TLV_SKIP_SERVER_TESTS=1 skips these tests): "
                   << m_postfix->why();
        }
    }

    // Builds the client's settings for the login ann. Without withCa, caFile keeps its default,
    // and the server's certificate then cannot be verified.
    SSmtpServer Server(Security security, const std::string& password, bool withCa) const
    {
        SSmtpServer s;
        s.host = "127.0.0.1";
        s.port = m_postfix->port();
        s.security = security;
        s.user = "ann";
        s.password = password;
        if (withCa)
            s.caFile = m_postfix->CaFile();
        s.timeout = std::chrono::seconds(20);
        return s;
    }

    static SEnvelope ToBob()
    {
        SEnvelope e;
        e.from = "ann@test.example";
        e.recipients.push_back({ "bob@test.example", false, true });
        return e;
    }

    std::string m_password, m_passwordFile;
    std::unique_ptr<test::CPostfix> m_postfix;
};

// Each row changes one thing from the first, the only one that may send. A missing authority and a
// wrong password both count as logon failures, while a password without TLS is refused as an
// invalid parameter.
TEST_F(SecureServerTest, OnlyAVerifiedServerGetsThePasswordAndOnlyTheRightOneSends)
{
    const std::string message = "From: ann@test.example\nTo: bob@test.example\nSubject: secure\n\nhello\n";
    struct Case {
        const char* name;
        Security security;
        bool rightPassword, withCa;
        HRESULT hr;
        bool sent;
    } cases[] = {
        { "STARTTLS, the server's authority, the right password", Security::StartTls, true, true, S_OK,
            true },
        { "STARTTLS without the server's authority", Security::StartTls, true, false, MAPI_E_LOGON_FAILED,
            false },
        { "a wrong password", Security::StartTls, false, true, MAPI_E_LOGON_FAILED, false },
        { "a password without TLS", Security::None, true, true, MAPI_E_INVALID_PARAMETER, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SSubmitResult r;
        // Appending "x" makes a password that is sure to differ from the random one.
        EXPECT_EQ(HrSmtpSubmit(Server(c.security, c.rightPassword ? m_password : m_password + "x", c.withCa),
                      ToBob(), message, r),
            c.hr)
            << r.reply;
        EXPECT_EQ(r.fSent, c.sent) << r.reply;
    }
    // The rows share one server, so this counts the mail of all four: one message, from the first
    // row.
    EXPECT_EQ(m_postfix->Mailbox("bob", 1).size(), 1u);

    // The probe logs in without sending a message, and its text names the security used and the
    // user.
    std::string probe;
    EXPECT_EQ(HrSmtpProbe(Server(Security::StartTls, m_password, true), probe), S_OK) << probe;
    EXPECT_NE(probe.find("with STARTTLS, logged in as ann"), std::string::npos) << probe;
}

TEST_F(SecureServerTest, WithoutALoginTheServerTakesNothing)
{
    // With no user name the client skips the login. The call still returns S_OK, because the
    // exchange itself worked; the refusal shows in fSent and in the recipient's status, where
    // class 5 is a permanent failure.
    SSmtpServer s = Server(Security::StartTls, "", true);
    s.user.clear();
    SSubmitResult r;
    ASSERT_EQ(HrSmtpSubmit(s, ToBob(), "Subject: x\n\nx\n", r), S_OK) << r.reply;
    EXPECT_FALSE(r.fSent);
    ASSERT_EQ(r.recipients.size(), 1u);
    EXPECT_FALSE(r.recipients[0].fAccepted);
    EXPECT_EQ(r.recipients[0].status.cls, 5) << r.recipients[0].text;
}

} // namespace
} // namespace tlv::mapi::smtp
