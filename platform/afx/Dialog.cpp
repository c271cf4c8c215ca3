// CDialog: dialogs created through the dialog manager with their object attached before the first
// message, the modal loop of DoModal, the OK and Cancel defaults and the dialog colours.
#include "afx/Dialog.h"

#include "afx/DC.h"
#include "afx/Diagnostics.h"
#include "afx/ResourceHandle.h"
#include "afx/WinApp.h"
#include "afx/detail/Handles_p.h"
#include "afx/detail/WndCreate_p.h"

// Runs modal and modeless dialogs on windows from the dialog manager, both created through
// CreateDlgIndirect. DoModal also disables the owner, pumps messages until EndDialog clears
// m_bContinueModal or the window is gone, then enables the owner and destroys the window.
// OnInitDialog fills the controls through UpdateData, and OnOK saves them back before ending.
// Colour requests go first to the control itself, then to the application's dialog colours, then
// to default handling.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// Hands one message through the application's pre-translation (a plain pump without one).
BOOL PumpOneMessage()
{
    if (CWinApp* pApp = AfxGetApp())
        return pApp->PumpMessage();
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0))
        return FALSE;
    // A message consumed by pre-translation must not be dispatched as well.
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

// The top-level window that owns a modal dialog and is disabled while it runs.
HWND ModalOwner(CWnd* pParentWnd)
{
    CWnd* pWnd = pParentWnd ? pParentWnd : AfxGetMainWnd();
    HWND hWnd = tlv::afx::detail::HwndOf(pWnd);
    // Climbs from a child window to the first ancestor without WS_CHILD, so passing a view inside
    // a frame yields the frame.
    while (hWnd && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

// Tests drive modal windows through the windowing layer's modal hook; a dialog's own loop offers
// its window to the hook as the layer's modal loops do.
void RunModalHook(HWND hWndModal)
{
    // The current hook is read by swapping in an empty one and putting it straight back, before it
    // is called, so a dialog opened from within the hook still finds it.
    tlv::win::ModalHook hook = tlv::win::SetModalHook({});
    tlv::win::SetModalHook(hook);
    if (hook)
        hook(hWndModal);
}

} // namespace

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    // FALSE leaves every other message to the dialog manager's own handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return TRUE;
    return static_cast<CDialog*>(pWnd)->OnInitDialog();
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName)
    , m_pParentWnd(pParentWnd)
{
    // A numeric template id travels in the pointer value and doubles as the help id; a template
    // given by name sets no help id here.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate))
    , m_nIDHelp(nIDTemplate)
    , m_pParentWnd(pParentWnd)
{
}

LPCDLGTEMPLATE CDialog::FindTemplate() const
{
    // A template given to InitModalIndirect takes precedence over the resource name.
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    return tlv::afx::detail::LoadDialogTemplate(m_lpszTemplateName);
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    ASSERT(m_hWnd == nullptr);
    if (!lpDialogTemplate)
        return FALSE;
    return tlv::afx::detail::CreateDialogWindow(this, lpDialogTemplate, pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    m_pParentWnd = pParentWnd;
    // Makes EndDialog leave the modal result and loop flag alone.
    m_bModal = FALSE;
    return CreateDlgIndirect(FindTemplate(), pParentWnd ? pParentWnd : AfxGetMainWnd());
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd ? pParentWnd : AfxGetMainWnd());
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // Only the pointer is kept, so the template must stay valid until DoModal has used it.
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

int CDialog::DoModal()
{
    LPCDLGTEMPLATE lpTemplate = FindTemplate();
    // Returns before the owner is disabled, so there is nothing to undo.
    if (!lpTemplate)
        return -1;
    HWND hWndOwner = ModalOwner(m_pParentWnd);
    // Remembers whether this call disables the owner. If an outer dialog has already disabled it,
    // it stays disabled when this one ends.
    BOOL bEnableOwner = hWndOwner && ::IsWindowEnabled(hWndOwner);
    if (bEnableOwner)
        ::EnableWindow(hWndOwner, FALSE);

    m_bModal = TRUE;
    m_bContinueModal = TRUE; // EndDialog from OnInitDialog ends the dialog before the loop
    // Remains the result when creation fails or the window goes away without EndDialog.
    m_nModalResult = -1;
    BOOL bQuit = FALSE;
    if (CreateDlgIndirect(lpTemplate, CWnd::FromHandle(hWndOwner))) {
        if (m_bContinueModal) {
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            // The hook may end the dialog; RunModalLoop then returns TRUE without pumping a
            // message.
            RunModalHook(m_hWnd);
            bQuit = !RunModalLoop();
        }
        if (m_hWnd)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // Must come before DestroyWindow: with the owner still disabled, the system could activate
    // some other window instead.
    if (bEnableOwner)
        ::EnableWindow(hWndOwner, TRUE);
    // Activates the owner only if the dialog is gone or still active, so focus is not taken from
    // another window the user moved to.
    if (hWndOwner && ::IsWindow(hWndOwner) && (!m_hWnd || ::GetActiveWindow() == m_hWnd))
        ::SetActiveWindow(hWndOwner);
    if (m_hWnd)
        DestroyWindow();
    m_bModal = FALSE;
    // The inner loop consumed WM_QUIT, so it is posted again for the outer loop to end too, with
    // the same exit code when there is an application object.
    if (bQuit)
        ::PostQuitMessage(static_cast<int>(AfxGetApp() ? AfxGetApp()->m_msgCur.wParam : 0));
    return m_nModalResult;
}

BOOL CDialog::RunModalLoop()
{
    // Testing m_hWnd ends the loop when the window is destroyed without EndDialog.
    while (m_bContinueModal && m_hWnd) {
        if (!PumpOneMessage())
            return FALSE;
    }
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    ASSERT(m_hWnd != nullptr);
    // The modal loop is the class's own, so clearing the flag is what stops it; DoModal destroys
    // the window afterwards.
    if (m_bModal) {
        m_nModalResult = nResult;
        m_bContinueModal = FALSE;
    }
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE lets the dialog manager set the initial focus; an override that sets it itself returns
    // FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open for the user to correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keys for the dialog or its controls go through the dialog keyboard interface.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return IsDialogMessage(pMsg);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // The TRUE in lParam marks wParam as a window handle; with FALSE, as in the next two methods,
    // wParam 0 means the next control and nonzero the previous one.
    if (pWndCtrl && m_hWnd)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, FALSE);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    // The id is in the low word, with DC_HASDEFID in the high word; the result is 0 when there is
    // no default button.
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = nullptr;
    if (AfxDialogCtlColor(this, pDC, pWnd, nCtlColor, &hbr))
        return hbr;
    return reinterpret_cast<HBRUSH>(Default());
}

// On FALSE, *phbr is not set and the caller must supply the brush, as OnCtlColor does through
// Default.
BOOL AfxDialogCtlColor(CWnd* pHost, CDC* pDC, CWnd* pWnd, UINT nCtlColor, HBRUSH* phbr)
{
    // A control that colours itself (reflection) comes first.
    LRESULT lResult = 0;
    // For CTLCOLOR_DLG pWnd can be the host itself, which must not be notified as its own child.
    if (CWnd* pChild = pWnd ? CWnd::FromHandlePermanent(pWnd->m_hWnd) : nullptr; pChild && pChild != pHost) {
        // The notification needs the raw message parameters, so this function may only be called
        // while the colour message is being handled.
        const MSG* pMsg = CWnd::GetCurrentMessage();
        if (pChild->OnChildNotify(pMsg->message, pMsg->wParam, pMsg->lParam, &lResult)) {
            *phbr = reinterpret_cast<HBRUSH>(lResult);
            return TRUE;
        }
    }
    CWinApp* pApp = AfxGetApp();
    // Edit and list box requests are not in this set and keep their default colours.
    bool dialogColoured = nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_MSGBOX
        || nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN;
    if (!pApp || !pApp->m_hbrDlgBk || !dialogColoured)
        return FALSE;
    pDC->SetTextColor(pApp->m_crDlgText);
    pDC->SetBkColor(pApp->m_crDlgBk);
    // Lets the brush show behind static and button text instead of a filled text background.
    if (nCtlColor != CTLCOLOR_DLG)
        pDC->SetBkMode(TRANSPARENT);
    *phbr = pApp->m_hbrDlgBk;
    return TRUE;
}
