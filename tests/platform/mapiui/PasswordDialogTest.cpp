// The password question driven with keys: it names the account or directory and the user, hides
// what is typed, gives it on OK and nothing on Cancel; a mail account without a kept password asks
// it at logon, and the answer is kept in memory for the rest of the run.
#include "MapiUiFixture.h"
#include "resource.h"

#include "mapi/Secrets.h"
#include "mapi/smtp/SmtpTransport.h"

#include <cstdlib>

namespace mapiuitest {
namespace {

using PasswordDialog = MapiUiTest;
using tlv::mapi::SecretKind;

TEST_F(PasswordDialog, NamesWhatItOpensAndGivesWhatWasTyped)
{
    struct Case {
        const char* name;
        SecretKind kind;
        const char* target;
        const char* shown; // the first line as it must read
        Qt::Key key; // Return gives the password, Escape cancels
        HRESULT hr;
    };
    const Case cases[] = {
        { "account, OK", SecretKind::MailAccount, "ann@example.org",
            "Type the password of the mail account ann@example.org to send mail.", Qt::Key_Return, S_OK },
        { "directory, OK", SecretKind::Directory, "Company",
            "Type the password to sign in to the directory Company.", Qt::Key_Return, S_OK },
        { "account, cancelled", SecretKind::MailAccount, "ann@example.org",
            "Type the password of the mail account ann@example.org to send mail.", Qt::Key_Escape,
            MAPI_E_USER_CANCEL },
    };
    const std::string t = "Password";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlv::mapi::SPasswordQuestion q { { c.kind, "owner", "name" }, c.target, "cn=ann,dc=example" };
        std::string password = "untouched";
        HRESULT hr = E_FAIL;
        Drive(
            {
                WaitText(t, IDC_MAPI_PWTARGET, c.shown),
                WaitText(t, IDC_MAPI_PWUSER, "cn=ann,dc=example"),
                WaitFocus(t, IDC_MAPI_PASSWORD),
                [t] {
                    HWND h = CDialogDriver::Current()->Dialog(t);
                    if (!h)
                        return false;
                    EXPECT_NE(
                        ::GetWindowLong(::GetDlgItem(h, IDC_MAPI_PASSWORD), GWL_STYLE) & ES_PASSWORD, 0);
                    CDialogDriver::Type("s3cret pw");
                    return true;
                },
                WaitText(t, IDC_MAPI_PASSWORD, "s3cret pw"),
                WhenUp(t, [key = c.key](HWND) { CDialogDriver::Key(key); }),
            },
            [&] { hr = tlv::mapi::GetPasswordPrompt()(0, q, password); });
        EXPECT_EQ(hr, c.hr);
        EXPECT_EQ(password, c.hr == S_OK ? "s3cret pw" : "untouched");
    }
}

// A mail account that signs in but has no password kept asks at logon; the password typed is kept
// in memory, so the next logon does not ask; a cancelled question stops the logon.
TEST_F(PasswordDialog, AskedAtLogonByAMailAccountWithoutAKeptPassword)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_EQ(
        tlv::mapi::HrCreateProfile("ann",
            { { tlv::mapi::kTransportSetting, tlv::mapi::smtp::kSmtpProviderName },
                { "Address", "ann@example.org" }, { "DisplayName", "Ann Smith" }, { "SmtpHost", "127.0.0.1" },
                { "SmtpPort", "2525" }, { "Security", "starttls" }, { "User", "ann" } },
            true),
        S_OK);
    const tlv::mapi::SSecretKey key { SecretKind::MailAccount, "ann", "ann@example.org" };
    const std::string t = "Password";
    IMAPISession* lpSession = nullptr;
    HRESULT hr = E_FAIL;
    Drive(
        { WaitText(t, IDC_MAPI_PWUSER, "ann"), WhenUp(t, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }) },
        [&] { hr = MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession); });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    EXPECT_EQ(tlv::mapi::FindSecret(key), std::nullopt);

    Drive(
        {
            WaitFocus(t, IDC_MAPI_PASSWORD),
            WhenUp(t, [](HWND) { CDialogDriver::Type("typed"); }),
            WaitText(t, IDC_MAPI_PASSWORD, "typed"),
            WhenUp(t, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
        },
        [&] { hr = MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &m_session); });
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(tlv::mapi::FindSecret(key), "typed");

    // Kept: the next logon asks nothing (a question would fail it, with no script to answer).
    tlv::mapi::SetPasswordPrompt([](ULONG_PTR, const tlv::mapi::SPasswordQuestion&, std::string&) {
        ADD_FAILURE() << "asked again";
        return MAPI_E_USER_CANCEL;
    });
    ASSERT_EQ(MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
    lpSession->Logoff(0, 0, 0);
    lpSession->Release();
    tlv::mapi::ForgetSecret(key, tlv::mapi::ForgetScope::Memory);
}

} // namespace
} // namespace mapiuitest
