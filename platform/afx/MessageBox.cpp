// AfxMessageBox and CWnd::MessageBox over the windowing layer's message box, owned by the window
// the user is working in and titled with the application's name.
#include "afx/MessageBox.h"

#include "afx/String.h"
#include "afx/WinApp.h"
#include "afx/Wnd.h"
#include "afx/detail/Handles_p.h"

namespace {

// The active window of the program, else the main window; always a top-level window.
HWND BoxOwner()
{
    HWND hWnd = ::GetActiveWindow();
    if (!hWnd)
        hWnd = tlv::afx::detail::HwndOf(AfxGetMainWnd());
    while (hWnd && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

// A box without an icon gets the one that fits its buttons: a question for Yes/No choices, the
// exclamation mark otherwise.
UINT WithDefaultIcon(UINT nType)
{
    if (nType & MB_ICONMASK)
        return nType;
    UINT nButtons = nType & MB_TYPEMASK;
    bool question = nButtons == MB_YESNO || nButtons == MB_YESNOCANCEL;
    return nType | static_cast<UINT>(question ? MB_ICONQUESTION : MB_ICONEXCLAMATION);
}

LPCSTR Caption()
{
    LPCSTR lpszName = AfxGetAppName();
    return *lpszName ? lpszName : nullptr;
}

} // namespace

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    return ::MessageBox(BoxOwner(), lpszText ? lpszText : "", Caption(), WithDefaultIcon(nType));
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : Caption(), nType);
}
