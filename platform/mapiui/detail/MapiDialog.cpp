// The dialogs' common base: the shared control and message helpers.
#include "mapiui/detail/MapiDialog_p.h"

namespace tlv::mapiui {

BEGIN_MESSAGE_MAP(CMapiDialog, CDialog)
ON_MESSAGE(WM_VKEYTOITEM, OnVKeyToItemMessage)
END_MESSAGE_MAP()

CMapiDialog::CMapiDialog(UINT nIDTemplate, HWND hWndParent)
    : CDialog(nIDTemplate, hWndParent && ::IsWindow(hWndParent) ? CWnd::FromHandle(hWndParent) : nullptr)
{
}

LRESULT CMapiDialog::OnVKeyToItemMessage(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the key and the high word the caret position in the list, while
    // lParam is the list box. The virtual call lets a derived dialog handle the key.
    return OnVKeyToItem(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
}

int CMapiDialog::OnVKeyToItem(UINT, HWND, UINT)
{
    return -1;
}

std::string CMapiDialog::ItemText(int nID) const
{
    HWND h = Item(nID);
    if (!h)
        return {};
    int cch = ::GetWindowTextLength(h);
    // The reported length leaves out the terminating NUL, hence the extra character; the text is
    // then cut to the count really copied. For "abc" the buffer has 4 characters and the result 3.
    std::string text(static_cast<std::size_t>(cch) + 1, '\0');
    int n = ::GetWindowText(h, text.data(), cch + 1);
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

void CMapiDialog::FocusItem(int nID)
{
    // Unlike a bare SetFocus, WM_NEXTDLGCTL also keeps the default button's state right. TRUE says
    // that wParam is a window handle.
    if (HWND h = Item(nID))
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
}

int CMapiDialog::Ask(const std::string& text, UINT nType)
{
    return MessageBox(text.c_str(), nullptr, nType);
}

HRESULT HrFromModal(INT_PTR nResult)
{
    if (nResult == -1)
        return MAPI_E_CALL_FAILED;
    return nResult == IDOK ? S_OK : MAPI_E_USER_CANCEL;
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
    // Only the format is scanned, never the inserted text, so a profile name containing %s stays
    // as it is. The first %s takes a and each later one takes b.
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
