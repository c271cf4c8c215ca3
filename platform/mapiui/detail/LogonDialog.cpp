// The logon dialog, the new-profile dialog and the logon hook.
#include "mapiui/detail/LogonDialog_p.h"

#include "mapiui/detail/Controls_p.h"
#include "resource.h"

#include <filesystem>

namespace tlv::mapiui {
namespace {

// The profile's own files (message store, personal address book): the file settings of its
// services. The post office and its mailboxes are shared and never among them.
std::vector<std::string> ProfileFiles(const mapi::ProfileConfig& profile)
{
    std::vector<std::string> files;
    for (const mapi::ServiceConfig& s : profile.services) {
        for (const char* key : { "Path", "File" }) {
            std::string path = s.Get(key);
            std::error_code ec;
            // The error_code form does not throw on a bad path. Missing files and directories give
            // false and are left out, so OnDeleteProfile offers only files that exist.
            if (!path.empty() && std::filesystem::is_regular_file(path, ec))
                files.push_back(path);
        }
    }
    return files;
}

} // namespace

CNewProfileDialog::CNewProfileDialog(HWND hWndParent)
    : CMapiDialog(IDD_MAPI_NEWPROFILE, hWndParent)
{
}

void CNewProfileDialog::OnOK()
{
    std::string name = ItemText(IDC_MAPI_PROFILENAME);
    std::string display = ItemText(IDC_MAPI_USERNAME);
    std::string mailbox = ItemText(IDC_MAPI_MAILBOX);
    if (name.empty() || display.empty() || mailbox.empty()) {
        Ask(LoadText(IDS_MAPI_NEEDNAME), MB_OK | MB_ICONEXCLAMATION);
        // The focus goes to the first empty field, from top to bottom in this test: with the name
        // filled and the other two empty, to the user name.
        FocusItem(name.empty()    ? IDC_MAPI_PROFILENAME
                : display.empty() ? IDC_MAPI_USERNAME
                                  : IDC_MAPI_MAILBOX);
        return;
    }
    mapi::ProfileFile file;
    // Asked before the profile is made, since afterwards the list would no longer be empty. A file
    // that cannot be loaded does not count as having no profiles.
    bool fFirst = SUCCEEDED(file.Load()) && file.ProfileNames().empty();
    HRESULT hr = mapi::HrCreateProfile(name, { { "DisplayName", display }, { "Mailbox", mailbox } }, fFirst);
    if (FAILED(hr)) {
        // These two codes are put down to the name and get its own message; other failures take
        // the subsystem's error text.
        std::string why = hr == MAPI_E_COLLISION || hr == MAPI_E_INVALID_PARAMETER
            ? LoadText(IDS_MAPI_PROFILENAMEBAD)
            : mapi::GetLastLogonErrorText();
        Ask(FormatText(IDS_MAPI_PROFILEFAILED, why), MB_OK | MB_ICONSTOP);
        FocusItem(IDC_MAPI_PROFILENAME);
        return;
    }
    m_strName = name;
    EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CLogonDialog, CMapiDialog)
ON_BN_CLICKED(IDC_MAPI_NEWPROFILE, OnNewProfile)
ON_BN_CLICKED(IDC_MAPI_DELETEPROFILE, OnDeleteProfile)
ON_BN_CLICKED(IDC_MAPI_SETDEFAULT, OnSetDefault)
ON_LBN_SELCHANGE(IDC_MAPI_PROFILES, OnSelChange)
ON_LBN_DBLCLK(IDC_MAPI_PROFILES, OnOK)
END_MESSAGE_MAP()

CLogonDialog::CLogonDialog(HWND hWndParent, std::string strSelect)
    : CMapiDialog(IDD_MAPI_LOGON, hWndParent)
    , m_strSelect(std::move(strSelect))
{
}

BOOL CLogonDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    FillProfiles(m_strSelect);
    FocusItem(IDC_MAPI_PROFILES);
    return FALSE;
}

// Reads the profile file anew each time, so the list shows what is saved, and refreshes the
// selection, the info line and the buttons.
void CLogonDialog::FillProfiles(const std::string& strSelect)
{
    mapi::ProfileFile file;
    file.Load();
    m_profiles = file.ProfileNames();
    std::string def = file.DefaultProfile();
    HWND hList = Item(IDC_MAPI_PROFILES);
    ListClear(hList);
    int iSelect = -1;
    bool fFound = false;
    for (std::size_t i = 0; i < m_profiles.size(); ++i) {
        // The list may place the item elsewhere than at i, so the position is kept for selecting
        // and i goes into the item data for Selected.
        int at = ListAdd(hList, m_profiles[i], static_cast<LPARAM>(i));
        if (m_profiles[i] == strSelect)
            fFound = true;
        // The asked-for name wins wherever it stands, and the default counts only while nothing is
        // chosen. With A, B (default), C and C asked for, iSelect goes to B and then to C; with A
        // asked for, B no longer replaces it.
        if (m_profiles[i] == strSelect || (iSelect < 0 && m_profiles[i] == def))
            iSelect = at;
    }
    // With neither name found the first item is selected; an empty list keeps -1, which selects
    // nothing.
    if (iSelect < 0 && !m_profiles.empty())
        iSelect = 0;
    ListSelectOnly(hList, iSelect);
    // A name asked for that no profile has is said, so the user knows why the list appeared.
    std::string info;
    if (!strSelect.empty() && !fFound)
        info = FormatText(IDS_MAPI_NOSUCHPROFILE, strSelect);
    else if (!def.empty())
        info = FormatText(IDS_MAPI_DEFAULTPROFILE, def);
    SetItemText(IDC_MAPI_DEFAULTINFO, info);
    // Selecting by message sends no LBN_SELCHANGE, so the buttons are updated by hand.
    OnSelChange();
}

std::string CLogonDialog::Selected() const
{
    HWND hList = Item(IDC_MAPI_PROFILES);
    std::vector<int> sel = ListSelection(hList);
    if (sel.empty())
        return {};
    auto index = static_cast<std::size_t>(ListData(hList, sel.front()));
    // An empty string stands for no selection, and the callers test for it. The range check also
    // catches the -1 of a failed ListData.
    return index < m_profiles.size() ? m_profiles[index] : std::string();
}

void CLogonDialog::OnSelChange()
{
    bool fAny = !Selected().empty();
    EnableItem(IDOK, fAny);
    EnableItem(IDC_MAPI_DELETEPROFILE, fAny);
    EnableItem(IDC_MAPI_SETDEFAULT, fAny);
}

void CLogonDialog::OnOK()
{
    std::string name = Selected();
    // A double-click in the list is mapped here too and does not pass through the OK button, so
    // its being disabled is not enough.
    if (name.empty())
        return;
    m_strChosen = name;
    EndDialog(IDOK);
}

void CLogonDialog::OnNewProfile()
{
    CNewProfileDialog dlg(m_hWnd);
    if (dlg.DoModal() == IDOK)
        FillProfiles(dlg.ProfileName());
    FocusItem(IDC_MAPI_PROFILES);
}

void CLogonDialog::OnDeleteProfile()
{
    std::string name = Selected();
    if (name.empty())
        return;
    if (Ask(FormatText(IDS_MAPI_DELETEPROFILE, name), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    mapi::ProfileFile file;
    std::vector<std::string> files;
    // The paths are collected before Remove, because they come from the profile's services and the
    // profile is gone from the file object afterwards.
    if (SUCCEEDED(file.Load()))
        if (const mapi::ProfileConfig* p = file.Find(name))
            files = ProfileFiles(*p);
    // Save runs only if Remove succeeded. On failure the method returns here, before the profile's
    // files are offered for deletion.
    if (FAILED(file.Remove(name)) || FAILED(file.Save())) {
        Ask(FormatText(IDS_MAPI_PROFILEFAILED, file.ErrorText()), MB_OK | MB_ICONSTOP);
        return;
    }
    // The files go only after a second, separate confirmation; "No" (the default) keeps them.
    if (!files.empty()) {
        std::string list;
        for (const std::string& f : files)
            list += (list.empty() ? "" : ", ") + f;
        if (Ask(FormatText(IDS_MAPI_DELETEFILES, name, list), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
            == IDYES) {
            // The "-wal" and "-shm" names are the side files SQLite keeps next to a database in
            // write-ahead mode. They are often absent; the error_code form lets the loop go on
            // past a file that cannot be removed.
            for (const std::string& f : files) {
                std::error_code ec;
                std::filesystem::remove(f, ec);
                std::filesystem::remove(f + "-wal", ec);
                std::filesystem::remove(f + "-shm", ec);
            }
        }
    }
    // With no name asked for, the selection falls to the default profile or else to the first.
    FillProfiles({});
    FocusItem(IDC_MAPI_PROFILES);
}

void CLogonDialog::OnSetDefault()
{
    std::string name = Selected();
    if (name.empty())
        return;
    mapi::ProfileFile file;
    // The chain stops at the first failure, so nothing is saved unless the file was loaded and
    // took the new default.
    if (FAILED(file.Load()) || FAILED(file.SetDefault(name)) || FAILED(file.Save())) {
        Ask(FormatText(IDS_MAPI_PROFILEFAILED, file.ErrorText()), MB_OK | MB_ICONSTOP);
        return;
    }
    FillProfiles(name);
    FocusItem(IDC_MAPI_PROFILES);
}

HRESULT LogonDialog(ULONG_PTR ulUIParam, const mapi::LogonDialogRequest& request, std::string& chosen)
{
    CLogonDialog dlg(reinterpret_cast<HWND>(ulUIParam), request.requestedProfile);
    // Any result but S_OK, a cancel included, is passed on and leaves chosen as the caller had it.
    if (HRESULT hr = HrFromModal(dlg.DoModal()); hr != S_OK)
        return hr;
    chosen = dlg.Chosen();
    return S_OK;
}

} // namespace tlv::mapiui
