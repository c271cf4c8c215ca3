// CWinApp: the one application object and its accessors, the profile functions on the
// application's profile file, the wait cursor and the dialog colours.
#include "afx/WinApp.h"

#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"
#include "afx/MessageBox.h"
#include "afx/ResourceHandle.h"
#include "afx/Wnd.h"

#include <vector>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

// The framework's own application command; the program maps File New and the others it uses.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

CWinApp* g_pApp = nullptr;

constexpr const char* kProfileName = "telvane.ini";

// CException::ReportError shows its text in the application's message box.
int ReportErrorBox(LPCSTR lpszText, UINT nIDPrompt, UINT nType, UINT nHelpContext)
{
    return lpszText ? AfxMessageBox(lpszText, nType, nHelpContext)
                    : AfxMessageBox(nIDPrompt, nType, nHelpContext);
}

// Input dispatched by a toolkit-run loop (a pop-up menu, a toolkit dialog) still passes the
// application's pre-translation.
BOOL FilterMessage(MSG* pMsg)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->PreTranslateMessage(pMsg) : FALSE;
}

// A toolkit-run loop waits inside some handler, which may hold temporary objects: the idle pass
// runs with the temporary maps locked.
BOOL IdleWhileModal(LONG lCount)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    AfxLockTempMaps();
    BOOL bMore = pApp->OnIdle(lCount);
    AfxUnlockTempMaps();
    return bMore;
}

} // namespace

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    if (g_pApp && g_pApp->m_hInstance)
        return g_pApp->m_hInstance;
    return tlv::win::AppInstance();
}

LPCSTR AfxGetAppName()
{
    return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : "";
}

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    ASSERT(g_pApp == nullptr); // one application object at a time
    g_pApp = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    m_pszProfileName = kProfileName;
    m_pfnPreviousReportHook = AfxSetReportErrorHook(&ReportErrorBox);
    tlv::win::SetMessageFilter(&FilterMessage);
    tlv::win::SetIdleHook(&IdleWhileModal);
}

CWinApp::~CWinApp()
{
    SelectPrinter(nullptr, nullptr, TRUE);
    if (m_hbrDlgBk)
        ::DeleteObject(m_hbrDlgBk);
    if (g_pApp == this) {
        g_pApp = nullptr;
        AfxSetReportErrorHook(m_pfnPreviousReportHook);
        tlv::win::SetIdleHook(nullptr);
        tlv::win::SetMessageFilter(nullptr);
    }
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    CString value;
    value.Format("%d", nValue);
    return ::WritePrivateProfileString(lpszSection, lpszEntry, value, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    // Grow the buffer until the value fits: a cut value fills all but the terminator.
    std::vector<char> buffer(256);
    for (;;) {
        DWORD nCopied = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "",
            buffer.data(), static_cast<DWORD>(buffer.size()), m_pszProfileName);
        if (nCopied + 1 < buffer.size())
            return CString(buffer.data(), static_cast<int>(nCopied));
        buffer.resize(buffer.size() * 2);
    }
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

void CWinApp::DoWaitCursor(int nCode)
{
    ASSERT(nCode >= -1 && nCode <= 1);
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    if (m_nWaitCursorCount > 0) {
        HCURSOR hPrevious = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        if (nCode > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = hPrevious;
    } else if (nCode != 0) {
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursor(nullptr, IDC_ARROW));
        m_hcurWaitCursorRestore = nullptr;
    }
}

void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText)
{
    if (m_hbrDlgBk)
        ::DeleteObject(m_hbrDlgBk);
    m_hbrDlgBk = ::CreateSolidBrush(clrCtlBk);
    m_crDlgBk = clrCtlBk;
    m_crDlgText = clrCtlText;
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const
{
    return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return LoadCursor(MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const
{
    return ::LoadCursor(nullptr, lpszCursorName);
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG*)
{
    if (e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return 0; // the user has been told already
    e->ReportError();
    return 0;
}

int CWinApp::ExitInstance()
{
    // The templates hold menus and accelerators of the windowing layer: they go while the layer
    // is still there, not among the static destructors (where its tables may be gone first).
    m_docManager.DeleteTemplates();
    return CWinThread::ExitInstance();
}

int CWinApp::Run()
{
    // An application that started without a main window has nothing to wait for.
    if (m_pMainWnd == nullptr)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

CWaitCursor::CWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(0);
}
