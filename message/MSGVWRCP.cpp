// CMessageView's recipients: the To and Cc texts built from the recipient table and stored back
// into it, Check Names, Address, Save and Send.
#include "message/MSGVW.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"
#include "resource.h"

#include <new>

namespace {

// The values of tag in a row, or null.
const SPropValue* FindValue(const ADRENTRY& entry, ULONG ulPropTag)
{
    // The first match wins. The pointer leads into the entry's own values, so it is good only
    // until the address list is freed.
    for (ULONG i = 0; i < entry.cValues; ++i)
        if (entry.rgPropVals[i].ulPropTag == ulPropTag)
            return &entry.rgPropVals[i];
    return nullptr;
}

void AppendName(CString& str, LPCSTR pszName)
{
    // An empty str stands for "no name yet", which keeps the separator from leading the text.
    if (!str.IsEmpty())
        str += "; ";
    str += pszName;
}

// The index in astr of a name equal to pszName (exact, case-sensitive), or -1.
int FindName(const CStringArray& astr, LPCSTR pszName)
{
    // Taking the first match lets SaveRecipientLists pair off equal names one at a time.
    for (int i = 0; i < astr.GetSize(); ++i)
        if (astr[i] == pszName)
            return i;
    return -1;
}

} // namespace

void ParseNames(CStringArray* pastrToCc, CStringArray* pastrBcc, CString* pstr)
{
    // Works on a copy, so the caller's text stays as it is. With pastrBcc, "Ann; (Bob);" puts Ann
    // in the first list and Bob in the second; nothing is left after the last semicolon, so no
    // empty name follows. "Ann;;Bob" does give an empty one between the two.
    CString strRest = *pstr;
    while (!strRest.IsEmpty()) {
        int iSemicolon = strRest.Find(';');
        CString strName = iSemicolon < 0 ? strRest : strRest.Left(iSemicolon);
        strRest = iSemicolon < 0 ? CString() : strRest.Mid(iSemicolon + 1);
        TrimString(strName);
        // The Cc field shows Bcc recipients as "(name)": such a name goes back to the Bcc list.
        if (pastrBcc && strName.GetLength() >= 2 && strName[0] == '('
            && strName[strName.GetLength() - 1] == ')') {
            // "()" passes the length test and adds an empty Bcc name, which SaveRecipientLists
            // later skips.
            CString strBcc = strName.Mid(1, strName.GetLength() - 2);
            TrimString(strBcc);
            pastrBcc->Add(strBcc);
            continue;
        }
        pastrToCc->Add(strName);
    }
}

// Fills the Heading page's members alone; the caller shows them with UpdateData(FALSE).
BOOL CMessageView::BuildRecipientLists()
{
    if (!HasMessage())
        return FALSE;
    LPADRLIST pal = nullptr;
    HRESULT hr = GetDocument()->GetAddrList(&pal);
    if (FAILED(hr))
        return FALSE;
    CHeadingPage& pg = m_pgHeading;
    if (!pal) {
        // No recipients left (the address book's dialog may have removed them all): nothing to show.
        pg.m_strTo.Empty();
        pg.m_strCc.Empty();
        return FALSE;
    }
    BOOL fResult = TRUE;
    // Exceptions from the string work are caught here so that the list is still freed below.
    try {
        CString strTo;
        CString strCc;
        for (ULONG i = 0; i < pal->cEntries; ++i) {
            const ADRENTRY& entry = pal->aEntries[i];
            const SPropValue* pvalType = FindValue(entry, PR_RECIPIENT_TYPE);
            const SPropValue* pvalName = FindValue(entry, PR_DISPLAY_NAME);
            // A missing type counts as 0, which is none of the three types, so the entry is passed
            // over.
            LONG lType = pvalType ? pvalType->Value.l : 0;
            if (lType != MAPI_TO && lType != MAPI_CC && lType != MAPI_BCC)
                continue;
            if (!pvalName || !pvalName->Value.lpszA) {
                DbgTrace(tagMsgView, "BuildRecipientLists() - Missing displayname\n");
                continue;
            }
            if (lType == MAPI_TO)
                AppendName(strTo, pvalName->Value.lpszA);
            else if (lType == MAPI_CC)
                AppendName(strCc, pvalName->Value.lpszA);
            else
                AppendName(strCc, CString("(") + pvalName->Value.lpszA + ")");
        }
        // Assigned after the loop, so an exception while the texts are being built leaves the
        // page's earlier ones in place.
        pg.m_strTo = strTo;
        pg.m_strCc = strCc;
    } catch (CException* e) {
        e->Delete();
        fResult = FALSE;
    } catch (const std::bad_alloc&) {
        fResult = FALSE;
    }
    // ADRLIST and SRowSet have the same layout, which is what lets FreeRowSet free an address
    // list.
    FreeRowSet(reinterpret_cast<LPSRowSet>(pal));
    return fResult;
}

// Compares the texts with the table instead of rewriting it, so a recipient already resolved keeps
// its properties. With Ann and Bob in the table and "Bob; Cy" in the To field, Ann is removed, Bob
// is struck off the parsed names, and Cy, left over, is added.
BOOL CMessageView::SaveRecipientLists()
{
    // Without a loaded page its members were not read from controls, and storing them could remove
    // recipients the user never touched.
    if (!m_pgHeading.IsLoaded())
        return TRUE;
    if (!HasMessage())
        return FALSE;
    CStringArray astrTo;
    CStringArray astrCc;
    CStringArray astrBcc;
    try {
        ParseNames(&astrTo, nullptr, &m_pgHeading.m_strTo);
        ParseNames(&astrCc, &astrBcc, &m_pgHeading.m_strCc);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    IMessage* pMsg = GetDocument()->m_pMsg;
    LPADRLIST pal = nullptr;
    if (FAILED(GetDocument()->GetAddrList(&pal)))
        return FALSE;
    // Indexed by type less MAPI_TO: To 0, Cc 1, Bcc 2. The order must follow the MAPI values, here
    // and in the adding loop.
    CStringArray* const apastr[] = { &astrTo, &astrCc, &astrBcc };
    for (ULONG i = 0; pal && i < pal->cEntries; ++i) {
        ADRENTRY& entry = pal->aEntries[i];
        const SPropValue* pvalType = FindValue(entry, PR_RECIPIENT_TYPE);
        LONG lType = pvalType ? pvalType->Value.l : 0;
        if (lType != MAPI_TO && lType != MAPI_CC && lType != MAPI_BCC)
            continue;
        const SPropValue* pvalName = FindValue(entry, PR_DISPLAY_NAME);
        CStringArray& astr = *apastr[lType - MAPI_TO];
        int iName = pvalName && pvalName->Value.lpszA ? FindName(astr, pvalName->Value.lpszA) : -1;
        if (iName >= 0) {
            // Strikes off one occurrence, so a name typed twice matches two table entries, or is
            // added once if there is just one.
            astr.RemoveAt(iName);
            continue;
        }
        ADRLIST al {};
        al.cEntries = 1;
        // A shallow copy: the values still belong to pal, so al is not freed. The whole entry is
        // passed because MAPI finds the recipient to remove by its row ID.
        al.aEntries[0] = entry;
        if (FAILED(pMsg->ModifyRecipients(MODRECIP_REMOVE, &al)))
            DbgTrace(tagMsgView, "SaveRecipientList: Failed to remove recipient\n");
    }
    if (pal)
        FreeRowSet(reinterpret_cast<LPSRowSet>(pal));

    for (LONG lType = LONG(MAPI_TO); lType <= LONG(MAPI_BCC); ++lType) {
        const CStringArray& astr = *apastr[lType - MAPI_TO];
        for (int i = 0; i < astr.GetSize(); ++i) {
            // The array gives copies: the name handed to the store must outlive the call.
            const CString strName = astr[i];
            // An empty name (as between two semicolons) is no recipient.
            if (strName.IsEmpty())
                continue;
            // Type and name alone, without an entry ID: the recipient stays unresolved until Check
            // Names. The values live on the stack, so nothing here is to be freed.
            SPropValue avals[2] {};
            avals[0].ulPropTag = PR_RECIPIENT_TYPE;
            avals[0].Value.l = lType;
            avals[1].ulPropTag = PR_DISPLAY_NAME;
            avals[1].Value.lpszA = const_cast<LPSTR>(static_cast<LPCSTR>(strName));
            ADRLIST al {};
            al.cEntries = 1;
            al.aEntries[0].cValues = 2;
            al.aEntries[0].rgPropVals = avals;
            if (FAILED(pMsg->ModifyRecipients(MODRECIP_ADD, &al)))
                DbgTrace(tagMsgView, "SaveRecipientList: Failed to add recipient\n");
        }
    }
    return TRUE;
}

void CMessageView::CheckNames()
{
    if (!HasMessage())
        return;
    // Storing the form writes the typed names into the recipient table, from which GetAddrList
    // then reads them.
    UpdateData(TRUE);
    CMessageDoc* pDoc = GetDocument();
    LPADRLIST pal = nullptr;
    if (FAILED(pDoc->GetAddrList(&pal)) || !pal)
        return;
    // Resolves the entries of pal in place. If it fails, the table keeps the names as typed.
    HRESULT hr = theApp.GetMAPIAddrBook()->ResolveName(
        reinterpret_cast<ULONG_PTR>(m_hWnd), MAPI_DIALOG, "New Entry", pal);
    if (FAILED(hr)) {
        TraceMapiResult("ResolveNames", hr);
        FreeRowSet(reinterpret_cast<LPSRowSet>(pal));
        return;
    }
    // Flags of 0 replace the whole table with the list, where MODRECIP_ADD would add to it.
    hr = pDoc->m_pMsg->ModifyRecipients(0, pal);
    FreeRowSet(reinterpret_cast<LPSRowSet>(pal));
    if (FAILED(hr)) {
        TraceMapiResult("ModifyRecipients", hr);
        return;
    }
    // Resolving can change the display names, so the fields are filled again from the table.
    BuildRecipientLists();
    UpdateData(FALSE);
    // Needed explicitly, because the change notifications from refilling the fields are ignored
    // while loading.
    pDoc->SetModifiedFlag();
}

void CMessageView::OnCheckNames()
{
    CheckNames();
}

void CMessageView::OnMessageAddress()
{
    if (!HasMessage())
        return;
    // Brings the table up to date with the typed names, so the dialog starts from what the form
    // shows.
    UpdateData(TRUE);
    CMessageDoc* pDoc = GetDocument();
    LPADRLIST pal = nullptr;
    HRESULT hr = pDoc->GetAddrList(&pal);
    if (FAILED(hr)) {
        TraceMapiResult("GetAddrList", hr);
        return;
    }
    CString strCaption;
    strCaption.LoadString(IDS_CHOOSENAMES);
    ADRPARM adrparm {};
    adrparm.ulFlags = DIALOG_MODAL | DIALOG_OPTIONS;
    adrparm.lpszCaption = strCaption;
    // Three recipient fields in the dialog: To, Cc and Bcc.
    adrparm.cDestFields = 3;
    CWnd* pMainWnd = AfxGetMainWnd();
    ULONG_PTR ulUIParam = reinterpret_cast<ULONG_PTR>(pMainWnd ? pMainWnd->GetSafeHwnd() : m_hWnd);
    // pal goes in and comes out: the dialog may give back another list or none, so just the
    // pointer held after the call may be used or freed. Cancelling comes back as a failure and
    // leaves the table unchanged.
    hr = theApp.GetMAPIAddrBook()->Address(&ulUIParam, &adrparm, &pal);
    if (FAILED(hr)) {
        TraceMapiResult("Address", hr);
        if (pal)
            FreeRowSet(reinterpret_cast<LPSRowSet>(pal));
        return;
    }
    // Every recipient removed in the dialog: the table is emptied.
    ADRLIST alEmpty {};
    hr = pDoc->m_pMsg->ModifyRecipients(0, pal ? pal : &alEmpty);
    if (FAILED(hr))
        TraceMapiResult("ModifyRecipients", hr);
    if (pal)
        FreeRowSet(reinterpret_cast<LPSRowSet>(pal));
    // Runs even when the replacement failed, so the form shows what the table really holds.
    BuildRecipientLists();
    UpdateData(FALSE);
    pDoc->SetModifiedFlag();
    // Leaves out this view, which has just been refreshed.
    pDoc->UpdateAllViews(this);
}

void CMessageView::SaveForm()
{
    // The fields and the body take separate ways into the message, and both must be there before
    // the document saves it.
    UpdateData(TRUE);
    SaveBody();
    GetDocument()->OnFileSave();
}

void CMessageView::OnFileSave()
{
    if (!HasMessage())
        return;
    SaveForm();
}

void CMessageView::OnMessageSend()
{
    if (!HasMessage())
        return;
    // Stores the typed recipients and resolves them before the message is submitted.
    CheckNames();
    CMessageDoc* pDoc = GetDocument();
    HRESULT hr;
    {
        // The block ends the wait cursor before the message box can appear.
        CWaitCursor wait;
        // With no copy to be kept, the message is marked for deletion after submission. This comes
        // before SaveForm, so the mark is saved with the rest.
        if (!pDoc->GetSaveCopyFlag()) {
            SPropValue val {};
            val.ulPropTag = PR_DELETE_AFTER_SUBMIT;
            val.Value.b = TRUE;
            if (FAILED(pDoc->m_pMsg->SetProps(1, &val, nullptr)))
                DbgTrace(tagMsgView, "Warning: failed to save message data\n");
        }
        SaveForm();
        hr = pDoc->m_pMsg->SubmitMessage(FORCE_SUBMIT);
        // Warnings are traced as well, but just a failure reaches the user below.
        if (hr != S_OK)
            TraceMapiResult("SubmitMessage", hr);
        // Submitted or not, the message is released: the window no longer reaches it.
        pDoc->m_pMsg->Release();
        // The null pointer makes HasMessage false, which disables the message commands. After a
        // failed submission the window stays open and its text can still be copied.
        pDoc->m_pMsg = nullptr;
    }
    if (FAILED(hr)) {
        AfxMessageBox(IDS_SUBMITFAILED, MB_ICONSTOP);
        return;
    }
    // A reply or forward: its original says so from now on (a failure there is traced only).
    pDoc->RecordVerbOnOriginal();
    pDoc->SetModifiedFlag(FALSE);
    // The frame's end closes the document and deletes this view.
    GetParentFrame()->DestroyWindow();
}
