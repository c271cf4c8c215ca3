// The account options' Test button with a receiving server: a private Dovecot over TLS is
// probed on a worker and the dialog says whether the login worked, never showing the password.
#include "MapiUiFixture.h"
#include "platform/mapi/imap/DovecotServer.h"
#include "resource.h"

#include "mapi/Secrets.h"
#include "mapi/Session.h"
#include "mapi/smtp/SmtpTransport.h"

namespace mapiuitest {
namespace {

// Starts a mail server for the user ann, then logs on to a profile that receives from it over TLS
// and sends to a port where nobody answers. The test presses the Test button with the right and
// with a wrong password and reads the result line of the dialog.
class AccountsImapProbe : public MapiUiTest {
protected:
    void SetUp() override
    {
        MapiUiTest::SetUp();
        m_dovecot
            = std::make_unique<tlv::mapi::imap::test::CDovecot>(std::vector<std::string> { "ann" }, true);
        // A server that didn't start fails the test unless skipping was asked for. Both macros
        // return from SetUp, so no profile is made, and GoogleTest then leaves out the test body.
        if (!m_dovecot->ok()) {
            if (tlv::mapi::imap::test::CDovecot::skipped())
                GTEST_SKIP() << "Dovecot could not start: " << m_dovecot->why();
            FAIL() << "Dovecot could not start (TLV_SKIP_SERVER_TESTS=1 skips these tests): "
                   << m_dovecot->why();
        }
        // Nothing listens on port 1: the sending server fails, the receiving one is what is tested.
        ASSERT_EQ(tlv::mapi::HrCreateProfile("ann",
                      { { tlv::mapi::kTransportSetting, tlv::mapi::smtp::kSmtpProviderName },
                          { "Address", "ann@example.org" }, { "DisplayName", "Ann Smith" },
                          { "SmtpHost", "127.0.0.1" }, { "SmtpPort", "1" }, { "ImapHost", "localhost" },
                          { "ImapPort", std::to_string(m_dovecot->tlsPort()) }, { "Security", "tls" },
                          { "User", "ann" }, { "CaFile", m_dovecot->CaFile() } },
                      true),
            S_OK);
        // The account's password is known, so the logon does not ask for it.
        tlv::mapi::KeepSecret(
            { tlv::mapi::SecretKind::MailAccount, "ann", "ann@example.org" }, m_dovecot->password());
        ASSERT_EQ(MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &m_session), S_OK);
    }

    // Held by the fixture because the server must keep running through the logon and both probes,
    // and the cases read its password.
    std::unique_ptr<tlv::mapi::imap::test::CDovecot> m_dovecot;
};

TEST_F(AccountsImapProbe, TestSaysWhetherTheReceivingServerTookTheLogin)
{
    struct Case {
        std::string password;
        std::string expected;
    };
    // The expected texts begin with a full stop because the result line reports the sending server
    // first. The wrong password contains the right one, so the search for the password at the end
    // would also notice if the wrong one were shown.
    const Case cases[] = {
        { m_dovecot->password(),
            ". Receiving server: connected over TLS, logged in as ann; the server offers IDLE" },
        { m_dovecot->password() + "-wrong",
            ". Receiving server failed: the server refused the login of ann" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string t = "Accounts";
        std::string result;
        HRESULT hr = E_FAIL;
        Drive(
            {
                WhenUp(t,
                    [&c](HWND h) {
                        ::SetDlgItemText(h, IDC_MAPI_ACCPASSWORD, c.password.c_str());
                        // The password is set in the same step as the click, so the probe can't
                        // start with the field half filled.
                        CDialogDriver::Click(h, IDC_MAPI_ACCTEST);
                    }),
                [&result] {
                    HWND h = CDialogDriver::Current()->Dialog("Accounts");
                    if (!h)
                        return false;
                    // Read anew at each try: text shown earlier, without the receiving server's
                    // part, is overwritten until the full result is there.
                    result = TextOf(::GetDlgItem(h, IDC_MAPI_ACCRESULT));
                    return result.find("Receiving server") != std::string::npos;
                },
                WhenUp(t, [](HWND h) { CDialogDriver::Click(h, IDCANCEL); }),
            },
            [&] { hr = HrShowAccountsDialog(nullptr, m_session); });
        // Both cases leave by Cancel whether the login worked or not, since the outcome of a probe
        // is told in the result line and not in the return value.
        EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
        EXPECT_TRUE(result.starts_with("Sending server failed: ")) << result;
        EXPECT_NE(result.find(c.expected), std::string::npos) << result;
        EXPECT_EQ(result.find(m_dovecot->password()), std::string::npos) << result;
    }
}

} // namespace
} // namespace mapiuitest
