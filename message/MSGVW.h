// CMessageView, the form of every message window: the Heading and Reports pages behind a tab strip
// above the body. It loads the message through the document's accessors, keeps the recipient table
// in step with the To and Cc fields, checks names against the address book, lets the user choose
// recipients in the address book's dialog, and saves and sends the message.
#pragma once

#include "controls/MULTIVW.h"
#include "message/HEADPG.h"
#include "message/MSGDOC.h"
#include "message/REPORTPG.h"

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
    CEdit m_edtBody; // the body field, control 1014
    // FIXME: the printing members (the RTF stream, reader and state, the fonts and the character
    // widths) arrive with message printing.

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

    // Above zero while the view itself puts values into its controls: the controls' change
    // notifications are then no edits of the user's.
    int m_cLoading = 0;

    friend struct CMessageViewTestAccess;
    DECLARE_MESSAGE_MAP()
};

// Splits a field's text at ';' into names trimmed of blanks, in order, empty ones included. With
// pastrBcc, a name in parentheses goes there without them; otherwise every name goes to pastrToCc.
void ParseNames(CStringArray* pastrToCc, CStringArray* pastrBcc, CString* pstr);
