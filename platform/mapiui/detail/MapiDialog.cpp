// The dialogs' common base: modal runs through the dialog manager and message-map dispatch.
#include "mapiui/detail/MapiDialog_p.h"

namespace tlv::mapiui {

BEGIN_MESSAGE_MAP(CMapiDialog, CWnd)
ON_BN_CLICKED(IDOK, OnOK)
ON_BN_CLICKED(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CMapiDialog::CMapiDialog(UINT nIDTemplate, HWND hWndParent)
    : m_nIDTemplate(nIDTemplate)
    , m_hWndParent(hWndParent)
{
}

CMapiDialog::~CMapiDialog()
{
    // The dialog manager destroys the window when the modal loop ends; never twice.
    if (m_hWnd)
        Detach();
}

INT_PTR CMapiDialog::DoModal()
{
    HWND hParent = m_hWndParent && ::IsWindow(m_hWndParent) ? m_hWndParent : nullptr;
    INT_PTR nResult = ::DialogBoxParam(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nIDTemplate), hParent,
        &CMapiDialog::DlgProc, reinterpret_cast<LPARAM>(this));
    if (m_hWnd)
        Detach();
    return nResult;
}

// Only commands and list-box keys reach the message map: every other message keeps the dialog
// manager's default processing.
INT_PTR CALLBACK CMapiDialog::DlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CMapiDialog*>(::GetWindowLongPtr(hDlg, DWLP_USER));
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CMapiDialog*>(lParam);
        ::SetWindowLongPtr(hDlg, DWLP_USER, lParam);
        self->Attach(hDlg);
        return self->OnInitDialog();
    }
    if (!self || self->m_hWnd != hDlg)
        return FALSE;
    switch (message) {
    case WM_COMMAND: {
        LRESULT lResult = 0;
        return self->OnWndMsg(message, wParam, lParam, &lResult);
    }
    case WM_VKEYTOITEM: {
        int n = self->OnVKeyToItem(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return n;
    }
    case WM_NCDESTROY:
        self->Detach();
        ::SetWindowLongPtr(hDlg, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL CMapiDialog::OnInitDialog()
{
    return TRUE;
}

void CMapiDialog::OnOK()
{
    EndDialog(IDOK);
}

void CMapiDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

int CMapiDialog::OnVKeyToItem(UINT, HWND, UINT)
{
    return -1;
}

void CMapiDialog::EndDialog(int nResult)
{
    ::EndDialog(m_hWnd, nResult);
}

std::string CMapiDialog::ItemText(int nID) const
{
    HWND h = Item(nID);
    if (!h)
        return {};
    int cch = ::GetWindowTextLength(h);
    std::string text(static_cast<std::size_t>(cch) + 1, '\0');
    int n = ::GetWindowText(h, text.data(), cch + 1);
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

void CMapiDialog::FocusItem(int nID)
{
    if (HWND h = Item(nID))
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
}

int CMapiDialog::Ask(const std::string& text, UINT nType)
{
    return MessageBox(text.c_str(), nullptr, nType);
}

std::string LoadText(UINT nID)
{
    char buf[1024];
    int n = ::LoadString(AfxGetResourceHandle(), nID, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string FormatText(UINT nID, const std::string& a, const std::string& b)
{
    std::string fmt = LoadText(nID);
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
            out += used++ == 0 ? a : b;
            ++i;
        } else {
            out += fmt[i];
        }
    }
    return out;
}

} // namespace tlv::mapiui
