// The password question and the secret keeper's hook.
#include "mapiui/detail/PasswordDialog_p.h"

#include "resource.h"

namespace tlv::mapiui {

CPasswordDialog::CPasswordDialog(HWND hWndParent, const tlv::mapi::SPasswordQuestion& question)
    : CMapiDialog(IDD_MAPI_PASSWORD, hWndParent)
    , m_question(question)
{
}

BOOL CPasswordDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    const bool fDirectory = m_question.key.kind == tlv::mapi::SecretKind::Directory;
    SetItemText(IDC_MAPI_PWTARGET,
        FormatText(fDirectory ? IDS_MAPI_PWDIRECTORY : IDS_MAPI_PWACCOUNT, m_question.target));
    SetItemText(IDC_MAPI_PWUSER, m_question.user);
    FocusItem(IDC_MAPI_PASSWORD);
    return FALSE;
}

void CPasswordDialog::OnOK()
{
    m_strPassword = ItemText(IDC_MAPI_PASSWORD);
    EndDialog(IDOK);
}

HRESULT PasswordDialog(
    ULONG_PTR ulUIParam, const tlv::mapi::SPasswordQuestion& question, std::string& password)
{
    CPasswordDialog dlg(reinterpret_cast<HWND>(ulUIParam), question);
    if (HRESULT hr = HrFromModal(dlg.DoModal()); hr != S_OK)
        return hr;
    password = dlg.Password();
    return S_OK;
}

} // namespace tlv::mapiui
