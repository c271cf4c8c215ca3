// CMessageDoc's life cycle: a new message in the inbox or an opened one marked read, the title
// that follows the subject, saving, the question before closing, and the document's commands.
#include "message/MSGDOC.h"

#include "app/MDITEMPL.h"
#include "app/heron.h"
#include "diagnostics/PROPDLG.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"

// Moves one MAPI message through a document's life: it is created or taken over, named after its
// subject, saved, and answered by a second document. The new and open paths both end in
// UpdateSubject, so title and path name follow the message rather than a file. Save requests
// converge on OnSaveDocument, which clears the modified flag only on success; the prompt on
// closing relies on that flag. Reply commands pass a fill function to NewReply, which leaves the
// original's identifier and verb in the new document for RecordVerbOnOriginal to use later.
// Everything hinges on m_pMsg, so commands are disabled or return early while it is null.
BEGIN_MESSAGE_MAP(CMessageDoc, COleDocument)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
ON_COMMAND(ID_DEBUG_OBJECTPROPERTIES, OnHelpObjProps)
ON_UPDATE_COMMAND_UI(ID_DEBUG_OBJECTPROPERTIES, OnUpdateNeedMessage)
ON_COMMAND(ID_MESSAGE_REPLY, OnMessageReply)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_REPLY, OnUpdateNeedMessage)
ON_COMMAND(ID_MESSAGE_REPLYALL, OnMessageReplyAll)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_REPLYALL, OnUpdateNeedMessage)
ON_COMMAND(ID_MESSAGE_FORWARD, OnMessageForward)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_FORWARD, OnUpdateNeedMessage)
END_MESSAGE_MAP()

void CMessageDoc::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    m_strPathName = m_strTitle;
    // Makes the frames rebuild their captions; without it a changed subject would not show in the
    // title bar.
    UpdateFrameCounts();
}

// The base class is not called, since it would treat the text as a file name and resolve it to a
// full path.
void CMessageDoc::SetPathName(LPCSTR lpszPathName, BOOL /*bAddToMRU*/)
{
    ASSERT(lpszPathName && *lpszPathName);
    m_strPathName = lpszPathName ? lpszPathName : "";
}

void CMessageDoc::UpdateSubject()
{
    CString strSubject;
    if (m_pMsg)
        GetStringProp(PR_SUBJECT, &strSubject);
    // One test covers three cases: no message, a subject that could not be read, and an empty
    // subject.
    if (strSubject.IsEmpty())
        strSubject.LoadString(IDS_NEWMESSAGE);
    SetPathName(strSubject);
    SetTitle(strSubject);
}

BOOL CMessageDoc::OnNewDocument()
{
    if (!COleDocument::OnNewDocument())
        return FALSE;
    ASSERT(m_pMsg == nullptr);
    // Without an inbox folder the status becomes a failure, so both cases leave through the same
    // branch below.
    HRESULT hr = theApp.m_pfldrInBox ? theApp.m_pfldrInBox->CreateMessage(nullptr, 0, &m_pMsg)
                                     : MAPI_E_NOT_INITIALIZED;
    if (FAILED(hr)) {
        TraceMapiResult("CreateMessage", hr);
        m_pMsg = nullptr;
        return FALSE;
    }
    // DeleteContents is not overridden here, so it leaves the message just stored in m_pMsg alone.
    DeleteContents();
    SetModifiedFlag(FALSE);
    UpdateSubject();
    return TRUE;
}

BOOL CMessageDoc::OnOpenDocument(LPCSTR lpszPathName)
{
    if (IsModified())
        DbgTrace(tagMsgDoc, "Warning: OnOpenDocument replaces an unsaved document\n");
    ASSERT(m_pMsg == nullptr);
    ASSERT(lpszPathName != nullptr);
    // The caller passes the opened message in place of a path name; its reference is ours now.
    m_pMsg = reinterpret_cast<IMessage*>(const_cast<char*>(lpszPathName));
    // A failure here is only traced: a message that cannot be marked read still opens.
    HRESULT hr = m_pMsg->SetReadFlag(0);
    if (FAILED(hr))
        TraceMapiResult("SetReadFlag", hr);
    DeleteContents();
    SetModifiedFlag(FALSE);
    UpdateSubject();
    return TRUE;
}

BOOL CMessageDoc::OnSaveDocument(LPCSTR /*lpszPathName*/)
{
    if (!m_pMsg)
        return FALSE;
    HRESULT hr;
    {
        // The inner block ends the wait cursor before a message box can appear.
        CWaitCursor wait;
        // KEEP_OPEN_READWRITE keeps the message usable after the save, so further edits and saves
        // can go through the same pointer.
        hr = m_pMsg->SaveChanges(KEEP_OPEN_READWRITE);
    }
    if (FAILED(hr)) {
        TraceMapiResult("SaveChanges", hr);
        AfxMessageBox(IDS_SAVEFAILED, MB_ICONSTOP);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CMessageDoc::DoSave(LPCSTR lpszPathName, BOOL /*bReplace*/)
{
    // Goes straight to the save; the base version would ask for a file name when given none.
    return OnSaveDocument(lpszPathName);
}

BOOL CMessageDoc::SaveModified()
{
    if (!IsModified() || !m_pMsg)
        return TRUE;
    CString strName = m_strPathName;
    if (strName.IsEmpty())
        VERIFY(strName.LoadString(IDS_UNTITLED));
    CString strPrompt;
    AfxFormatString1(strPrompt, AFX_IDP_ASK_TO_SAVE, strName);
    switch (AfxMessageBox(strPrompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES: {
        // The form keeps typed text in its fields until it stores them: Yes saves as the Save
        // command does, through the view, so that nothing typed is lost.
        POSITION pos = GetFirstViewPosition();
        if (CView* pView = pos ? GetNextView(pos) : nullptr) {
            pView->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
            // A successful save clears the modified flag. If it is still set, the save failed, and
            // FALSE keeps the window open with its changes.
            return !IsModified();
        }
        // Reached only without a view; OnSaveDocument ignores the name passed.
        return DoSave(strName);
    }
    case IDNO:
        return TRUE;
    default:
        ASSERT(FALSE);
        return TRUE;
    }
}

void CMessageDoc::Serialize(CArchive& /*ar*/)
{
    ASSERT(FALSE);
}

void CMessageDoc::OnFileSave()
{
    // A null path is fine because nothing below reads it. The user has already been told of a
    // failed SaveChanges, so only a trace is added.
    if (!DoSave(nullptr))
        DbgTrace(tagMsgDoc, "Warning: File Save failed\n");
}

void CMessageDoc::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsModified() && m_pMsg != nullptr);
}

void CMessageDoc::OnUpdateNeedMessage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pMsg != nullptr);
}

void CMessageDoc::OnHelpObjProps()
{
    if (!m_pMsg)
        return;
    CPropertiesDlg dlg;
    dlg.m_pObj = m_pMsg;
    dlg.DoModal();
}

// Runs fill on this document, the source, with the new document as its target, then notes which
// message was answered. The original itself is not changed here.
void CMessageDoc::NewReply(void (CMessageDoc::*fill)(CMessageDoc* pDoc), LONG lVerb)
{
    if (!m_pMsg)
        return;
    CDocument* pNew = theApp.m_ptplMessage ? theApp.m_ptplMessage->OpenDocumentFile(nullptr) : nullptr;
    if (!pNew) {
        AfxMessageBox(IDS_NEWMESSAGEFAILED, MB_ICONSTOP);
        return;
    }
    ASSERT(pNew->IsKindOf(RUNTIME_CLASS(CMessageDoc)));
    auto* pDoc = static_cast<CMessageDoc*>(pNew);
    (this->*fill)(pDoc);
    LPSPropValue pval = nullptr;
    // The tag is compared as well because an absent property can come back with an error type in
    // its tag. Without an identifier the reply still opens, but RecordVerbOnOriginal will do
    // nothing for it.
    if (SUCCEEDED(HrGetOneProp(m_pMsg, PR_ENTRYID, &pval)) && pval->ulPropTag == PR_ENTRYID) {
        // Copies the bytes, since the buffer that holds them is freed just below.
        pDoc->m_eidOriginal.assign(pval->Value.bin.lpb, pval->Value.bin.lpb + pval->Value.bin.cb);
        pDoc->m_lVerbOnOriginal = lVerb;
    }
    MAPIFreeBuffer(pval);
    // The views already exist when the message is filled, so they have to be told to show the new
    // content.
    pDoc->UpdateAllViews(nullptr);
}

HRESULT CMessageDoc::RecordVerbOnOriginal()
{
    if (m_eidOriginal.empty() || !m_lVerbOnOriginal || !theApp.m_pSession)
        return S_OK;
    ULONG ulType = 0;
    LPUNKNOWN punk = nullptr;
    // Opens the original afresh from its identifier, so its window need not still be open.
    // MAPI_MODIFY is needed for the property writes below.
    HRESULT hr = theApp.m_pSession->OpenEntry(ULONG(m_eidOriginal.size()),
        reinterpret_cast<LPENTRYID>(m_eidOriginal.data()), nullptr, MAPI_MODIFY, &ulType, &punk);
    // The type is checked before the cast to IMessage; an object of another type is released and
    // reported as not found.
    if (FAILED(hr) || ulType != MAPI_MESSAGE) {
        if (punk)
            punk->Release();
        TraceMapiResult("OpenEntry (the original message)", FAILED(hr) ? hr : MAPI_E_NOT_FOUND);
        return FAILED(hr) ? hr : MAPI_E_NOT_FOUND;
    }
    auto* pOriginal = static_cast<IMessage*>(punk);
    SPropValue vals[2] {};
    vals[0].ulPropTag = PR_LAST_VERB_EXECUTED;
    vals[0].Value.l = m_lVerbOnOriginal;
    vals[1].ulPropTag = PR_LAST_VERB_EXECUTION_TIME;
    ::GetSystemTimeAsFileTime(&vals[1].Value.ft);
    LPSPropProblemArray pProblems = nullptr;
    hr = pOriginal->SetProps(2, vals, &pProblems);
    // SetProps can succeed as a whole and still reject single properties. The first such problem
    // becomes the status, and the original is then not saved.
    if (SUCCEEDED(hr) && pProblems && pProblems->cProblem)
        hr = pProblems->aProblem[0].scode;
    MAPIFreeBuffer(pProblems);
    // The two properties last only once the message is saved. Flag 0 suffices because the object
    // is released right after.
    if (SUCCEEDED(hr))
        hr = pOriginal->SaveChanges(0);
    if (FAILED(hr))
        TraceMapiResult("recording the reply on the original", hr);
    pOriginal->Release();
    return hr;
}

// Each step's status is not looked at: a failing step leaves its part empty and the next runs.
void CMessageDoc::FillReply(CMessageDoc* pDoc)
{
    AddSenderToRecips(pDoc);
    SetReplySubject(pDoc, IDS_REPLYPREFIX);
    AddCopyOfBody(pDoc);
}

// Both recipient steps add to the list, so the sender stays in it when the others follow.
void CMessageDoc::FillReplyAll(CMessageDoc* pDoc)
{
    AddSenderToRecips(pDoc);
    AddRecipients(pDoc);
    SetReplySubject(pDoc, IDS_REPLYPREFIX);
    AddCopyOfBody(pDoc);
}

// Adds no recipients: a forward starts with an empty list for the user to fill.
void CMessageDoc::FillForward(CMessageDoc* pDoc)
{
    SetReplySubject(pDoc, IDS_FORWARDPREFIX);
    AddCopyOfBody(pDoc);
}

void CMessageDoc::OnMessageReply()
{
    NewReply(&CMessageDoc::FillReply, EXCHIVERB_REPLYTOSENDER);
}

void CMessageDoc::OnMessageReplyAll()
{
    NewReply(&CMessageDoc::FillReplyAll, EXCHIVERB_REPLYTOALL);
}

void CMessageDoc::OnMessageForward()
{
    NewReply(&CMessageDoc::FillForward, EXCHIVERB_FORWARD);
}
