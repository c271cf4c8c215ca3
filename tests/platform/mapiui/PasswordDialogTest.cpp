// The password question driven with keys: it names the account or directory and the user, hides
// what is typed, gives it on OK and nothing on Cancel; a mail account or directory without a kept
// password asks it at logon, and the answer is kept in memory for the rest of the run.
#include "MapiUiFixture.h"
#include "resource.h"

#include "mapi/Secrets.h"
#include "mapi/abook/LdapService.h"
#include "mapi/abook/LdapSettings.h"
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

// Adds a directory that binds as a user to the named profile.
void AddDirectory(const std::string& profile, const std::string& uri, const std::string& bindDn)
{
    tlv::mapi::ProfilesFileLock lock;
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    tlv::mapi::ProfileConfig p = *file.Find(profile);
    tlv::mapi::ServiceConfig s;
    s.id = "Directory";
    s.provider = tlv::mapi::abook::kLdapProviderName;
    s.settings = { { tlv::mapi::abook::kLdapUriSetting, uri },
        { tlv::mapi::abook::kLdapBaseSetting, "dc=example" },
        { tlv::mapi::abook::kLdapBindDnSetting, bindDn }, { tlv::mapi::abook::kLdapNameSetting, "Company" } };
    ASSERT_EQ(tlv::mapi::FindServiceProvider(s.provider)->createService(p, s), S_OK);
    p.services.push_back(s);
    ASSERT_EQ(file.Remove(profile), S_OK);
    ASSERT_EQ(file.Add(p), S_OK);
    ASSERT_EQ(file.SetDefault(profile), S_OK);
    ASSERT_EQ(file.Save(), S_OK);
}

// A mail account that signs in, or a directory that binds, with no password kept asks at logon,
// naming itself; the password typed is kept in memory, so the next logon does not ask. A cancelled
// question stops the mail account's logon; the directory's session logs on without a password.
TEST_F(PasswordDialog, AskedAtLogonWhenNoPasswordIsKept)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    struct Case {
        const char* name;
        bool fDirectory;
        tlv::mapi::SSecretKey key;
        const char* shown;
        const char* user;
        HRESULT hrCancelled;
    };
    const Case cases[] = {
        { "mail account", false, { SecretKind::MailAccount, "ann", "ann@example.org" },
            "Type the password of the mail account ann@example.org to send mail.", "ann",
            MAPI_E_USER_CANCEL },
        { "directory", true, { SecretKind::Directory, "ldap://127.0.0.1:1", "cn=ann,dc=example" },
            "Type the password to sign in to the directory Company.", "cn=ann,dc=example", S_OK },
    };
    const std::string t = "Password";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fDirectory) {
            MakeProfiles({ { "ann", "Ann Smith", "ann" } });
            AddDirectory("ann", c.key.owner, c.key.name);
        } else {
            ASSERT_EQ(tlv::mapi::HrCreateProfile("ann",
                          { { tlv::mapi::kTransportSetting, tlv::mapi::smtp::kSmtpProviderName },
                              { "Address", "ann@example.org" }, { "DisplayName", "Ann Smith" },
                              { "SmtpHost", "127.0.0.1" }, { "SmtpPort", "2525" }, { "Security", "starttls" },
                              { "User", "ann" } },
                          true),
                S_OK);
        }
        IMAPISession* lpSession = nullptr;
        HRESULT hr = E_FAIL;
        Drive({ WaitText(t, IDC_MAPI_PWTARGET, c.shown), WaitText(t, IDC_MAPI_PWUSER, c.user),
                  WhenUp(t, [](HWND) { CDialogDriver::Key(Qt::Key_Escape); }) },
            [&] { hr = MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession); });
        EXPECT_EQ(hr, c.hrCancelled);
        if (SUCCEEDED(hr)) {
            lpSession->Logoff(0, 0, 0);
            lpSession->Release();
        }
        EXPECT_EQ(tlv::mapi::FindSecret(c.key), std::nullopt);

        Drive(
            {
                WaitFocus(t, IDC_MAPI_PASSWORD),
                WhenUp(t, [](HWND) { CDialogDriver::Type("typed"); }),
                WaitText(t, IDC_MAPI_PASSWORD, "typed"),
                WhenUp(t, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            },
            [&] { hr = MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession); });
        ASSERT_EQ(hr, S_OK);
        lpSession->Logoff(0, 0, 0);
        lpSession->Release();
        EXPECT_EQ(tlv::mapi::FindSecret(c.key), "typed");

        // Kept: the next logon asks nothing.
        tlv::mapi::SetPasswordPrompt([](ULONG_PTR, const tlv::mapi::SPasswordQuestion&, std::string&) {
            ADD_FAILURE() << "asked again";
            return MAPI_E_USER_CANCEL;
        });
        ASSERT_EQ(MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
        lpSession->Logoff(0, 0, 0);
        lpSession->Release();
        tlv::mapi::ForgetSecret(c.key, tlv::mapi::ForgetScope::Memory);
        // The next case starts again from the registered dialogs and without a profile.
        MapiUIUnregisterDialogs();
        ASSERT_EQ(MapiUIRegisterDialogs(), S_OK);
        tlv::mapi::ProfilesFileLock lock;
        tlv::mapi::ProfileFile file;
        ASSERT_EQ(file.Load(), S_OK);
        ASSERT_EQ(file.Remove("ann"), S_OK);
        ASSERT_EQ(file.Save(), S_OK);
    }
}

} // namespace
} // namespace mapiuitest
