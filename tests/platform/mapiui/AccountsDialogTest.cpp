// The account options driven with keys on a session's profile: OK writes what was typed to the
// profile file, a bad server is refused with a message and nothing written, Cancel changes
// nothing, and a post-office profile says it has no Internet mail account.
#include "MapiUiFixture.h"
#include "resource.h"

#include "mapi/Session.h"
#include "mapi/smtp/SmtpTransport.h"

#include <fstream>
#include <sstream>

namespace mapiuitest {
namespace {

using AccountsDialog = MapiUiTest;

// The whole text of the file, so that a comparison before and after shows a change in any setting,
// not just in those a test names. A file that can't be read gives an empty string.
std::string ProfilesText()
{
    std::ifstream in(tlv::mapi::ProfilesFilePath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads the file anew on each call, so the tests see what was saved and not what the session
// holds. The result is a copy because the pointer from Find refers to the local ProfileFile. An
// unknown name gives an empty configuration.
const tlv::mapi::ProfileConfig Profile(const std::string& name)
{
    tlv::mapi::ProfileFile file;
    EXPECT_EQ(file.Load(), S_OK);
    const tlv::mapi::ProfileConfig* p = file.Find(name);
    return p ? *p : tlv::mapi::ProfileConfig {};
}

// Replaces the text of a control: emptied through the layer, then typed with keys.
CDialogDriver::Step Retype(const std::string& caption, int nID, const std::string& text)
{
    // The control and the text are captured by value because the step runs later, when the
    // arguments of this function are gone.
    return WhenUp(caption, [nID, text](HWND h) {
        ::SetDlgItemText(h, nID, "");
        ::SetFocus(::GetDlgItem(h, nID));
        // Type takes no window: the keys go to whichever control has the focus, so the focus must
        // be set first. Where a later step depends on the text, the tests follow this with
        // WaitText.
        CDialogDriver::Type(text);
    });
}

class AccountsDialogSmtp : public MapiUiTest {
protected:
    void LogOnSmtp()
    {
        ASSERT_EQ(tlv::mapi::HrCreateProfile("ann",
                      { { tlv::mapi::kTransportSetting, tlv::mapi::smtp::kSmtpProviderName },
                          { "Address", "ann@example.org" }, { "DisplayName", "Ann Smith" },
                          { "SmtpHost", "127.0.0.1" }, { "SmtpPort", "2525" }, { "Security", "none" } },
                      true),
            S_OK);
        ASSERT_EQ(MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &m_session), S_OK);
    }
};

// The cases share one session and one profile file, and each opens the dialog afresh, types a name
// and a server, and ends it with OK or Cancel.
TEST_F(AccountsDialogSmtp, EditsAreSavedOnOkAndRefusedOrDroppedOtherwise)
{
    LogOnSmtp();
    std::string name;
    ASSERT_EQ(HrGetSessionProfileName(m_session, name), S_OK);
    EXPECT_EQ(name, "ann");
    const std::string t = "Accounts";
    struct Case {
        const char* name;
        const char* smtp;
        bool fOk; // press OK (else Cancel)
        HRESULT hr;
        const char* savedHost; // what the file holds after
        const char* savedPort;
    };
    // The order matters: the first two cases expect the host and port of the original profile, so
    // the one that saves comes last. In the first, 99999 is above 65535, the highest port there
    // is.
    const Case cases[] = {
        { "bad port refused, then cancelled", "mail.example.org:99999", true, MAPI_E_USER_CANCEL, "127.0.0.1",
            "2525" },
        { "cancel keeps the file", "mail.example.org:587", false, MAPI_E_USER_CANCEL, "127.0.0.1", "2525" },
        { "ok saves", "mail.example.org:2587", true, S_OK, "mail.example.org", "2587" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = ProfilesText();
        // The name of the case decides whether the steps for the message box are added, so a
        // refused case has to keep a name that begins with "bad".
        const bool fBad = std::string(c.name).starts_with("bad");
        // Waiting for the address first makes sure the dialog has filled its controls before
        // anything is retyped.
        std::vector<CDialogDriver::Step> steps {
            WaitText(t, IDC_MAPI_ACCADDRESS, "ann@example.org"),
            Retype(t, IDC_MAPI_ACCNAME, "Ann B. Smith"),
            Retype(t, IDC_MAPI_ACCSMTP, c.smtp),
            WaitText(t, IDC_MAPI_ACCSMTP, c.smtp),
            WhenUp(t, [&](HWND h) { CDialogDriver::Click(h, c.fOk ? IDOK : IDCANCEL); }),
        };
        if (fBad) {
            // A step that returns false is tried again and one that returns true is done. The box
            // is recognised as a top window whose caption isn't that of the dialog.
            steps.push_back([] {
                HWND h = CDialogDriver::Current()->Top();
                if (!h || TextOf(h) == "Accounts")
                    return false;
                EXPECT_NE(
                    tlv::win::GetMessageBoxText(h).find("'mail.example.org:99999' is not HOST or HOST:PORT"),
                    std::string::npos);
                return true;
            });
            steps.push_back(AnswerBox(IDOK));
            // After the refusal the dialog is still up and has to be cancelled, which is why this
            // case expects MAPI_E_USER_CANCEL although OK was pressed.
            steps.push_back(WhenUp(t, [](HWND h) { CDialogDriver::Click(h, IDCANCEL); }));
        }
        // E_FAIL is the expected result of no case, so a dialog that never returned can't pass for
        // one that did.
        HRESULT hr = E_FAIL;
        Drive(std::move(steps), [&] { hr = HrShowAccountsDialog(nullptr, m_session); });
        EXPECT_EQ(hr, c.hr);
        const tlv::mapi::ProfileConfig p = Profile("ann");
        EXPECT_EQ(p.Get("SmtpHost"), c.savedHost);
        EXPECT_EQ(p.Get("SmtpPort"), c.savedPort);
        // The new display name is typed in all cases, so its absence after a refusal or a Cancel
        // shows that the edit was dropped as a whole.
        if (c.hr == S_OK)
            EXPECT_EQ(p.Get("DisplayName"), "Ann B. Smith");
        else
            EXPECT_EQ(ProfilesText(), before);
    }
}

TEST_F(AccountsDialogSmtp, TestSaysWhatFailedWithoutHoldingTheWindow)
{
    LogOnSmtp();
    const std::string t = "Accounts";
    HRESULT hr = E_FAIL;
    Drive(
        {
            Retype(t, IDC_MAPI_ACCSMTP, "127.0.0.1:1"),
            WaitText(t, IDC_MAPI_ACCSMTP, "127.0.0.1:1"),
            WhenUp(t, [](HWND h) { CDialogDriver::Click(h, IDC_MAPI_ACCTEST); }),
            [] {
                // Looked at repeatedly until the result text appears. The steps run while the
                // dialog is up, so it has to go on handling messages during the attempt. The
                // button must be enabled again by then, ready for another try.
                HWND h = CDialogDriver::Current()->Dialog("Accounts");
                if (!h)
                    return false;
                std::string text = TextOf(::GetDlgItem(h, IDC_MAPI_ACCRESULT));
                if (!text.starts_with("Sending server failed: "))
                    return false;
                EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_MAPI_ACCTEST)));
                return true;
            },
            WhenUp(t, [](HWND h) { CDialogDriver::Click(h, IDCANCEL); }),
        },
        [&] { hr = HrShowAccountsDialog(nullptr, m_session); });
    EXPECT_EQ(hr, MAPI_E_USER_CANCEL);
    // The port typed for the attempt was 1: testing a server doesn't save it.
    EXPECT_EQ(Profile("ann").Get("SmtpPort"), "2525");
}

// The first OK is refused because the new directory lacks a base DN. The dialog stays open, the
// base is added, and the second OK saves both values.
TEST_F(AccountsDialog, PostOfficeProfileHasNoAccountButAddsADirectory)
{
    LogOnWithDirectory();
    const std::string t = "Accounts";
    HRESULT hr = E_FAIL;
    Drive(
        {
            WaitText(t, IDC_MAPI_ACCNOTE,
                "The profile ann has no Internet mail account: its mail goes through a post office."),
            WhenUp(t,
                [](HWND h) {
                    // The address can't be edited without a mail account, yet the button for a new
                    // directory still works.
                    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_MAPI_ACCADDRESS)));
                    CDialogDriver::Click(h, IDC_MAPI_ACCNEWDIR);
                }),
            Retype(t, IDC_MAPI_ACCURI, "ldap://dir.example.org"),
            WaitText(t, IDC_MAPI_ACCURI, "ldap://dir.example.org"),
            WhenUp(t, [](HWND h) { CDialogDriver::Click(h, IDOK); }),
            [] {
                HWND h = CDialogDriver::Current()->Top();
                if (!h || TextOf(h) == "Accounts")
                    return false;
                EXPECT_EQ(tlv::win::GetMessageBoxText(h),
                    "The directory ldap://dir.example.org cannot be used: the directory has no base DN.");
                return true;
            },
            AnswerBox(IDOK),
            Retype(t, IDC_MAPI_ACCBASE, "dc=example,dc=org"),
            WaitText(t, IDC_MAPI_ACCBASE, "dc=example,dc=org"),
            WhenUp(t, [](HWND h) { CDialogDriver::Click(h, IDOK); }),
        },
        [&] { hr = HrShowAccountsDialog(nullptr, m_session); });
    EXPECT_EQ(hr, S_OK);
    const tlv::mapi::ProfileConfig p = Profile("ann");
    // The pointer refers into p, so p has to outlive it. It is null when the profile has no such
    // service, hence the ASSERT before it is used.
    const tlv::mapi::ServiceConfig* dir = p.FindService("Directory");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->Get("Uri"), "ldap://dir.example.org");
    EXPECT_EQ(dir->Get("Base"), "dc=example,dc=org");
}

} // namespace
} // namespace mapiuitest
