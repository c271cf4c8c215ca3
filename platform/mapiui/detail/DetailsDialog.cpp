// The details dialogs of mail users and distribution lists, and the Details hook.
#include "mapiui/detail/DetailsDialog_p.h"

#include "mapiui/detail/ChooseNamesDialog_p.h"
#include "mapiui/detail/Controls_p.h"
#include "resource.h"

#include <algorithm>
#include <cstdio>

namespace tlv::mapiui {
namespace {

// The text of the entry's last error, for the message shown when saving fails.
std::string LastErrorText(IMAPIProp* lpProp, HRESULT hr)
{
    LPMAPIERROR lpErr = nullptr;
    std::string text;
    // The call can succeed and still give no error structure, so both are tested.
    if (SUCCEEDED(lpProp->GetLastError(hr, 0, &lpErr)) && lpErr) {
        if (lpErr->lpszError)
            text = lpErr->lpszError;
        MAPIFreeBuffer(lpErr);
    }
    // Without a text the code itself is shown, so the message is never blank: E_FAIL gives
    // "0x80004005".
    if (text.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
        text = buf;
    }
    return text;
}

void SetReadOnly(HWND hEdit, bool fReadOnly)
{
    ::SendMessage(hEdit, EM_SETREADONLY, fReadOnly ? TRUE : FALSE, 0);
}

// Whether the entry takes changes: a write of its own display name is refused by entries of
// containers that cannot be modified. Nothing is saved by the probe.
bool CanWrite(IMAPIProp* lpProp)
{
    LPSPropValue lpName = nullptr;
    if (FAILED(HrGetOneProp(lpProp, PR_DISPLAY_NAME, &lpName)))
        return false;
    LPSPropProblemArray lpProblems = nullptr;
    // SetProps can succeed as a whole and still refuse the single property, which then appears in
    // the problem array; the entry counts as writable only if neither happens. An entry whose
    // display name cannot be read has already been taken as read-only.
    HRESULT hr = lpProp->SetProps(1, lpName, &lpProblems);
    bool fOk = SUCCEEDED(hr) && (!lpProblems || lpProblems->cProblem == 0);
    MAPIFreeBuffer(lpProblems);
    MAPIFreeBuffer(lpName);
    return fOk;
}

} // namespace

// The order matters beyond the pages: m_loaded runs parallel to this table, and OnInitDialog takes
// element 0 as the display name for the caption. Keep PR_DISPLAY_NAME first.
const std::vector<SDetailField>& MailUserFields()
{
    static const std::vector<SDetailField> s_fields = {
        { IDC_MAPI_DISPLAYNAME, PR_DISPLAY_NAME },
        { IDC_MAPI_ADDRTYPE, PR_ADDRTYPE },
        { IDC_MAPI_EMAIL, PR_EMAIL_ADDRESS },
        { IDC_MAPI_COMMENT, PR_COMMENT },
        { IDC_MAPI_GIVENNAME, PR_GIVEN_NAME },
        { IDC_MAPI_SURNAME, PR_SURNAME },
        { IDC_MAPI_TITLE, PR_TITLE },
        { IDC_MAPI_COMPANY, PR_COMPANY_NAME },
        { IDC_MAPI_OFFICEPHONE, PR_OFFICE_TELEPHONE_NUMBER },
        { IDC_MAPI_HOMEPHONE, PR_HOME_TELEPHONE_NUMBER },
        { IDC_MAPI_MOBILEPHONE, PR_CELLULAR_TELEPHONE_NUMBER },
    };
    return s_fields;
}

BEGIN_MESSAGE_MAP(CMailUserDetailsDialog, CMapiDialog)
ON_BN_CLICKED(IDC_MAPI_PAGE_GENERAL, OnPageGeneral)
ON_BN_CLICKED(IDC_MAPI_PAGE_PHONE, OnPagePhone)
END_MESSAGE_MAP()

CMailUserDetailsDialog::CMailUserDetailsDialog(HWND hWndParent, IMAPIProp* lpEntry, bool fEditable,
    std::string strCaption, AddrTypeField addrType, std::string strFirstName)
    : CMapiDialog(IDD_MAPI_DETAILS_USER, hWndParent)
    , m_lpEntry(lpEntry)
    , m_fEditable(fEditable)
    , m_strCaption(std::move(strCaption))
    , m_addrType(addrType)
    , m_strFirstName(std::move(strFirstName))
{
}

BOOL CMailUserDetailsDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    const auto& fields = MailUserFields();
    // Laid out as an SPropTagArray, a count followed by the tags: the 11 fields make 12 ULONGs,
    // the first of them 11.
    std::vector<ULONG> words { static_cast<ULONG>(fields.size()) };
    for (const SDetailField& f : fields)
        words.push_back(f.ulPropTag);
    ULONG cValues = 0;
    LPSPropValue lpProps = nullptr;
    // Sized before the read, so that a failed GetProps leaves empty strings and Save can still
    // index one value per field.
    m_loaded.assign(fields.size(), {});
    if (SUCCEEDED(
            m_lpEntry->GetProps(reinterpret_cast<LPSPropTagArray>(words.data()), 0, &cValues, &lpProps))) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            m_loaded[i] = StringValue(cValues, lpProps, fields[i].ulPropTag);
        MAPIFreeBuffer(lpProps);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only the shown text is altered below, while m_loaded keeps the entry's value. Save
        // compares the two, so a suggested first name is written even if the user types nothing:
        // loaded "" against shown "Ann" is a change.
        std::string shown = m_loaded[i];
        if (fields[i].nID == IDC_MAPI_ADDRTYPE && m_addrType == AddrTypeField::Blank)
            shown.clear();
        if (fields[i].nID == IDC_MAPI_DISPLAYNAME && shown.empty())
            shown = m_strFirstName;
        SetItemText(fields[i].nID, shown);
        bool fReadOnly
            = !m_fEditable || (fields[i].nID == IDC_MAPI_ADDRTYPE && m_addrType == AddrTypeField::Fixed);
        SetReadOnly(Item(fields[i].nID), fReadOnly);
    }
    SetWindowText((m_strCaption.empty() ? m_loaded[0] : m_strCaption).c_str());
    ShowPage(0);
    // ShowPage has set the focus; TRUE would make the dialog manager move it to its default
    // control.
    return FALSE;
}

void CMailUserDetailsDialog::ShowPage(int iPage)
{
    // The id ranges may have gaps, so ids without a control are passed over.
    for (int id = IDC_MAPI_GENERAL_FIRST; id <= IDC_MAPI_GENERAL_LAST; ++id)
        if (Item(id))
            ShowItem(id, iPage == 0);
    for (int id = IDC_MAPI_PHONE_FIRST; id <= IDC_MAPI_PHONE_LAST; ++id)
        if (Item(id))
            ShowItem(id, iPage == 1);
    FocusItem(iPage == 0 ? IDC_MAPI_DISPLAYNAME : IDC_MAPI_GIVENNAME);
}

// Writes only the differences from m_loaded: cleared fields are deleted, changed ones set, and
// then the entry is saved. The first failed SetProps ends it before SaveChanges.
HRESULT CMailUserDetailsDialog::Save()
{
    const auto& fields = MailUserFields();
    std::vector<std::string> texts;
    std::vector<SPropValue> set;
    // Element 0 is kept free for the count of the SPropTagArray this becomes.
    std::vector<ULONG> removed { 0 };
    // All texts are gathered before any pointer to them is taken. The property values below point
    // into these strings, and a vector that still grew could move them and leave the pointers
    // dangling.
    for (std::size_t i = 0; i < fields.size(); ++i)
        texts.push_back(ItemText(fields[i].nID));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (texts[i] == m_loaded[i])
            continue;
        // An emptied field loses its property, but an emptied comment is stored as an empty
        // string. Clearing a title of "Manager" puts PR_TITLE in removed; clearing the comment
        // adds a value "" to set.
        if (texts[i].empty() && fields[i].ulPropTag != PR_COMMENT) {
            if (!m_loaded[i].empty())
                removed.push_back(fields[i].ulPropTag);
            continue;
        }
        SPropValue v {};
        v.ulPropTag = fields[i].ulPropTag;
        v.Value.lpszA = const_cast<LPSTR>(texts[i].c_str());
        set.push_back(v);
    }
    // More than one element means at least one tag besides the count. Two cleared fields give size
    // 3 and a count of 2.
    if (removed.size() > 1) {
        removed[0] = static_cast<ULONG>(removed.size() - 1);
        m_lpEntry->DeleteProps(reinterpret_cast<LPSPropTagArray>(removed.data()), nullptr);
    }
    if (!set.empty()) {
        LPSPropProblemArray lpProblems = nullptr;
        HRESULT hr = m_lpEntry->SetProps(static_cast<ULONG>(set.size()), set.data(), &lpProblems);
        bool fProblem = lpProblems && lpProblems->cProblem > 0;
        // The code is copied out because the array is freed before it is returned.
        SCODE scProblem = fProblem ? lpProblems->aProblem[0].scode : S_OK;
        MAPIFreeBuffer(lpProblems);
        if (FAILED(hr))
            return hr;
        if (fProblem)
            return scProblem;
    }
    // The entry stays open for writing, since this dialog does not own it and its caller may go on
    // using it.
    return m_lpEntry->SaveChanges(KEEP_OPEN_READWRITE);
}

void CMailUserDetailsDialog::OnOK()
{
    // A read-only entry is let through without an address type, as nothing of it will be saved.
    if (m_fEditable && ItemText(IDC_MAPI_ADDRTYPE).empty()) {
        Ask(FormatText(IDS_MAPI_SAVEFAILED, "a mail user needs an address type."), MB_OK | MB_ICONSTOP);
        FocusItem(IDC_MAPI_ADDRTYPE);
        return;
    }
    if (m_fEditable) {
        // On failure the dialog stays open with the typed texts, so the user can correct them and
        // press OK again.
        if (HRESULT hr = Save(); FAILED(hr)) {
            Ask(FormatText(IDS_MAPI_SAVEFAILED, LastErrorText(m_lpEntry, hr)), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CDistListDetailsDialog, CMapiDialog)
ON_BN_CLICKED(IDC_MAPI_ADDMEMBER, OnAddMember)
ON_BN_CLICKED(IDC_MAPI_REMOVEMEMBER, OnRemoveMember)
END_MESSAGE_MAP()

CDistListDetailsDialog::CDistListDetailsDialog(
    HWND hWndParent, IAddrBook* lpAdrBook, IDistList* lpList, bool fEditable, std::string strCaption)
    : CMapiDialog(IDD_MAPI_DETAILS_DL, hWndParent)
    , m_lpAdrBook(lpAdrBook)
    , m_lpList(lpList)
    , m_fEditable(fEditable)
    , m_strCaption(std::move(strCaption))
{
}

BOOL CDistListDetailsDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    LPSPropValue lpName = nullptr;
    std::string name;
    if (SUCCEEDED(HrGetOneProp(m_lpList, PR_DISPLAY_NAME, &lpName))) {
        name = lpName->Value.lpszA ? lpName->Value.lpszA : "";
        MAPIFreeBuffer(lpName);
    }
    SetItemText(IDC_MAPI_DISPLAYNAME, name);
    SetWindowText((m_strCaption.empty() ? name : m_strCaption).c_str());
    ReadContainerEntries(m_lpList, m_original);
    // m_original stays as read while the buttons change m_members; Save works out the additions
    // and removals from the two.
    m_members = m_original;
    FillMembers();
    SetReadOnly(Item(IDC_MAPI_DISPLAYNAME), !m_fEditable);
    EnableItem(IDC_MAPI_ADDMEMBER, m_fEditable);
    EnableItem(IDC_MAPI_REMOVEMEMBER, m_fEditable);
    FocusItem(IDC_MAPI_DISPLAYNAME);
    return FALSE;
}

void CDistListDetailsDialog::FillMembers()
{
    HWND hList = Item(IDC_MAPI_MEMBERS);
    ListClear(hList);
    // The item data is the index in m_members, not the list position. Erasing a member shifts the
    // later indexes, so the list must be refilled after each change.
    for (std::size_t i = 0; i < m_members.size(); ++i)
        ListAdd(hList, m_members[i].strDisplayName, static_cast<LPARAM>(i));
}

void CDistListDetailsDialog::OnAddMember()
{
    CFocusKeeper keep;
    SChooseNamesRequest request;
    request.wellTitles = { LoadText(IDS_MAPI_MEMBERS) };
    request.wellTypes = { MAPI_TO };
    CChooseNamesDialog dlg(m_hWnd, m_lpAdrBook, request, {});
    if (dlg.DoModal() != IDOK)
        return;
    // The vector Result returns lives until the loop ends, so its elements can be moved from.
    for (SRecipient& r : dlg.Result()) {
        // Members are added to the list by entry id, so a recipient without one cannot become a
        // member.
        if (r.entryId.empty())
            continue;
        // Each accepted recipient joins m_members before the next is tested, so the same entry
        // picked twice is also added once.
        if (std::none_of(
                m_members.begin(), m_members.end(), [&r](const SRecipient& m) { return m.SameEntry(r); }))
            m_members.push_back(std::move(r));
    }
    FillMembers();
}

void CDistListDetailsDialog::OnRemoveMember()
{
    HWND hList = Item(IDC_MAPI_MEMBERS);
    std::vector<int> sel = ListSelection(hList);
    // With the list in the order of m_members, going from the last selected item down keeps the
    // remaining indexes valid: of 1 and 3, erasing 3 first leaves 1 in place.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        auto index = static_cast<std::size_t>(ListData(hList, *it));
        // A failed ListData gives -1, which as a size_t is too large to pass this test.
        if (index < m_members.size())
            m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(index));
    }
    FillMembers();
}

HRESULT CDistListDetailsDialog::Save()
{
    std::string name = ItemText(IDC_MAPI_DISPLAYNAME);
    SPropValue v {};
    v.ulPropTag = PR_DISPLAY_NAME;
    v.Value.lpszA = const_cast<LPSTR>(name.c_str());
    if (HRESULT hr = m_lpList->SetProps(1, &v, nullptr); FAILED(hr))
        return hr;
    // A list is saved before it takes members.
    if (HRESULT hr = m_lpList->SaveChanges(KEEP_OPEN_READWRITE); FAILED(hr))
        return hr;
    // Gives the entries of the first list that the second lacks. From original {A, B} and members
    // {B, C}, removed is {A} and added is {C}, while B is not touched. The SBinary items point
    // into the recipients' own entry ids, so neither vector may change until the calls below are
    // done.
    auto differ = [](const std::vector<SRecipient>& from, const std::vector<SRecipient>& notIn) {
        std::vector<SBinary> out;
        for (const SRecipient& r : from)
            if (!r.entryId.empty() && std::none_of(notIn.begin(), notIn.end(), [&r](const SRecipient& o) {
                    return o.SameEntry(r);
                }))
                out.push_back({ static_cast<ULONG>(r.entryId.size()), const_cast<LPBYTE>(r.entryId.data()) });
        return out;
    };
    std::vector<SBinary> removed = differ(m_original, m_members);
    std::vector<SBinary> added = differ(m_members, m_original);
    if (!removed.empty()) {
        ENTRYLIST list { static_cast<ULONG>(removed.size()), removed.data() };
        if (HRESULT hr = m_lpList->DeleteEntries(&list, 0); FAILED(hr))
            return hr;
    }
    if (!added.empty()) {
        ENTRYLIST list { static_cast<ULONG>(added.size()), added.data() };
        if (HRESULT hr = m_lpList->CopyEntries(&list, 0, nullptr, 0); FAILED(hr))
            return hr;
    }
    return S_OK;
}

void CDistListDetailsDialog::OnOK()
{
    if (m_fEditable) {
        if (HRESULT hr = Save(); FAILED(hr)) {
            Ask(FormatText(IDS_MAPI_SAVEFAILED, LastErrorText(m_lpList, hr)), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    EndDialog(IDOK);
}

HRESULT RunDetails(IAddrBook* lpAdrBook, HWND hWndParent, const std::vector<BYTE>& entryId)
{
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    auto* lpId = reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(entryId.data()));
    auto cb = static_cast<ULONG>(entryId.size());
    // Write access is asked for first; if that is refused, the entry is opened again without
    // MAPI_MODIFY, to be shown read-only. Success is judged by lpUnk alone, so every failure to
    // open ends as MAPI_E_NOT_FOUND.
    if (HRESULT hr = lpAdrBook->OpenEntry(cb, lpId, nullptr, MAPI_MODIFY, &ulType, &lpUnk); FAILED(hr))
        hr = lpAdrBook->OpenEntry(cb, lpId, nullptr, 0, &ulType, &lpUnk);
    if (!lpUnk)
        return MAPI_E_NOT_FOUND;
    INT_PTR n = -1;
    // The object type decides which interface the pointer is cast to, so it must be tested before
    // the cast. CanWrite then asks the entry itself, as opening it does not settle whether changes
    // are taken.
    if (ulType == MAPI_DISTLIST) {
        auto* lpList = static_cast<IDistList*>(lpUnk);
        CDistListDetailsDialog dlg(hWndParent, lpAdrBook, lpList, CanWrite(lpList), {});
        n = dlg.DoModal();
    } else if (ulType == MAPI_MAILUSER) {
        auto* lpUser = static_cast<IMailUser*>(lpUnk);
        CMailUserDetailsDialog dlg(hWndParent, lpUser, CanWrite(lpUser), {});
        n = dlg.DoModal();
    } else {
        lpUnk->Release();
        return MAPI_E_NO_SUPPORT;
    }
    // The dialogs keep the plain pointer without a reference of their own, so the entry is
    // released only after they are gone.
    lpUnk->Release();
    return HrFromModal(n);
}

HRESULT DetailsDialog(IAddrBook* lpAdrBook, ULONG_PTR* lpulUIParam, LPFNDISMISS, LPVOID, ULONG cbEntryID,
    LPENTRYID lpEntryID, LPFNBUTTON, LPVOID, LPCSTR, ULONG ulFlags)
{
    if (!cbEntryID || !lpEntryID)
        return MAPI_E_INVALID_PARAMETER;
    if (!(ulFlags & DIALOG_MODAL))
        return MAPI_E_NO_SUPPORT; // only the modal form is offered
    const auto* pb = reinterpret_cast<const BYTE*>(lpEntryID);
    // The parameter is a pointer to the window handle, not the handle itself; without it the
    // dialog has no parent.
    HWND hParent = lpulUIParam ? reinterpret_cast<HWND>(*lpulUIParam) : nullptr;
    return RunDetails(lpAdrBook, hParent, std::vector<BYTE>(pb, pb + cbEntryID));
}

} // namespace tlv::mapiui
