// CHeronApp, the program's application object (theApp): start-up and shut-down, and for the whole
// run the MAPI session, address book, default store, inbox, the user's and the sent-mail folder's
// entry identifiers, the shared fonts and image strips, which every other module reaches here.
#pragma once

#include "afx/Afx.h"
#include "app/ABOUTBOX.h"
#include "app/TRANSBMP.h"
#include "mapi/Mapi.h"

#include <string>

class CMDITemplate;

class CHeronApp : public CWinApp {
public:
    CHeronApp();
    ~CHeronApp() override;

    // ---- Accessors: none adds a reference or checks for null ----
    IMAPISession* GetMAPISession() const { return m_pSession; }
    IAddrBook* GetMAPIAddrBook() const { return m_pAdrBook; }
    CFont* GetFont() { return &m_fnt; }
    CFont* GetBoldFont() { return &m_fntBold; }
    CFont* GetDialogFont() { return &m_fntDlg; }
    CFont* GetDialogBoldFont() { return &m_fntDlgBold; }
    CFont* GetHeadingFont() { return &m_fntHeading; }
    CBitmap* GetBitmapABooks() { return &m_tbmABooks; }
    CBitmap* GetBitmapMailUsers() { return &m_tbmMailUsers; }
    CBitmap* GetBitmapFolders() { return &m_tbmFolders; }
    CBitmap* GetBitmapMessages() { return &m_tbmMessages; }
    CBitmap* GetBitmapOutline() { return &m_tbmOutline; }
    CBitmap* GetBitmapCorners() { return &m_tbmCorners; }

    // Opens a store of the session for ulFlags; with MDB_WRITE also makes sure its IPM subtree
    // and deleted-mail folder exist (creation failures are only traced). out *ppMDB: the store,
    // which stays set when a later step fails.
    HRESULT OpenMsgStore(ULONG cbEntryID, LPENTRYID pEntryID, ULONG ulFlags, LPMDB* ppMDB);
    // A stop-icon message box: string nIDPrompt, a blank line and "Error: " with the name of hr's
    // status code (its eight hexadecimal digits when it has no name).
    void ReportMAPIFailure(UINT nIDPrompt, HRESULT hr);

    // The profile name of a command line: its words without "-n", which sets fNewSession.
    static std::string ProfileFromCommandLine(LPCSTR pszCmdLine, bool& fNewSession);

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The user guide in the help window (app/heronhlp.cpp): HELP_CONTENTS and HELP_FINDER its
    // contents, HELP_HELPONHELP its page about help, HELP_CONTEXT the topic of the context (a
    // command without one shows its prompt in a message box; other contexts the contents).
    // A guide that cannot be found gives a message box naming the folder it should be in.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
    // The guide's folder: that of m_pszHelpFilePath when it is set (the guide's contents page),
    // else share/telvane/guide beside the program's folder.
    std::string GetGuideFolder() const;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;

    CFont m_fnt;
    CFont m_fntBold;
    CFont m_fntDlg;
    CFont m_fntDlgBold;
    CFont m_fntHeading;
    CTransparentBitmap m_tbmABooks;
    CTransparentBitmap m_tbmMailUsers;
    CTransparentBitmap m_tbmFolders;
    CTransparentBitmap m_tbmMessages;
    CTransparentBitmap m_tbmOutline;
    CTransparentBitmap m_tbmCorners;
    IAddrBook* m_pAdrBook = nullptr;
    IMAPISession* m_pSession = nullptr;
    IMAPIFolder* m_pfldrInBox = nullptr; // the receive folder of "IPM", open for writing
    ULONG m_cbEntryIDSelf = 0;
    LPENTRYID m_pEntryIDSelf = nullptr; // may stay null when the identity is unknown
    ULONG m_cbEntryIDSentMail = 0;
    LPENTRYID m_pEntryIDSentMail = nullptr;
    IMsgStore* m_pDefaultStore = nullptr;
    BOOL m_fMAPIInitialized = FALSE;
    DWORD m_dwSplashTime = 0; // when the splash's five seconds began (the strips were prepared)
    CSplashWnd m_splash; // shown from start-up until the first input or idle pass after 5 seconds
    CMDITemplate* m_ptplABook = nullptr; // owned
    CMDITemplate* m_ptplStore = nullptr; // owned
    CMDITemplate* m_ptplSearch = nullptr; // owned: search-results windows (Edit > Find...)
    CMDITemplate* m_ptplMessage = nullptr; // registered with the framework, which deletes it
    HCURSOR m_hcurSizeColumn = nullptr;

protected:
    // ---- The standard MAPI resources ----
    // The default store, its standard folders, the inbox, the sent-mail identifier, the address
    // book and the identity. FALSE (after its message box) means start-up must end.
    BOOL OpenStdMAPIResources();
    // out: the default store's entry identifier, a MAPI buffer the caller frees.
    HRESULT QueryDefaultMsgStore(ULONG* pcbEntryID, LPENTRYID* ppEntryID);
    // Makes sure folder idName exists under the IPM subtree and that ulPropTag of the store holds
    // its entry identifier. Failures are only traced.
    void VerifyFolderExistence(LPMDB pmdb, ULONG ulPropTag, UINT idName);
    HRESULT OpenInbox();
    HRESULT GetSentMailEntryID();

    // ---- Fonts and image strips ----
    void LoadFontSettings(LPCSTR szSection, LPCSTR szItem, LOGFONT* plf);
    void SaveFontSettings(LPCSTR szSection, LPCSTR szItem, LOGFONT* plf);
    // m_fnt, m_fntBold and m_fntHeading from lf (changed on the way, as each font needs).
    void CreateBodyFonts(LOGFONT& lf);
    // All five fonts from the "Font" setting.
    void CreateFonts();
    void DeleteFonts();
    // Replaces the body fonts with lf's, saves the setting and tells every window of the main
    // frame (WM_FONTCHANGE). What OnOptionsFont does once the user has chosen.
    void ApplyFontChoice(LOGFONT& lf);
    void PrepareBitmaps();
    // Destroys the splash window and repaints the main frame where it was.
    void RemoveSplash();

    // Help > About Telvane...: the About box, run modally without a parent.
    afx_msg void OnAppAbout();
    // View > Message Store: a further store browser window.
    afx_msg void OnViewMessageStore();
    // View > Address Book: a further address-book browser window.
    afx_msg void OnViewAddressBook();
    afx_msg void OnOptionsFont();
    // Options > Accounts...: the mail account and directories of the session's profile.
    afx_msg void OnOptionsAccounts();
    // The debug menu: the Trace Options dialog, and the heap-checking switch with its check mark.
    afx_msg void OnDebugTraceOptions();
    afx_msg void OnDebugHeapChecking();
    afx_msg void OnUpdateDebugHeapChecking(CCmdUI* pCmdUI);

    friend struct HeronTestAccess;
    DECLARE_MESSAGE_MAP()
};

extern CHeronApp theApp;
