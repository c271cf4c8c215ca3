// New Entry: the type choice, the new entry's details, and the NewEntry hook.
#include "mapiui/detail/NewEntryDialog_p.h"

#include "mapiui/detail/DetailsDialog_p.h"
#include "mapiui/detail/Recipient_p.h"
#include "resource.h"

namespace tlv::mapiui {

CNewEntryTypeDialog::CNewEntryTypeDialog(HWND hWndParent, std::string strCaption, std::string strContainer)
    : CMapiDialog(IDD_MAPI_NEWENTRY, hWndParent)
    , m_strCaption(std::move(strCaption))
    , m_strContainer(std::move(strContainer))
{
}

BOOL CNewEntryTypeDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    if (!m_strCaption.empty())
        SetWindowText(m_strCaption.c_str());
    SetItemText(IDC_MAPI_WHERE, FormatText(IDS_MAPI_NEWENTRYIN, m_strContainer));
    // Checks the first button and clears the others whose ids lie in the range, so the id of the
    // "other" type must lie between these two.
    CheckRadioButton(IDC_MAPI_TYPE_SMTP, IDC_MAPI_TYPE_DL, IDC_MAPI_TYPE_SMTP);
    FocusItem(IDC_MAPI_TYPE_SMTP);
    return FALSE;
}

void CNewEntryTypeDialog::OnOK()
{
    // If neither of these two buttons is checked, the entry is an SMTP user.
    if (IsDlgButtonChecked(IDC_MAPI_TYPE_DL) == BST_CHECKED)
        m_kind = NewEntryKind::DistList;
    else if (IsDlgButtonChecked(IDC_MAPI_TYPE_OTHER) == BST_CHECKED)
        m_kind = NewEntryKind::OtherUser;
    else
        m_kind = NewEntryKind::SmtpUser;
    EndDialog(IDOK);
}

// Goes from container to type choice, to a new entry made from the container's template, to the
// details dialog, and last to the entry's identifier. Each early return first releases the
// interfaces held at that point, and newEntryId is written only on success.
HRESULT RunNewEntry(IAddrBook* lpAdrBook, HWND hWndParent, const std::vector<BYTE>& container,
    const std::string& strCaption, const std::string& strName, std::vector<BYTE>& newEntryId)
{
    // A local copy, since it may be filled with the personal address book's identifier and
    // OpenEntry takes a non-const pointer.
    std::vector<BYTE> where = container;
    if (where.empty()) {
        ULONG cb = 0;
        LPENTRYID lp = nullptr;
        if (HRESULT hr = lpAdrBook->GetPAB(&cb, &lp); FAILED(hr))
            return hr;
        where.assign(reinterpret_cast<BYTE*>(lp), reinterpret_cast<BYTE*>(lp) + cb);
        // GetPAB returns a MAPI buffer that the caller owns; its bytes are in the vector by now.
        MAPIFreeBuffer(lp);
    }
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    // MAPI_MODIFY asks for write access, which creating an entry in the container needs.
    if (HRESULT hr = lpAdrBook->OpenEntry(static_cast<ULONG>(where.size()),
            reinterpret_cast<LPENTRYID>(where.data()), nullptr, MAPI_MODIFY, &ulType, &lpUnk);
        FAILED(hr))
        return hr;
    // The identifier may name a user or a list instead of a container; this check has to come
    // before the cast to IABContainer.
    if (ulType != MAPI_ABCONT) {
        lpUnk->Release();
        return MAPI_E_INVALID_PARAMETER;
    }
    auto* lpContainer = static_cast<IABContainer*>(lpUnk);
    std::string strContainer;
    LPSPropValue lpName = nullptr;
    // The name is only shown in the type dialog, so failing to read it leaves it empty and does
    // not stop the operation.
    if (SUCCEEDED(HrGetOneProp(lpContainer, PR_DISPLAY_NAME, &lpName))) {
        strContainer = lpName->Value.lpszA ? lpName->Value.lpszA : "";
        MAPIFreeBuffer(lpName);
    }
    std::string caption = strCaption.empty() ? std::string("New Entry") : strCaption;
    CNewEntryTypeDialog typeDlg(hWndParent, caption, strContainer);
    INT_PTR n = typeDlg.DoModal();
    if (n != IDOK) {
        lpContainer->Release();
        return n == -1 ? MAPI_E_CALL_FAILED : MAPI_E_USER_CANCEL;
    }
    NewEntryKind kind = typeDlg.Kind();
    LPSPropValue lpTemplate = nullptr;
    // The container names its default templates in these two properties. Both kinds of mail user
    // share one template and differ only in the address type set further down.
    HRESULT hr = HrGetOneProp(
        lpContainer, kind == NewEntryKind::DistList ? PR_DEF_CREATE_DL : PR_DEF_CREATE_MAILUSER, &lpTemplate);
    if (FAILED(hr)) {
        lpContainer->Release();
        // A container without such a template cannot create this kind of entry, so the missing
        // property is reported as an unsupported operation.
        return hr == MAPI_E_NOT_FOUND ? MAPI_E_NO_SUPPORT : hr;
    }
    LPMAPIPROP lpEntry = nullptr;
    hr = lpContainer->CreateEntry(
        lpTemplate->Value.bin.cb, reinterpret_cast<LPENTRYID>(lpTemplate->Value.bin.lpb), 0, &lpEntry);
    // The template's identifier lies inside this buffer, so it can be freed only after
    // CreateEntry.
    MAPIFreeBuffer(lpTemplate);
    lpContainer->Release();
    if (FAILED(hr))
        return hr;
    if (kind == NewEntryKind::DistList) {
        // A list gets its first display name as a property before the dialog opens, whereas a mail
        // user's name is handed to the dialog's constructor.
        if (!strName.empty()) {
            SPropValue v {};
            v.ulPropTag = PR_DISPLAY_NAME;
            v.Value.lpszA = const_cast<LPSTR>(strName.c_str());
            lpEntry->SetProps(1, &v, nullptr);
        }
        CDistListDetailsDialog dlg(hWndParent, lpAdrBook, static_cast<IDistList*>(lpEntry), true, caption);
        n = dlg.DoModal();
    } else {
        if (kind == NewEntryKind::SmtpUser) {
            SPropValue v {};
            v.ulPropTag = PR_ADDRTYPE;
            v.Value.lpszA = const_cast<LPSTR>("SMTP");
            lpEntry->SetProps(1, &v, nullptr);
        }
        // For an SMTP user the type was set on the entry just above and its field is Fixed; for
        // another type the field starts Blank.
        CMailUserDetailsDialog dlg(hWndParent, lpEntry, true, caption,
            kind == NewEntryKind::SmtpUser ? CMailUserDetailsDialog::AddrTypeField::Fixed
                                           : CMailUserDetailsDialog::AddrTypeField::Blank,
            strName);
        n = dlg.DoModal();
    }
    // Cancelling releases the new entry here without asking for its identifier.
    if (n != IDOK) {
        lpEntry->Release();
        return n == -1 ? MAPI_E_CALL_FAILED : MAPI_E_USER_CANCEL;
    }
    LPSPropValue lpId = nullptr;
    hr = HrGetOneProp(lpEntry, PR_ENTRYID, &lpId);
    lpEntry->Release();
    if (FAILED(hr))
        return hr;
    // The bytes are copied out before the property buffer that holds them is freed.
    newEntryId.assign(lpId->Value.bin.lpb, lpId->Value.bin.lpb + lpId->Value.bin.cb);
    MAPIFreeBuffer(lpId);
    return S_OK;
}

HRESULT NewEntryDialog(IAddrBook* lpAdrBook, ULONG_PTR ulUIParam, ULONG, ULONG cbEIDContainer,
    LPENTRYID lpEIDContainer, ULONG, LPENTRYID, ULONG* lpcbEIDNewEntry, LPENTRYID* lppEIDNewEntry)
{
    std::vector<BYTE> container;
    // Both the count and the pointer are needed; otherwise the container stays empty and
    // RunNewEntry uses the personal address book.
    if (cbEIDContainer && lpEIDContainer) {
        const auto* pb = reinterpret_cast<const BYTE*>(lpEIDContainer);
        container.assign(pb, pb + cbEIDContainer);
    }
    std::vector<BYTE> newId;
    if (HRESULT hr = RunNewEntry(lpAdrBook, reinterpret_cast<HWND>(ulUIParam), container, {}, {}, newId);
        FAILED(hr))
        return hr;
    // The identifier is handed back only if both outputs are given, in a buffer the caller frees
    // with MAPIFreeBuffer.
    if (lpcbEIDNewEntry && lppEIDNewEntry) {
        LPVOID pv = nullptr;
        if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(newId.size()), &pv); FAILED(sc))
            return sc;
        std::copy(newId.begin(), newId.end(), static_cast<BYTE*>(pv));
        *lpcbEIDNewEntry = static_cast<ULONG>(newId.size());
        *lppEIDNewEntry = static_cast<LPENTRYID>(pv);
    }
    return S_OK;
}

} // namespace tlv::mapiui
