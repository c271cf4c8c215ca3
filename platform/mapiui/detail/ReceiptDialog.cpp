// The receipt question and the transport's hook.
#include "mapiui/detail/ReceiptDialog_p.h"

#include "resource.h"

namespace tlv::mapiui {

CReceiptDialog::CReceiptDialog(HWND hWndParent, const tlv::mapi::SReceiptQuestion& question)
    : CMapiDialog(IDD_MAPI_RECEIPT, hWndParent)
    , m_question(question)
{
}

BOOL CReceiptDialog::OnInitDialog()
{
    CMapiDialog::OnInitDialog();
    std::string sender = m_question.senderName;
    // A name and an address give the name, a space and the address in angle brackets; an address
    // alone has no leading space.
    if (!m_question.senderAddress.empty())
        sender += (sender.empty() ? "" : " ") + std::string("<") + m_question.senderAddress + ">";
    SetItemText(IDC_MAPI_SENDER, sender);
    SetItemText(IDC_MAPI_RSUBJECT, m_question.subject);
    FocusItem(IDOK);
    return FALSE;
}

void CReceiptDialog::ReadRemember()
{
    // Read into a member while the window still exists, because ReceiptDialog asks for it after
    // DoModal has returned.
    m_fRemember = IsDlgButtonChecked(IDC_MAPI_REMEMBER) == BST_CHECKED;
}

void CReceiptDialog::OnOK()
{
    ReadRemember();
    EndDialog(IDOK);
}

void CReceiptDialog::OnCancel()
{
    // Not sending is an answer too, so the check box counts here just as it does for OK.
    ReadRemember();
    EndDialog(IDCANCEL);
}

HRESULT ReceiptDialog(ULONG_PTR ulUIParam, const tlv::mapi::SReceiptQuestion& question,
    tlv::mapi::ReceiptAnswer& answer, bool& fRemember)
{
    CReceiptDialog dlg(reinterpret_cast<HWND>(ulUIParam), question);
    INT_PTR n = dlg.DoModal();
    if (n == -1)
        return MAPI_E_CALL_FAILED;
    answer = n == IDOK ? tlv::mapi::ReceiptAnswer::Send : tlv::mapi::ReceiptAnswer::DontSend;
    fRemember = dlg.Remember();
    return S_OK;
}

} // namespace tlv::mapiui
