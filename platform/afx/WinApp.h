// CWinThread and CWinApp: the application object, its message pump with PreTranslateMessage and
// idle processing, the profile functions and the wait cursor; AfxWinMain runs it from main.
#pragma once

#include "afx/AfxRes.h" // AFX_IDS_APP_TITLE: the title read when CWinApp gets no name
#include "afx/CmdTarget.h"
#include "afx/DocManager.h"
#include "afx/Exceptions.h"
#include "afx/String.h"
#include "ole/NonCopyable.h"

class CDocTemplate;
class CDC;
class CDocument;
class CPrintDialog;
class CException;
class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;

    CWnd* m_pMainWnd = nullptr; // the main window; the pump ends when it is destroyed
    MSG m_msgCur {}; // the message being pumped

    // Sets up the application; FALSE ends it at once with exit code -1.
    virtual BOOL InitInstance();
    // The message pump: whenever the queue is empty, OnIdle(0), OnIdle(1), ... while it returns
    // TRUE, then waits for a message without using the processor; each message goes through
    // PreTranslateMessage, then TranslateMessage and DispatchMessage. Returns ExitInstance's
    // result when WM_QUIT arrives.
    virtual int Run();
    // Gets and handles one message; FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    // Offers the message to the window chain from its window up to the main window
    // (CWnd::WalkPreTranslateTree), then to the main window for messages of other top-level
    // windows. TRUE means handled: the message is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // lCount counts the calls since the last message. Return TRUE to be called again before
    // waiting for the next message.
    virtual BOOL OnIdle(LONG lCount);
    // FALSE for messages that should not restart idle processing (mouse moves that do not move,
    // the caret's timer, WM_PAINT).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    // The application's exit code.
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd();

protected:
    POINT m_ptCursorLast { -1, -1 };
    UINT m_nMsgLast = 0;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // There is one application object; it registers itself (AfxGetApp), makes exceptions'
    // ReportError show the application's message box, and installs the windowing layer's message
    // filter and idle hook, so that input dispatched outside the pump (toolkit-run loops) passes
    // PreTranslateMessage too and such loops run the idle passes (with the temporary maps locked).
    // lpszAppName null: the name is string resource AFX_IDS_APP_TITLE, else the program's file name (set by
    // AfxWinMain).
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr; // the name in message-box captions
    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hPrevInstance = nullptr; // always null
    LPSTR m_lpCmdLine = nullptr; // the command line after the program name, words joined by blanks
    int m_nCmdShow = SW_SHOWNORMAL; // how the main window is to be shown first
    LPCSTR m_pszExeName = nullptr; // the program's file name without folder
    LPCSTR m_pszProfileName = nullptr; // the private profile file: "telvane.ini"
    LPCSTR m_pszHelpFilePath = nullptr;

    // Calls the framework's parts: OnIdle(0) updates the user interface (WM_IDLEUPDATECMDUI to the
    // main window and its descendants) and asks to be called again; OnIdle(1) frees the temporary
    // handle maps and returns FALSE.
    BOOL OnIdle(LONG lCount) override;
    // Deletes the registered document templates, then the thread's exit.
    int ExitInstance() override;
    int Run() override;

    // The profile file m_pszProfileName (through the windowing layer's private profile functions).
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

    // The wait cursor: nCode 1 shows it (nesting counts), -1 ends one level (the previous cursor
    // comes back at level 0), 0 shows it again after something changed the cursor.
    virtual void DoWaitCursor(int nCode);

    // The background and text colours of every dialog and message box of the program (CDialog
    // answers WM_CTLCOLOR with them).
    void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0));

    HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;

    // ---- Documents (afx/AppDocuments.cpp) ----
    // Registers a template (the application deletes it at exit). Only registered templates take
    // part in OnFileNew, OnFileOpen, SaveAllModified and CloseAllDocuments.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // SaveModified of every document of the registered templates; FALSE when one is cancelled.
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // ID_FILE_NEW: a new document of the (first) registered template, with no choice of type.
    afx_msg void OnFileNew();
    // ID_FILE_OPEN: the Open dialog (all files, the file must exist), then OpenDocumentFile.
    afx_msg void OnFileOpen();
    // ID_APP_EXIT: closes the main window, which asks the documents to save first.
    afx_msg void OnAppExit();
    CDocManager m_docManager;

    // ---- Help (afx/AppHelp.cpp) ----
    // Shows help: nCmd HELP_CONTEXT with dwData a topic, HELP_CONTENTS, HELP_FINDER or
    // HELP_HELPONHELP. The class library knows no help of its own and says so in a message box;
    // a program with help overrides it.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // ID_HELP (F1, mapped by the program): WM_COMMANDHELP to the focus window and its parents,
    // up to the first that answers TRUE; without one, the help contents.
    afx_msg void OnHelp();
    // ID_HELP_INDEX and ID_DEFAULT_HELP: the help contents. ID_HELP_USING: help on help.
    afx_msg void OnHelpIndex();
    afx_msg void OnHelpUsing();
    // ID_CONTEXT_HELP (Shift+F1): the main frame's help mode (CFrameWnd::OnContextHelp).
    afx_msg void OnContextHelp();

    // ---- Printing (afx/AppPrinting.cpp) ----
    // ID_FILE_PRINT_SETUP (mapped by the program): the Print Setup dialog; the printer chosen is
    // kept for the run and used by every later Print, Print Preview and direct print.
    afx_msg void OnFilePrintSetup();
    // Runs pPD with the kept printer preselected and keeps what the user chose on OK.
    virtual int DoPrintDialog(CPrintDialog* pPD);
    // The kept printer (the default printer the first time, which is then kept) into pPrintDlg's
    // hDevMode and hDevNames, which stay the application's. FALSE when there is no printer at all.
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg);
    // Keeps hDevNames and hDevMode (GlobalAlloc blocks, now the application's); bFreeOld frees the
    // blocks kept before.
    void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld = TRUE);
    // A printer DC for the kept printer into dc; FALSE when there is none.
    BOOL CreatePrinterDC(CDC& dc);
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    UINT m_nNumPreviewPages = 0; // pages the preview starts with: 0 or 1 one, 2 two

    // Reports an exception that reached the pump: its ReportError, or a general message.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);

    // Brushes and colours set by SetDialogBkColor; null brush while none was set.
    HBRUSH m_hbrDlgBk = nullptr;
    COLORREF m_crDlgText = RGB(0, 0, 0);
    COLORREF m_crDlgBk = RGB(192, 192, 192);

protected:
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;

private:
    CString m_strAppName;
    CString m_strExeName;
    CString m_strCmdLine;
    AfxReportErrorHook m_pfnPreviousReportHook = nullptr;

    friend int AfxWinMain(int argc, char** argv);
    DECLARE_MESSAGE_MAP()
};

// The application object (null before it is constructed and after it is destroyed).
CWinApp* AfxGetApp();
// The application's main window: the active thread's m_pMainWnd.
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
LPCSTR AfxGetAppName();

// What main calls: creates the toolkit application through the windowing layer, fills
// m_hInstance, m_lpCmdLine (argv[1..] joined by blanks), m_nCmdShow (SW_SHOWNORMAL) and the
// resource handle when unset, then runs InitInstance and Run. When InitInstance fails the main window it left
// is destroyed and the result is -1 (ExitInstance does not run); otherwise it is Run's result.
int AfxWinMain(int argc, char** argv);

// Procedures run at every first idle pass (OnIdle(0)), for layers that must work while the program
// is idle without knowing its classes (the messaging subsystem's pump). Adding one twice runs it once.
using AFX_IDLEPROC = void (*)();
void AfxAddIdleProc(AFX_IDLEPROC pfn);
void AfxRemoveIdleProc(AFX_IDLEPROC pfn);

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor : private tlv::NonCopyable {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};
