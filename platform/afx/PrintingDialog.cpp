// The print loop's "Printing" window: a top-level window of static texts and a Cancel button.
#include "afx/PrintingDialog.h"

#include "afx/WinApp.h"

// Builds the window from plain child controls and turns both the Cancel button and the close box
// into one flag that the owner reads through IsCancelled. Create publishes the object in a
// file-wide pointer only once the window exists, and the destructor withdraws it before destroying
// the window.
IMPLEMENT_DYNAMIC(CPrintingDialog, CWnd)

BEGIN_MESSAGE_MAP(CPrintingDialog, CWnd)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
CPrintingDialog* g_pActive = nullptr;
}

CPrintingDialog::~CPrintingDialog()
{
    // A later dialog may have replaced the pointer in Create, so an older one must not clear it.
    if (g_pActive == this)
        g_pActive = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

CPrintingDialog* CPrintingDialog::GetActive()
{
    return g_pActive;
}

BOOL CPrintingDialog::Create(CWnd* pOwner, LPCSTR lpszDocName)
{
    AfxEnsureWndClasses();
    CRect rect(0, 0, 300, 130);
    if (pOwner) {
        CRect owner;
        pOwner->GetWindowRect(&owner);
        // For an owner 700 wide whose left edge is at 100, the 300 wide window goes to 100 + (700
        // - 300) / 2 = 300.
        rect.OffsetRect(owner.left + (owner.Width() - rect.Width()) / 2,
            owner.top + (owner.Height() - rect.Height()) / 2);
    }
    if (!CreateEx(0, AFX_WND, "Printing", WS_POPUP | WS_CAPTION | WS_SYSMENU, rect, pOwner, 0, nullptr))
        return FALSE;
    const HINSTANCE hInst = AfxGetInstanceHandle();
    ::CreateWindowEx(0, "Static", "Now printing:", WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 8, 270, 18, m_hWnd,
        nullptr, hInst, nullptr);
    ::CreateWindowEx(0, "Static", lpszDocName ? lpszDocName : "",
        WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 10, 28, 270, 18, m_hWnd, nullptr, hInst, nullptr);
    m_hWndPage = ::CreateWindowEx(
        0, "Static", "", WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 48, 270, 18, m_hWnd, nullptr, hInst, nullptr);
    ::CreateWindowEx(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 72,
        80, 24, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDCANCEL)), hInst, nullptr);
    ShowWindow(SW_SHOWNA);
    UpdateWindow();
    g_pActive = this;
    return TRUE;
}

void CPrintingDialog::SetPage(UINT nPage)
{
    CString text;
    text.Format("Page %u", nPage);
    if (m_hWndPage)
        ::SetWindowText(m_hWndPage, text);
}

void CPrintingDialog::OnCancel()
{
    // The window is not destroyed here; the flag stays set and the greyed button shows that the
    // press was taken.
    m_bCancelled = TRUE;
    if (CWnd* pButton = GetDlgItem(IDCANCEL))
        pButton->EnableWindow(FALSE);
}

void CPrintingDialog::OnClose()
{
    OnCancel();
}
