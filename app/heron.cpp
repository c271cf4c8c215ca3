// CHeronApp: the application object's start-up, idle and shut-down sequences and the report of a
// MAPI failure to the user.
#include "app/heron.h"

#include "abook/ABOOKDOC.h"
#include "abook/ABOOKFRM.h"
#include "abook/ABOOKVW.h"
#include "app/MAINFRM.h"
#include "app/MDITEMPL.h"
#include "controls/TAB.h"
#include "controls/TABLEVW.h"
#include "diagnostics/DEBUG.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/OBJMGR.h"
#include "mapiui/MapiUI.h"
#include "message/MSGDOC.h"
#include "message/MSGVW.h"
#include "resource.h"
#include "store/FOLDERVW.h"
#include "store/SEARCHDOC.h"
#include "store/SEARCHFRM.h"
#include "store/STOREDOC.h"
#include "store/STOREFRM.h"
#include "store/STOREVW.h"

#include <cstring>
#include <string>
#include <string_view>

CHeronApp theApp;

BEGIN_MESSAGE_MAP(CHeronApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_VIEW_MESSAGESTORE, OnViewMessageStore)
ON_COMMAND(ID_VIEW_ADDRESSBOOK, OnViewAddressBook)
ON_COMMAND(ID_OPTIONS_FONT, OnOptionsFont)
ON_COMMAND(ID_OPTIONS_ACCOUNTS, OnOptionsAccounts)
ON_COMMAND(ID_DEBUG_TRACEOPTIONS, OnDebugTraceOptions)
ON_COMMAND(ID_DEBUG_HEAPCHECKING, OnDebugHeapChecking)
ON_UPDATE_COMMAND_UI(ID_DEBUG_HEAPCHECKING, OnUpdateDebugHeapChecking)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_HELP_INDEX, CWinApp::OnHelpIndex)
ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
ON_COMMAND(ID_DEFAULT_HELP, CWinApp::OnHelpIndex)
ON_COMMAND(ID_CONTEXT_HELP, CWinApp::OnContextHelp)
END_MESSAGE_MAP()

CHeronApp::CHeronApp()
    : CWinApp(nullptr)
{
}

CHeronApp::~CHeronApp() = default;

std::string CHeronApp::ProfileFromCommandLine(LPCSTR pszCmdLine, bool& fNewSession)
{
    fNewSession = false;
    std::string strProfile;
    std::string_view rest(pszCmdLine ? pszCmdLine : "");
    while (!rest.empty()) {
        std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        std::size_t end = rest.find_first_of(" \t", start);
        std::string_view word = rest.substr(start, end == std::string_view::npos ? rest.npos : end - start);
        if (word == "-n") {
            fNewSession = true;
        } else {
            // The words of the name keep the spacing between them.
            if (!strProfile.empty())
                strProfile += rest.substr(0, start);
            strProfile += word;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    return strProfile;
}

BOOL CHeronApp::InitInstance()
{
    DbgInitialize();

    // The subsystem's dialogs (logon first of all) load their templates from the program's
    // resources, which main has registered.
    if (FAILED(MapiUIRegisterDialogs()))
        DebugTraceFn("MapiUIRegisterDialogs failed: notifications wait for the next message\n");

    SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
    Ctl3dRegister(AfxGetInstanceHandle());
    Ctl3dAutoSubclass(AfxGetInstanceHandle());
    VERIFY(CTab::RegisterControlClass());
    CTableView::RegisterControlClass();
    CStoreFrame::Initialize();
    CABookFrame::Initialize();

    // "-n" is a word of the command line of its own: it asks for a new session and is no part of
    // the profile name, so "bob -n" logs on to bob.
    bool fNewSession = false;
    std::string strProfile = ProfileFromCommandLine(m_lpCmdLine ? m_lpCmdLine : "", fNewSession);
    LPCSTR pszProfile = strProfile.c_str();
    ULONG ulFlags = MAPI_LOGON_UI | MAPI_EXTENDED;
    if (fNewSession)
        ulFlags |= MAPI_NEW_SESSION;

    HRESULT hr = MAPIInitialize(nullptr);
    if (SUCCEEDED(hr)) {
        m_fMAPIInitialized = TRUE;
        hr = MAPILogon(0, pszProfile, nullptr, ulFlags, 0, &m_pSession);
    }
    if (FAILED(hr)) {
        if (MAPI_SCODE(hr) != MAPI_E_USER_CANCEL)
            ReportMAPIFailure(IDS_LOGONFAILED, hr);
        // Shut-down does not run after a failed start, so the initialisation is undone here.
        if (m_fMAPIInitialized) {
            MAPIUninitialize();
            m_fMAPIInitialized = FALSE;
        }
        return FALSE;
    }
    ASSERT(m_pSession != nullptr);

    CreateFonts();
    m_hcurSizeColumn = LoadCursor(IDC_SIZECOLUMN);

    m_tbmABooks.SetResourceID(IDB_ABOOKS);
    m_tbmMailUsers.SetResourceID(IDB_MAILUSERS);
    m_tbmFolders.SetResourceID(IDB_FOLDERS);
    m_tbmMessages.SetResourceID(IDB_MESSAGES);
    m_tbmOutline.SetResourceID(IDB_OUTLINE);
    m_tbmCorners.SetResourceID(IDB_CORNERS);

    // Only the message template is registered, so File > New makes a message with no choice of
    // type.
    m_ptplMessage = new CMDITemplate(IDR_MESSAGETYPE, IDR_MAINFRAME, RUNTIME_CLASS(CMessageDoc),
        RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CMessageView));
    AddDocTemplate(m_ptplMessage);
    m_ptplStore = new CMDITemplate(IDR_STORETYPE, IDR_MAINFRAME, RUNTIME_CLASS(CStoreDoc),
        RUNTIME_CLASS(CStoreFrame), RUNTIME_CLASS(CStoreView));
    m_ptplSearch = new CMDITemplate(IDR_SEARCHTYPE, IDR_MAINFRAME, RUNTIME_CLASS(CSearchDoc),
        RUNTIME_CLASS(CSearchFrame), RUNTIME_CLASS(CFolderView));
    m_ptplABook = new CMDITemplate(IDR_ABOOKTYPE, IDR_MAINFRAME, RUNTIME_CLASS(CABookDoc),
        RUNTIME_CLASS(CABookFrame), RUNTIME_CLASS(CABookView));

    auto* pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        return FALSE;
    m_pMainWnd = pMainFrame;

    int nCmdShow = m_nCmdShow;
    m_nCmdShow = SW_HIDE;
    pMainFrame->InitialShowWindow(nCmdShow);
    pMainFrame->UpdateWindow();

    // Shown without taking the activation, so that a key pressed meanwhile still goes to the frame.
    if (!pMainFrame->IsIconic() && m_splash.Create(pMainFrame)) {
        m_splash.ShowWindow(SW_SHOWNOACTIVATE);
        m_splash.UpdateWindow();
    }

    PrepareBitmaps();
    m_dwSplashTime = ::GetTickCount();

    if (!OpenStdMAPIResources()) {
        // The loop ends at once without a main window, and shut-down runs as usual.
        pMainFrame->DestroyWindow();
        return TRUE;
    }

    OnViewMessageStore();
    pMainFrame->m_newmail.Start(m_pfldrInBox, pMainFrame);

    m_nCmdShow = nCmdShow;
    pMainFrame->UpdateWindow();
    return TRUE;
}

BOOL CHeronApp::OnIdle(LONG lCount)
{
    BOOL bResult = CWinApp::OnIdle(lCount);
    if (!m_splash.GetSafeHwnd())
        return bResult;
    // Unsigned difference: right across the tick count's wrap.
    if (::GetTickCount() - m_dwSplashTime > 5000) {
        RemoveSplash();
        return bResult;
    }
    return TRUE; // called again without waiting for a message until the time is over
}

BOOL CHeronApp::PreTranslateMessage(MSG* pMsg)
{
    BOOL bResult = CWinApp::PreTranslateMessage(pMsg);
    if (m_splash.GetSafeHwnd()) {
        switch (pMsg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            RemoveSplash(); // the input itself still goes where it was going
            break;
        default:
            break;
        }
    }
    return bResult;
}

void CHeronApp::RemoveSplash()
{
    m_splash.DestroyWindow();
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->UpdateWindow();
}

int CHeronApp::ExitInstance()
{
    WinHelp(0, HELP_QUIT);
    if (m_pAdrBook) {
        m_pAdrBook->Release();
        m_pAdrBook = nullptr;
    }
    if (m_pfldrInBox) {
        m_pfldrInBox->Release();
        m_pfldrInBox = nullptr;
    }
    if (m_pDefaultStore) {
        m_pDefaultStore->Release();
        m_pDefaultStore = nullptr;
    }
    if (m_pEntryIDSelf) {
        MAPIFreeBuffer(m_pEntryIDSelf);
        m_pEntryIDSelf = nullptr;
        m_cbEntryIDSelf = 0;
    }
    if (m_pEntryIDSentMail) {
        MAPIFreeBuffer(m_pEntryIDSentMail);
        m_pEntryIDSentMail = nullptr;
        m_cbEntryIDSentMail = 0;
    }
    if (m_pSession) {
        m_pSession->Logoff(0, LOGOFF_ORDERLY, 0);
        m_pSession->Release();
        m_pSession = nullptr;
    }
    if (m_fMAPIInitialized) {
        MAPIUninitialize();
        m_fMAPIInitialized = FALSE;
    }
    MapiUIUnregisterDialogs();

    CStoreFrame::Terminate();
    CABookFrame::Terminate();

    delete m_ptplABook;
    m_ptplABook = nullptr;
    delete m_ptplStore;
    m_ptplStore = nullptr;
    delete m_ptplSearch;
    m_ptplSearch = nullptr;

    DeleteFonts();
    if (m_hcurSizeColumn) {
        ::DestroyCursor(m_hcurSizeColumn);
        m_hcurSizeColumn = nullptr;
    }
    Ctl3dUnregister(AfxGetInstanceHandle());

    int nResult = CWinApp::ExitInstance();
    m_ptplMessage = nullptr; // deleted by the framework's exit
    CheckForZombies();
    return nResult;
}

void CHeronApp::OnViewMessageStore()
{
    BeginWaitCursor();
    if (m_ptplStore)
        m_ptplStore->OpenDocumentFile(nullptr);
    EndWaitCursor();
}

void CHeronApp::OnViewAddressBook()
{
    BeginWaitCursor();
    if (m_ptplABook)
        m_ptplABook->OpenDocumentFile(nullptr);
    EndWaitCursor();
}

void CHeronApp::ReportMAPIFailure(UINT nIDPrompt, HRESULT hr)
{
    CString strPrompt;
    strPrompt.LoadString(nIDPrompt); // stays empty when the string is missing
    CString strMessage;
    AfxFormatString2(strMessage, IDS_MAPIFAILURE, strPrompt, SzDecodeScodeFn(MAPI_SCODE(hr)));
    AfxMessageBox(strMessage, MB_ICONSTOP, 0);
}
