// The account options dialog and HrShowAccountsDialog.
#include "mapiui/detail/AccountsDialog_p.h"

#include "mapiui/Accounts.h"

#include "mapi/Secrets.h"
#include "mapi/Session.h"
#include "mapi/abook/LdapService.h"
#include "mapi/abook/LdapSettings.h"
#include "mapi/abook/LdapSetup.h"
#include "mapi/smtp/SmtpAccount.h"
#include "mapi/smtp/SmtpTransport.h"
#include "resource.h"

#include <thread>

namespace tlv::mapiui {
namespace {

namespace smtp = tlv::mapi::smtp;
namespace ab = tlv::mapi::abook;

constexpr UINT_PTR kProbeTimer = 1;

// Joins host and port into the one text a server field shows, for example "mail" and 25 as
// "mail:25". An empty host gives an empty text, so an unset server doesn't appear as a bare ":0".
std::string HostPort(const std::string& host, int port)
{
    return host.empty() ? std::string() : host + ":" + std::to_string(port);
}

} // namespace

BEGIN_MESSAGE_MAP(CAccountsDialog, CMapiDialog)
ON_BN_CLICKED(IDC_MAPI_ACCTEST, OnTest)
ON_BN_CLICKED(IDC_MAPI_ACCNEWDIR, OnNewDirectory)
ON_LBN_SELCHANGE(IDC_MAPI_ACCDIRS, OnDirectoryChange)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAccountsDialog::CAccountsDialog(HWND hWndParent, tlv::mapi::ProfileConfig profile)
    : CMapiDialog(IDD_MAPI_ACCOUNTS, hWndParent)
    , m_profile(std::move(profile))
{
    // Sorts the profile's services into what the dialog can edit: one SMTP service is enough to
    // turn the account fields on, and each LDAP service becomes a row of its own. The row keeps
    // the service's id, because Apply finds the service again by id in a freshly loaded profile.
    for (const tlv::mapi::ServiceConfig& s : m_profile.services) {
        m_fAccount = m_fAccount || s.provider == smtp::kSmtpProviderName;
        if (s.provider == ab::kLdapProviderName)
            m_directories.push_back({ s.id, s.Get(ab::kLdapUriSetting), s.Get(ab::kLdapBaseSetting),
                s.Get(ab::kLdapBindDnSetting) });
    }
}

BOOL CAccountsDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    HWND hSecurity = Item(IDC_MAPI_ACCSECURITY);
    for (const char* name : { "starttls", "tls", "none" })
        ::SendMessage(hSecurity, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The controls that make sense only with a mail account; all of them are disabled together
    // when the profile has none, while the directories stay editable.
    const int accountFields[] = { IDC_MAPI_ACCADDRESS, IDC_MAPI_ACCNAME, IDC_MAPI_ACCSMTP, IDC_MAPI_ACCIMAP,
        IDC_MAPI_ACCSECURITY, IDC_MAPI_ACCUSER, IDC_MAPI_ACCPASSWORD, IDC_MAPI_ACCTEST };
    // The password field is left empty even when a password is stored. OnOK takes an empty field
    // as "keep the stored one", and OnTest looks the stored one up.
    if (m_fAccount) {
        const smtp::SAccount a = smtp::AccountOf(m_profile);
        SetItemText(IDC_MAPI_ACCNOTE, FormatText(IDS_MAPI_ACCOFPROFILE, m_profile.name));
        SetItemText(IDC_MAPI_ACCADDRESS, a.address);
        SetItemText(IDC_MAPI_ACCNAME, a.displayName);
        SetItemText(IDC_MAPI_ACCSMTP, HostPort(a.smtpHost, a.smtpPort));
        SetItemText(IDC_MAPI_ACCIMAP, HostPort(a.imapHost, a.imapPort));
        ::SendMessage(hSecurity, CB_SELECTSTRING, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(smtp::SecurityName(a.security)));
        SetItemText(IDC_MAPI_ACCUSER, a.user);
    } else {
        SetItemText(IDC_MAPI_ACCNOTE, FormatText(IDS_MAPI_ACCNONE, m_profile.name));
        for (int nID : accountFields)
            EnableItem(nID, false);
    }
    FillDirectoryList();
    ShowDirectory(m_directories.empty() ? -1 : 0);
    FocusItem(m_fAccount ? IDC_MAPI_ACCADDRESS : IDC_MAPI_ACCDIRS);
    // FALSE tells the dialog manager that the focus has already been set; TRUE would move it to
    // the first control.
    return FALSE;
}

// Row i of the list box must stand for m_directories[i], because ShowDirectory selects by that
// index. The reset also drops the selection, so a caller that wants one has to set it afterwards.
void CAccountsDialog::FillDirectoryList()
{
    HWND hList = Item(IDC_MAPI_ACCDIRS);
    ::SendMessage(hList, LB_RESETCONTENT, 0, 0);
    for (const SDirectory& d : m_directories) {
        // A directory added here has no URI yet, so a placeholder text stands in for it; the
        // stored uri stays empty.
        std::string shown = d.uri.empty() ? LoadText(IDS_MAPI_ACCNEWDIR) : d.uri;
        ::SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
}

// Copies the three edit fields back into the directory they belong to. It must run before anything
// that shows another directory or reads m_directories, or the user's last edits are lost. With no
// directory shown (m_nDirectory is -1) it does nothing.
void CAccountsDialog::KeepDirectoryFields()
{
    if (m_nDirectory < 0 || m_nDirectory >= static_cast<int>(m_directories.size()))
        return;
    SDirectory& d = m_directories[static_cast<size_t>(m_nDirectory)];
    d.uri = ItemText(IDC_MAPI_ACCURI);
    d.base = ItemText(IDC_MAPI_ACCBASE);
    d.bindDn = ItemText(IDC_MAPI_ACCBIND);
}

// Makes nIndex the directory being edited; -1 means none and leaves the three fields blank and
// disabled. It overwrites the fields without saving them, so KeepDirectoryFields has to come
// first.
void CAccountsDialog::ShowDirectory(int nIndex)
{
    m_nDirectory = nIndex;
    const bool fAny = nIndex >= 0;
    const SDirectory none;
    const SDirectory& d = fAny ? m_directories[static_cast<size_t>(nIndex)] : none;
    SetItemText(IDC_MAPI_ACCURI, d.uri);
    SetItemText(IDC_MAPI_ACCBASE, d.base);
    SetItemText(IDC_MAPI_ACCBIND, d.bindDn);
    for (int nID : { IDC_MAPI_ACCURI, IDC_MAPI_ACCBASE, IDC_MAPI_ACCBIND })
        EnableItem(nID, fAny);
    if (fAny)
        ::SendMessage(Item(IDC_MAPI_ACCDIRS), LB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
}

void CAccountsDialog::OnDirectoryChange()
{
    KeepDirectoryFields();
    FillDirectoryList();
    ShowDirectory(static_cast<int>(::SendMessage(Item(IDC_MAPI_ACCDIRS), LB_GETCURSEL, 0, 0)));
}

void CAccountsDialog::OnNewDirectory()
{
    // Saves the fields while m_nDirectory still names the old row; ShowDirectory then moves to the
    // new, empty one, whose index is the new size less one.
    KeepDirectoryFields();
    m_directories.push_back({});
    FillDirectoryList();
    ShowDirectory(static_cast<int>(m_directories.size()) - 1);
    FocusItem(IDC_MAPI_ACCURI);
}

// Writes the dialog's fields into p and checks them as it goes. On false, p may already be partly
// changed, so both callers pass a copy and drop it on failure; why then holds the text to show.
bool CAccountsDialog::Apply(tlv::mapi::ProfileConfig& p, std::string& why)
{
    if (m_fAccount) {
        auto& s = p.settings;
        s[smtp::kAddressSetting] = ItemText(IDC_MAPI_ACCADDRESS);
        s[smtp::kDisplayNameSetting] = ItemText(IDC_MAPI_ACCNAME);
        s[smtp::kSecuritySetting] = ItemText(IDC_MAPI_ACCSECURITY);
        // An empty user name removes the setting rather than storing an empty one.
        if (std::string user = ItemText(IDC_MAPI_ACCUSER); user.empty())
            s.erase(smtp::kUserSetting);
        else
            s[smtp::kUserSetting] = user;
        for (const auto& [nID, nWhat, hostKey, portKey] :
            { std::tuple<int, UINT, const char*, const char*> {
                  IDC_MAPI_ACCSMTP, IDS_MAPI_ACCSMTPBAD, smtp::kSmtpHostSetting, smtp::kSmtpPortSetting },
                { IDC_MAPI_ACCIMAP, IDS_MAPI_ACCIMAPBAD, smtp::kImapHostSetting, smtp::kImapPortSetting } }) {
            const std::string text = ItemText(nID);
            // The receiving server is optional: an empty field removes both its host and its port.
            // An empty sending server gets no such exception and goes to StoreServer like any
            // other text.
            if (nID == IDC_MAPI_ACCIMAP && text.empty()) {
                s.erase(hostKey);
                s.erase(portKey);
            } else if (!smtp::StoreServer(text, hostKey, portKey, s)) {
                why = FormatText(nWhat, text);
                FocusItem(nID);
                return false;
            }
        }
        // Runs after all the account fields are written, so the check sees the settings as they
        // would be saved together.
        if (std::string bad = smtp::CheckAccountSettings(s); !bad.empty()) {
            why = FormatText(IDS_MAPI_ACCBAD, bad);
            return false;
        }
    }
    for (const SDirectory& d : m_directories) {
        // A directory added here but never given a URI is dropped silently. One that came from the
        // profile isn't skipped, even if its URI was cleared.
        if (d.serviceId.empty() && d.uri.empty())
            continue;
        tlv::mapi::ServiceConfig* service = nullptr;
        std::string bad;
        if (!d.serviceId.empty()) {
            // The service is looked up by id in p, not in m_profile, because Save passes the
            // profile as the file holds it now, and the service may have gone since the dialog
            // opened.
            for (tlv::mapi::ServiceConfig& s : p.services)
                if (s.id == d.serviceId)
                    service = &s;
            if (service)
                service->settings[ab::kLdapUriSetting] = d.uri; // checked with the rest below
            else
                bad = "another program removed it";
        } else {
            service = ab::FindOrAddLdapService(p, d.uri, bad);
        }
        if (bad.empty() && service)
            ab::SetLdapDirectory(*service, d.base, d.bindDn, bad);
        if (!bad.empty()) {
            why = FormatText(IDS_MAPI_ACCDIRBAD, d.uri, bad);
            return false;
        }
    }
    return true;
}

bool CAccountsDialog::Save(std::string& why)
{
    // Held until the function returns, so loading, changing and writing the file form one step for
    // every program that takes this lock.
    tlv::mapi::ProfilesFileLock lock;
    tlv::mapi::ProfileFile file;
    if (FAILED(file.Load())) {
        why = FormatText(IDS_MAPI_ACCSAVEFAILED, file.ErrorText());
        return false;
    }
    const tlv::mapi::ProfileConfig* found = file.Find(m_profile.name);
    if (!found) {
        why = FormatText(IDS_MAPI_NOSUCHPROFILE, m_profile.name);
        return false;
    }
    // Starts from the file's current copy of the profile rather than m_profile, so settings
    // changed elsewhere while the dialog was open survive unless a field here overwrites them.
    tlv::mapi::ProfileConfig p = *found;
    if (!Apply(p, why))
        return false;
    // Read before the profile is taken out and set again once it is back, so that replacing the
    // profile leaves the choice of default as it was.
    const std::string def = file.DefaultProfile();
    file.Remove(p.name);
    if (FAILED(file.Add(p)) || FAILED(file.SetDefault(def)) || FAILED(file.Save())) {
        why = FormatText(IDS_MAPI_ACCSAVEFAILED, file.ErrorText());
        return false;
    }
    // Reached only after the file is written, so a failed save leaves m_profile as it was and the
    // user can correct the fields and press OK again.
    m_profile = std::move(p);
    return true;
}

void CAccountsDialog::OnOK()
{
    KeepDirectoryFields();
    std::string why;
    if (!Save(why)) {
        Ask(why, MB_OK | MB_ICONSTOP);
        return;
    }
    // Comes after Save, which has put the new values into m_profile, so the password is kept under
    // the address just saved and not the former one.
    if (std::string password = ItemText(IDC_MAPI_ACCPASSWORD); m_fAccount && !password.empty())
        tlv::mapi::KeepSecret(
            { tlv::mapi::SecretKind::MailAccount, m_profile.name, m_profile.Get(smtp::kAddressSetting) },
            password);
    EndDialog(IDOK);
}

void CAccountsDialog::OnTest()
{
    // One test at a time: m_probe stays set from here until OnTimer has collected the result.
    if (m_probe)
        return;
    KeepDirectoryFields();
    // The test uses the fields as typed, applied to a copy, so nothing is saved and Cancel still
    // discards everything.
    tlv::mapi::ProfileConfig p = m_profile;
    std::string why;
    if (!Apply(p, why)) {
        SetItemText(IDC_MAPI_ACCRESULT, why);
        return;
    }
    std::string password = ItemText(IDC_MAPI_ACCPASSWORD);
    const smtp::SAccount account = smtp::AccountOf(p);
    // With the password field empty, the stored password for the typed address is used. Without a
    // user name none is looked up.
    if (password.empty() && !account.user.empty())
        password = tlv::mapi::FindSecret({ tlv::mapi::SecretKind::MailAccount, p.name, account.address })
                       .value_or(std::string());
    SetItemText(IDC_MAPI_ACCRESULT, LoadText(IDS_MAPI_ACCTESTING));
    EnableItem(IDC_MAPI_ACCTEST, false);
    m_probe = std::make_shared<SProbe>();
    // Both servers on a worker, one after the other: the window stays free meanwhile.
    std::thread([probe = m_probe, sending = smtp::SendingServer(account, password),
                    receiving = smtp::ReceivingServer(account, password)] {
        std::string text;
        HRESULT hr = smtp::HrSmtpProbe(sending, text);
        std::string result = (SUCCEEDED(hr) ? "Sending server: " : "Sending server failed: ") + text;
        if (!receiving.host.empty()) {
            hr = tlv::mapi::imap::HrImapProbe(receiving, text);
            result += (SUCCEEDED(hr) ? ". Receiving server: " : ". Receiving server failed: ") + text;
        }
        // Locked only for the assignment, after both probes are done, so OnTimer never waits on
        // the network for this mutex. The worker touches no window; it only leaves its text here.
        std::lock_guard lock(probe->mutex);
        probe->result = result;
    }).detach();
    // Polls for the worker's result every 100 ms.
    m_nTimer = SetTimer(kProbeTimer, 100);
}

void CAccountsDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kProbeTimer || !m_probe)
        return;
    std::optional<std::string> result;
    {
        // The inner block releases the mutex before m_probe.reset() below, which may destroy the
        // mutex if the worker has already let go of its share.
        std::lock_guard lock(m_probe->mutex);
        result = m_probe->result;
    }
    // Still empty: the worker is running, and the timer goes on.
    if (!result)
        return;
    KillTimer(kProbeTimer);
    m_nTimer = 0;
    m_probe.reset();
    SetItemText(IDC_MAPI_ACCRESULT, *result);
    EnableItem(IDC_MAPI_ACCTEST, true);
}

void CAccountsDialog::OnDestroy()
{
    // Closing during a test stops only the polling. The worker runs to its end and writes into the
    // SProbe it shares.
    if (m_nTimer)
        KillTimer(kProbeTimer);
    CMapiDialog::OnDestroy();
}

} // namespace tlv::mapiui

HRESULT HrShowAccountsDialog(HWND hwndOwner, LPMAPISESSION lpSession)
{
    std::string name;
    if (HRESULT hr = HrGetSessionProfileName(lpSession, name); FAILED(hr))
        return hr;
    tlv::mapi::ProfileConfig profile;
    {
        tlv::mapi::ProfileFile file;
        if (FAILED(file.Load()) || !file.Find(name))
            return MAPI_E_NOT_FOUND;
        // Copied out so that the file object is gone before the dialog opens; Save loads the file
        // afresh.
        profile = *file.Find(name);
    }
    tlv::mapiui::CAccountsDialog dlg(hwndOwner, std::move(profile));
    INT_PTR n = dlg.DoModal();
    // DoModal gives -1 when the dialog could not be made, which must be told apart from Cancel
    // before the last line treats everything but IDOK as one.
    if (n == -1)
        return MAPI_E_CALL_FAILED;
    return n == IDOK ? S_OK : MAPI_E_USER_CANCEL;
}
