// CMessageDoc, the document of a message window: the one MAPI message it shows, the typed
// accessors through which the form, its pages and its dialogs read and write that message, its
// life cycle (new, opened, titled, saved) and the filling of replies and forwards.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

#include <vector>

class CMessageDoc : public COleDocument {
    DECLARE_DYNCREATE(CMessageDoc)
public:
    CMessageDoc() = default;
    // Releases the message, if any.
    ~CMessageDoc() override;

    // The message shown; null until OnNewDocument or OnOpenDocument sets it, and again after a
    // submission released it. One reference, owned.
    IMessage* m_pMsg = nullptr;

    // ---- Property access ----
    // Each reader asks GetProps for the one tag (whose type half matches the accessor). A property
    // that is absent or of another type gives the default (0, or an empty text) and GetProps'
    // status, a warning for an absent one. A failing GetProps is traced and returned, the output
    // left as it was. Values written go straight to the message; they last once it is saved.
    // Not re-entrant: all calls come from the window's thread.
    HRESULT GetBoolProp(ULONG ulPropTag, int* pb); // PT_BOOLEAN
    HRESULT GetIntProp(ULONG ulPropTag, int* pn); // PT_LONG
    HRESULT GetLongProp(ULONG ulPropTag, LONG* pl); // PT_LONG
    HRESULT GetStringProp(ULONG ulPropTag, CString* pstr); // PT_STRING8
    // PT_SYSTIME as "%2d/%02d/%02d %02d:%02d:%02d" (day, month, year, hour, minute, second) of the
    // stored time, not converted to local time.
    HRESULT GetDateProp(ULONG ulPropTag, CString* pstr);
    // Writers set one value with SetProps; a failure is traced and returned.
    HRESULT SetBoolProp(ULONG ulPropTag, int b);
    HRESULT SetIntProp(ULONG ulPropTag, int n);
    HRESULT SetLongProp(ULONG ulPropTag, LONG l);
    // An empty text is written as an empty value, not deleted. E_OUTOFMEMORY without a MAPI call
    // when the value cannot be allocated.
    HRESULT SetStringProp(ULONG ulPropTag, LPCSTR psz);
    // Whether a copy is to be kept in the sent-mail folder: PR_SENTMAIL_ENTRYID is present and
    // not empty. FALSE when it cannot be read.
    BOOL GetSaveCopyFlag();
    // TRUE writes the application's sent-mail folder identifier as PR_SENTMAIL_ENTRYID, FALSE an
    // empty one (the property stays, emptied).
    HRESULT SetSaveCopyFlag(int fSaveCopy);

    // ---- Life cycle ----
    // Title and path name both hold the window's name: the subject, or "New Message".
    void SetTitle(LPCSTR lpszTitle) override;
    // The path name only (never a file name; nothing joins a recent-file list). Must not be empty.
    void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    // A new message in the application's inbox folder; FALSE (traced) when it cannot be made.
    BOOL OnNewDocument() override;
    // Takes over the IMessage* that lpszPathName carries (the caller's reference) and marks the
    // message read.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    // Saves the message's changes, keeping it open for reading and writing; on failure the user
    // is told and the document stays modified.
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
    // Asks "Save Changes to <name>?" for a modified message; Yes stores the form and saves as the
    // Save command does. A document whose message has been released (after a submission) has
    // nothing left to save and closes without asking.
    BOOL SaveModified() override;
    // Messages are never serialized (asserts).
    void Serialize(CArchive& ar) override;
    // The window's name from the subject.
    void UpdateSubject();
    // Save (Ctrl+S): saves the message; the form calls it after storing its fields.
    afx_msg void OnFileSave();

    // ---- Recipients, reply and forward ----
    // out *ppal: the whole recipient table (the caller frees it with FreeRowSet), or null when it
    // is empty (then the status of the row count).
    HRESULT GetAddrList(LPADRLIST* ppal);
    // Each fills pDoc's message from this one: the sender as a To recipient; all recipients, the
    // user's own entry without its identifier; the subject with prefix string idPrefix counted
    // ("RE: x", "RE(2): x" ...); the body after a separator line. A property that is absent gives
    // MAPI_E_INVALID_TYPE and leaves that part of pDoc's message empty.
    HRESULT AddSenderToRecips(CMessageDoc* pDoc);
    HRESULT AddRecipients(CMessageDoc* pDoc);
    HRESULT SetReplySubject(CMessageDoc* pDoc, UINT idPrefix);
    HRESULT AddCopyOfBody(CMessageDoc* pDoc);
    // Once this reply or forward is sent: the original records what was done with it and when
    // (PR_LAST_VERB_EXECUTED, PR_LAST_VERB_EXECUTION_TIME). S_OK without a call for a message
    // that answers none.
    HRESULT RecordVerbOnOriginal();

    // ---- Rendering as RTF (message/MSGRTF.cpp) ----
    // The message as a small RTF document into pstm from its start: the From, To, Cc and Subject
    // lines (Bcc recipients are left out), an empty line, the body and the closing brace. Every
    // piece is one Write; the stream's size is not changed. Stops at the first failing step and
    // gives back its status (what was written stays).
    HRESULT TextizeMessage(IStream* pstm);
    // "\b <label>\plain \tab <value>" for label string nID and PT_STRING8 property ulPropTag
    // (0: no value). A property that cannot be read leaves the value empty; only a write fails.
    HRESULT WriteHeading(UINT nID, ULONG ulPropTag, IStream* pstm);
    // The display names of the recipients of type ulType in table order, separated by "; ".
    HRESULT WriteRecipients(ULONG ulType, IStream* pstm);
    // PR_BODY as RTF text (nothing when there is none).
    HRESULT WriteBody(IStream* pstm);

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    // A new message window filled by fill; "A new message could not be created." when the window
    // cannot be made.
    // lVerb (EXCHIVERB_*): what the new message does with this one, recorded once it is sent.
    void NewReply(void (CMessageDoc::*fill)(CMessageDoc* pDoc), LONG lVerb);
    void FillReply(CMessageDoc* pDoc);
    void FillReplyAll(CMessageDoc* pDoc);
    void FillForward(CMessageDoc* pDoc);

    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    afx_msg void OnHelpObjProps();
    afx_msg void OnMessageReply();
    afx_msg void OnMessageReplyAll();
    afx_msg void OnMessageForward();
    // The commands that reach the message are off once it has been released.
    afx_msg void OnUpdateNeedMessage(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // The message this one replies to or forwards (its entry identifier) and how; empty and 0
    // for a message that answers none.
    std::vector<BYTE> m_eidOriginal;
    LONG m_lVerbOnOriginal = 0;
};
