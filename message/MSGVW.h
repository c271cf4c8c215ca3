// CMessageView, the form of every message window: the Heading and Reports pages (and the Tracking
// page on a kept sent copy that asked for reports) behind a tab strip above the body. It loads the message
// through the document's accessors, keeps the recipient table in step with the To and Cc fields, checks names
// against the address book, lets the user choose recipients in the address book's dialog, and saves and sends
// the message.
#pragma once

#include "controls/MULTIVW.h"
#include "message/HEADPG.h"
#include "message/MSGDOC.h"
#include "message/REPORTPG.h"
#include "message/RTF.h"
#include "message/TRACKPG.h"

#include <optional>

class CMessageView : public CMultiView {
    DECLARE_DYNCREATE(CMessageView)
public:
    CMessageView();
    ~CMessageView() override;

    CMessageDoc* GetDocument() const;

    // The fields, the pages, the recipient texts and the body, once, when the window first shows.
    void OnInitialUpdate() override;
    // After another part changed the message (a reply filled in, the recipients chosen): the
    // recipient texts, the fields and the body again.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Loading: the message's heading and report values into the members, then the pages'
    // controls. Storing: the controls into the members, then the recipients, the subject and the
    // six report requests into the message (all of them, changed or not).
    void DoDataExchange(CDataExchange* pDX) override;

    CHeadingPage m_pgHeading;
    CReportsPage m_pgReports;
    // Added after the Reports page only on a tracked sent copy (IsTrackedSentCopy).
    CTrackingPage m_pgTracking;
    CEdit m_edtBody; // the body field, control 1014

    // ---- Printing and print preview (message/MSGPRINT.cpp) ----
    // The print loop's steps: the message is rendered as RTF into a temporary file private to the
    // user, read back token by token and laid out in lines on pages with a header ("Telvane")
    // and a footer (the print date, dd/mm/yy, and the page number). Pages are printed from the
    // reader state saved at their start, so preview can go back and forward.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // With print information: twips, and printing goes on while the page exists (its start state
    // is known and the last page, once known, is not passed).
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    // Frees the run's states, stream and fonts and removes the temporary file; safe without a
    // begun run.
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    IStream* m_pstmPrint = nullptr; // the temporary RTF file of the run; null outside a run
    CPtrArray m_artfState; // entry i: an owned SRichTextState at the start of page i + 1
    std::optional<CRichTextReader> m_rtf; // the reader on m_pstmPrint, during a run
    CFont* m_pfntNormal = nullptr; // the message text, 10 points, owned during a run
    CFont* m_pfntBold = nullptr; // its bold form
    int m_adxWidth[256] {}; // widths of the characters U+0000 to U+00FF in m_pfntNormal
    int m_adxWidthBold[256] {}; // and in m_pfntBold
    int m_cyLine = 0; // the height of one line of text, with leading
    CString m_strPrintFile; // the temporary file, removed at the end of the run
    CString m_strPrintDate; // the footer's date, taken when the run begins

protected:
    // The To and Cc texts from the recipient table: display names separated by "; ", Bcc
    // recipients in the Cc text as "(name)". FALSE when the table cannot be read or is empty
    // (the texts are emptied for an empty table, kept when it cannot be read).
    BOOL BuildRecipientLists();
    // The recipient table from the To and Cc texts: unchanged names keep their recipients, names
    // no longer there are removed, new ones added unresolved; "(name)" in the Cc text is a Bcc
    // recipient. Recipients of other types stay. TRUE also when the Heading page is not loaded.
    BOOL SaveRecipientLists();
    HRESULT LoadBody();
    HRESULT SaveBody();
    // Resolves the recipients through the address book (its dialog for names it cannot resolve
    // alone) and replaces the table with the result.
    void CheckNames();
    // Stores the form and the body, then saves as the document's Save does.
    void SaveForm();
    // No message behind the form: it was released by a submission that failed.
    BOOL HasMessage() const;

    // ---- Attachments and options ----
    // Attaches the file lpsz (a full path) by reference: a new attachment with its path and name,
    // saved into the message (the message keeps it once it is saved itself). out *lpulAttachNum:
    // the new attachment's number. A failing call is traced and its status given back.
    HRESULT AttachFile(LPCSTR lpsz, ULONG* lpulAttachNum);
    // Kept for attachments shown in the body; they do nothing and give back TRUE.
    BOOL LoadFileAttachment(ULONG ulAttachNum, ULONG ulRenderingPosition);
    BOOL LoadOleAttachment(ULONG ulAttachNum, ULONG ulRenderingPosition);

    // Printing's own steps (message/MSGPRINT.cpp). Each takes its strip off pInfo->m_rectDraw.
    void PrintPageHeader(CDC* pDC, CPrintInfo* pInfo);
    void PrintPageFooter(CDC* pDC, CPrintInfo* pInfo);
    // Prints one line with its top at prc->top and moves prc->top below it: a line ends at a line
    // break, or at the last blank before the right edge (a longer word is cut at the edge). A
    // line that would pass prc->bottom is not printed unless fForcePrint (the page's first line).
    // Gives back plLineFull, plPageEnd (a page break, or the page is full) or plTextEnd.
    int PrintLine(CDC* pDC, CRect* prc, BOOL fForcePrint);
    // The advance of code point ulChar in the normal or bold font (selected into pDC for it).
    int CharWidth(CDC* pDC, BOOL fBold, ULONG ulChar);
    void DeletePrintStates();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnFontChange();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnCheckNames();
    afx_msg void OnFileSave();
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnMessageAddress();
    afx_msg void OnMessageSend();
    afx_msg void OnEditChange();
    afx_msg void OnSubjectChange();
    afx_msg void OnUpdateNeedSel(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNeedMessage(CCmdUI* pCmdUI);
    // Insert File...: a file chosen in the Open dialog is attached.
    afx_msg void OnInsertFile();
    // Save Attachments...: the Save Attachments dialog on the message.
    afx_msg void OnMessageSaveAttach();
    // Options...: the Message Options dialog filled from the message; OK writes its Delivery
    // values to the message and reloads the form.
    afx_msg void OnMessageOptions();

    // Above zero while the view itself puts values into its controls: the controls' change
    // notifications are then no edits of the user's.
    int m_cLoading = 0;

    friend struct CMessageViewTestAccess;
    DECLARE_MESSAGE_MAP()
};

// Splits a field's text at ';' into names trimmed of blanks, in order, empty ones included. With
// pastrBcc, a name in parentheses goes there without them; otherwise every name goes to pastrToCc.
void ParseNames(CStringArray* pastrToCc, CStringArray* pastrBcc, CString* pstr);
