// CMessageDoc's reply and forward filling: the recipient table read whole, the sender and the
// recipients copied into the new message, the counted reply subject and the quoted body.
#include "message/MSGDOC.h"

#include "app/heron.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"

#include <cstring>
#include <new>

namespace {

// The reply operations' fixed tag arrays.
SizedSPropTagArray(2, s_tagaSender) = { 2, { PR_SENDER_NAME, PR_SENDER_ENTRYID } };
// The count in each array must match its tags; the callers compare the number of values returned
// with it.
SizedSPropTagArray(1, s_tagaSubject) = { 1, { PR_SUBJECT } };
SizedSPropTagArray(1, s_tagaBody) = { 1, { PR_BODY } };

// The line put between a reply's empty top and the copied body.
const char s_szBodySeparator[] = "\r\n----------\r\n";

// GetProps of a fixed tag array on pMsg, traced on failure.
HRESULT ReadFixed(IMessage* pMsg, LPSPropTagArray ptaga, ULONG* pcValues, LPSPropValue* ppval)
{
    *pcValues = 0;
    *ppval = nullptr;
    HRESULT hr = pMsg->GetProps(ptaga, 0, pcValues, ppval);
    // Only failures are caught here. A warning, as for an absent property, passes as success with
    // a value array, so callers must check each tag before using its value.
    if (FAILED(hr)) {
        TraceMapiResult("GetProps", hr);
        *ppval = nullptr;
    }
    return hr;
}

// Writes one text value to pMsg; the status, without a trace.
HRESULT WriteText(IMessage* pMsg, ULONG ulPropTag, LPCSTR psz)
{
    SPropValue val {};
    val.ulPropTag = ulPropTag;
    // The cast only drops const for the structure's field; SetProps reads the text and does not
    // change it.
    val.Value.lpszA = const_cast<LPSTR>(psz);
    return pMsg->SetProps(1, &val, nullptr);
}

// The decimal number at the start of psz: blanks skipped, an optional sign, then digits up to
// the first non-digit; 0 when there are none.
int LeadingNumber(const char* psz)
{
    // Examples: "2" gives 2, " 12a" gives 12, "-3" gives -3 and "x" gives 0. Only spaces are
    // skipped, not tabs.
    while (*psz == ' ')
        ++psz;
    bool fNegative = false;
    if (*psz == '+' || *psz == '-')
        fNegative = *psz++ == '-';
    long long n = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz)
        if (n < 1000000000)
            n = n * 10 + (*psz - '0');
    return int(fNegative ? -n : n);
}

} // namespace

// Needs a non-null m_pMsg. Success alone does not mean there is a list, so callers must test *ppal
// too.
HRESULT CMessageDoc::GetAddrList(LPADRLIST* ppal)
{
    *ppal = nullptr;
    LPMAPITABLE ptbl = nullptr;
    HRESULT hr = m_pMsg->GetRecipientTable(0, &ptbl);
    if (FAILED(hr))
        return hr;
    ULONG cRows = 0;
    hr = ptbl->GetRowCount(0, &cRows);
    if (FAILED(hr) || cRows == 0) {
        ptbl->Release();
        return hr;
    }
    LPSRowSet prws = nullptr;
    // Asks for all counted rows in one call. The row set is memory of its own, so the table can be
    // released before the rows are used.
    hr = ptbl->QueryRows(LONG(cRows), 0, &prws);
    ptbl->Release();
    if (FAILED(hr))
        return hr;
    // A row set and an address list have the same layout.
    *ppal = reinterpret_cast<LPADRLIST>(prws);
    return S_OK;
}

HRESULT CMessageDoc::AddSenderToRecips(CMessageDoc* pDoc)
{
    ULONG cValues = 0;
    LPSPropValue pvals = nullptr;
    HRESULT hr = ReadFixed(m_pMsg, LPSPROPTAGARRAY_OF(s_tagaSender), &cValues, &pvals);
    if (FAILED(hr))
        return hr;
    // Both values are required. A missing one keeps its slot but carries another tag, so the count
    // alone would not show it.
    if (cValues != 2 || pvals[0].ulPropTag != PR_SENDER_NAME || pvals[1].ulPropTag != PR_SENDER_ENTRYID) {
        MAPIFreeBuffer(pvals);
        return MAPI_E_INVALID_TYPE;
    }
    SPropValue avalRecip[3] {};
    avalRecip[0].ulPropTag = PR_RECIPIENT_TYPE;
    avalRecip[0].Value.l = MAPI_TO;
    avalRecip[1].ulPropTag = PR_DISPLAY_NAME;
    // The name and the identifier are borrowed from pvals, not copied, so pvals must stay
    // allocated until ModifyRecipients has returned.
    avalRecip[1].Value.lpszA = pvals[0].Value.lpszA;
    avalRecip[2].ulPropTag = PR_ENTRYID;
    avalRecip[2].Value.bin = pvals[1].Value.bin;
    // ADRLIST has room for one entry built in, so a single recipient needs no allocation, and
    // nothing in this list may be freed.
    ADRLIST al {};
    al.cEntries = 1;
    al.aEntries[0].cValues = 3;
    al.aEntries[0].rgPropVals = avalRecip;
    hr = pDoc->m_pMsg->ModifyRecipients(MODRECIP_ADD, &al);
    if (FAILED(hr))
        TraceMapiResult("ModifyRecipients", hr);
    MAPIFreeBuffer(pvals);
    // Turns success warnings into plain S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CMessageDoc::AddRecipients(CMessageDoc* pDoc)
{
    LPADRLIST pal = nullptr;
    HRESULT hr = GetAddrList(&pal);
    // An empty recipient table is not an error: nothing is added and the status of the row count
    // is returned.
    if (FAILED(hr) || !pal)
        return hr;
    if (theApp.m_cbEntryIDSelf != 0) {
        // The user's own entry goes without its identifier (the first match only).
        bool fFound = false;
        for (ULONG iEntry = 0; iEntry < pal->cEntries && !fFound; ++iEntry) {
            ADRENTRY& entry = pal->aEntries[iEntry];
            for (ULONG iVal = 0; iVal < entry.cValues; ++iVal) {
                SPropValue& val = entry.rgPropVals[iVal];
                if (val.ulPropTag != PR_ENTRYID)
                    continue;
                ULONG ulResult = FALSE;
                // The session compares the identifiers because two that differ in their bytes can
                // still name the same user.
                HRESULT hrCompare
                    = theApp.m_pSession->CompareEntryIDs(theApp.m_cbEntryIDSelf, theApp.m_pEntryIDSelf,
                        val.Value.bin.cb, reinterpret_cast<LPENTRYID>(val.Value.bin.lpb), 0, &ulResult);
                if (SUCCEEDED(hrCompare) && ulResult) {
                    // Retagging drops the identifier without moving the array: the count stays
                    // right, the entry keeps its name and other values, and FreeRowSet can still
                    // free the block.
                    val.ulPropTag = PROP_TAG(PT_ERROR, 0);
                    fFound = true;
                    break;
                }
            }
        }
    }
    // Must follow the loop above, so that the new message receives the list with the user's
    // identifier already taken out.
    hr = pDoc->m_pMsg->ModifyRecipients(MODRECIP_ADD, pal);
    if (FAILED(hr))
        TraceMapiResult("ModifyRecipients", hr);
    FreeRowSet(reinterpret_cast<LPSRowSet>(pal));
    return FAILED(hr) ? hr : S_OK;
}

// With the prefix "RE", "Lunch" becomes "RE: Lunch", "RE: Lunch" becomes "RE(2): Lunch" and
// "RE(2): Lunch" becomes "RE(3): Lunch".
HRESULT CMessageDoc::SetReplySubject(CMessageDoc* pDoc, UINT idPrefix)
{
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    HRESULT hr = ReadFixed(m_pMsg, LPSPROPTAGARRAY_OF(s_tagaSubject), &cValues, &pval);
    if (FAILED(hr))
        return hr;
    // The tag check guards the union: for an absent property lpszA would not hold a text pointer.
    if (cValues != 1 || pval->ulPropTag != PR_SUBJECT || !pval->Value.lpszA) {
        MAPIFreeBuffer(pval);
        return MAPI_E_INVALID_TYPE;
    }
    try {
        const CString strSubject = pval->Value.lpszA;
        CString strPrefix;
        strPrefix.LoadString(idPrefix);
        const int n = strPrefix.GetLength();
        CString strCount;
        // Starts as the whole subject, so anything not recognised as a counted prefix is kept. The
        // match is case-sensitive: "Re: Lunch" becomes "RE: Re: Lunch".
        CString strRest = strSubject;
        // Only a prefix that matches exactly, followed by ':' or by "(count):", is counted.
        if (strSubject.GetLength() > n && std::strncmp(strSubject, strPrefix, size_t(n)) == 0) {
            int iAfterColon = -1;
            if (strSubject[n] == ':') {
                strCount = "(2)";
                iAfterColon = n + 1;
            } else if (strSubject[n] == '(') {
                // For "RE(2): Lunch" n is 2, iClose is 4 and the colon stands at 5. The text
                // inside is "2", the new count "(3)", and iAfterColon is 6, then 7 past the blank,
                // leaving "Lunch".
                int iClose = strSubject.Find(')', n + 1);
                // The length test comes before the character after ')' is read. "RE(2)" without a
                // colon is not a counted prefix and gives "RE: RE(2)".
                if (iClose >= 0 && iClose + 1 < strSubject.GetLength() && strSubject[iClose + 1] == ':') {
                    CString strInside = strSubject.Mid(n + 1, iClose - n - 1);
                    strCount.Format("(%d)", LeadingNumber(strInside) + 1);
                    iAfterColon = iClose + 2;
                }
            }
            if (iAfterColon >= 0) {
                // Drops at most one blank, because the new subject puts its own after the colon.
                // For "RE:" iAfterColon equals the length, so nothing is read and the rest is
                // empty.
                if (iAfterColon < strSubject.GetLength() && strSubject[iAfterColon] == ' ')
                    ++iAfterColon;
                strRest = strSubject.Mid(iAfterColon);
            }
        }
        CString strNew = strPrefix + strCount + ": " + strRest;
        hr = WriteText(pDoc->m_pMsg, PR_SUBJECT, strNew);
    } catch (CException* e) {
        e->Delete();
        MAPIFreeBuffer(pval);
        return hr;
    } catch (const std::bad_alloc&) {
        MAPIFreeBuffer(pval);
        return hr;
    }
    MAPIFreeBuffer(pval);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CMessageDoc::AddCopyOfBody(CMessageDoc* pDoc)
{
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    HRESULT hr = ReadFixed(m_pMsg, LPSPROPTAGARRAY_OF(s_tagaBody), &cValues, &pval);
    if (FAILED(hr))
        return hr;
    if (cValues != 1 || pval->ulPropTag != PR_BODY || !pval->Value.lpszA) {
        MAPIFreeBuffer(pval);
        return MAPI_E_INVALID_TYPE;
    }
    try {
        // The separator begins with a line break, so the new body opens with an empty line above
        // the dashes: "Hi" becomes an empty line, the dashes, then "Hi".
        CString strBody = s_szBodySeparator;
        strBody += pval->Value.lpszA;
        hr = WriteText(pDoc->m_pMsg, PR_BODY, strBody);
    } catch (CException* e) {
        e->Delete();
        MAPIFreeBuffer(pval);
        return hr;
    } catch (const std::bad_alloc&) {
        MAPIFreeBuffer(pval);
        return hr;
    }
    // Freed only now because strBody was built from the text in this buffer.
    MAPIFreeBuffer(pval);
    return FAILED(hr) ? hr : S_OK;
}
