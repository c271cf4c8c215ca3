// CHeronApp's standard MAPI resources: the default store with its standard folders (made and
// recorded in store properties when missing), the inbox registered for "IPM", the sent-mail
// folder's identifier, the address book and the user's identity.
#include "app/heron.h"

#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"
#include "resource.h"

#include <cstring>

namespace {

// The UI parameter of the subsystem's calls: the main frame, or none before it exists.
ULONG_PTR MainWindowParam()
{
    // GetSafeHwnd gives null for a frame object whose window is not created yet, so that case also
    // yields 0.
    CWnd* pWnd = AfxGetMainWnd();
    return pWnd ? reinterpret_cast<ULONG_PTR>(pWnd->GetSafeHwnd()) : 0;
}

// GetProps of one tag. A value counts only when it carries the tag asked for.
HRESULT GetOneProp(IMAPIProp* pobj, ULONG ulPropTag, LPSPropValue* ppval)
{
    SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
    ULONG cValues = 0;
    *ppval = nullptr;
    // GetProps can succeed with a warning and return an entry tagged as an error, so success does
    // not prove the value is there. Callers test the tag before reading the value, and free the
    // array whenever the call succeeded.
    return pobj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, ppval);
}

// Compares the full tag, identifier and type together. A property the object lacks comes back with
// type PT_ERROR, so its tag differs and the answer is false even when hr is a success code.
bool Carries(HRESULT hr, LPSPropValue pval, ULONG ulPropTag)
{
    return SUCCEEDED(hr) && pval && pval->ulPropTag == ulPropTag;
}

// Every GetProps result that is not plain success is traced, warnings included.
void TraceGetProps(HRESULT hr)
{
    if (hr != S_OK)
        TraceMapiResult("GetProps", hr);
}

// For the path where Carries said no: a warning still hands over a buffer, while a failed call
// leaves nothing to free.
void FreeIfSucceeded(HRESULT hr, LPSPropValue pval)
{
    if (SUCCEEDED(hr))
        MAPIFreeBuffer(pval);
}

// Creates (or opens) folder pszName in pfldrParent and gives back its entry identifier value
// (a MAPI buffer), already traced on failure. Releases nothing of the caller's.
HRESULT CreateFolderEntryID(IMAPIFolder* pfldrParent, LPCSTR pszName, LPSPropValue* ppval)
{
    *ppval = nullptr;
    IMAPIFolder* pfldr = nullptr;
    // OPEN_IF_EXISTS makes this repeatable: a folder of that name whose identifier was not
    // recorded earlier is opened instead of giving a collision error.
    HRESULT hr = pfldrParent->CreateFolder(FOLDER_GENERIC, pszName, nullptr, nullptr, OPEN_IF_EXISTS, &pfldr);
    if (FAILED(hr)) {
        TraceMapiResult("CreateFolder", hr);
        return hr;
    }
    hr = pfldr->SaveChanges(KEEP_OPEN_READONLY);
    if (FAILED(hr)) {
        TraceMapiResult("SaveChanges", hr);
        pfldr->Release();
        return hr;
    }
    // Success may still mean an error entry in *ppval, so callers check for PR_ENTRYID before
    // using it.
    hr = GetOneProp(pfldr, PR_ENTRYID, ppval);
    pfldr->Release();
    TraceGetProps(hr);
    return hr;
}

// Writes the folder identifier in pval (tagged PR_ENTRYID) to the store as ulPropTag.
void RecordFolder(IMsgStore* pmdb, LPSPropValue pval, ULONG ulPropTag)
{
    // An error entry holds a code and no identifier, so there is nothing to record.
    if (pval->ulPropTag != PR_ENTRYID)
        return;
    // The tag is changed in place, which lets SetProps write the same binary value under the
    // store's property without a copy. The caller still owns and frees the buffer.
    pval->ulPropTag = ulPropTag;
    HRESULT hr = pmdb->SetProps(1, pval, nullptr);
    if (FAILED(hr))
        TraceMapiResult("SetProps", hr);
}

} // namespace

// Runs in order of dependency: the store, the folders made in its subtree, the inbox and sent-mail
// identifier read from it, then the address book and the identity. A failed store, inbox,
// sent-mail or address book step shows a message and returns FALSE.
BOOL CHeronApp::OpenStdMAPIResources()
{
    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    HRESULT hr = QueryDefaultMsgStore(&cbEntryID, &pEntryID);
    if (FAILED(hr)) {
        AfxMessageBox(IDS_STOREOPENFAILED, MB_ICONSTOP);
        return FALSE;
    }
    hr = OpenMsgStore(cbEntryID, pEntryID, MDB_WRITE, &m_pDefaultStore);
    MAPIFreeBuffer(pEntryID);
    if (FAILED(hr)) {
        AfxMessageBox(IDS_STOREOPENFAILED, MB_ICONSTOP);
        return FALSE;
    }

    // These calls must precede GetSentMailEntryID, which fails when the store lacks
    // PR_IPM_SENTMAIL_ENTRYID. They return nothing, so a sent-mail folder that could not be made
    // is noticed there.
    VerifyFolderExistence(m_pDefaultStore, PR_IPM_OUTBOX_ENTRYID, IDS_OUTBOX);
    VerifyFolderExistence(m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID, IDS_SENTMAIL);

    if (FAILED(OpenInbox()) || FAILED(GetSentMailEntryID())) {
        AfxMessageBox(IDS_STOREOPENFAILED, MB_ICONSTOP);
        return FALSE;
    }

    hr = m_pSession->OpenAddressBook(MainWindowParam(), nullptr, 0, &m_pAdrBook);
    if (FAILED(hr)) {
        TraceMapiResult("OpenAddressBook", hr);
        m_pAdrBook = nullptr;
        AfxMessageBox(IDS_ABOOKOPENFAILED, MB_ICONSTOP);
        return FALSE;
    }

    hr = m_pSession->QueryIdentity(&m_cbEntryIDSelf, &m_pEntryIDSelf);
    // A missing identity does not stop the start; length and pointer are cleared together so that
    // they agree.
    if (FAILED(hr)) {
        TraceMapiResult("QueryIdentity", hr);
        m_cbEntryIDSelf = 0;
        m_pEntryIDSelf = nullptr;
    }
    return TRUE;
}

// Finds the row flagged PR_DEFAULT_STORE, then reads that row again for its PR_ENTRYID and returns
// a copy, which the caller frees with MAPIFreeBuffer. The out parameters are set on success alone,
// and an empty table gives E_FAIL.
HRESULT CHeronApp::QueryDefaultMsgStore(ULONG* pcbEntryID, LPENTRYID* ppEntryID)
{
    LPMAPITABLE ptbl = nullptr;
    HRESULT hr = m_pSession->GetMsgStoresTable(0, &ptbl);
    if (FAILED(hr)) {
        TraceMapiResult("GetMsgStoresTable", hr);
        return hr;
    }

    ULONG cRows = 0;
    hr = ptbl->GetRowCount(0, &cRows);
    if (FAILED(hr)) {
        TraceMapiResult("GetRowCount", hr);
        ptbl->Release();
        return hr;
    }
    if (cRows == 0) {
        ptbl->Release();
        return E_FAIL;
    }

    // Reads row iRow with the one column ulPropTag; failures are traced and release the table.
    auto readRow = [&](ULONG ulPropTag, ULONG iRow, LPSRowSet* pprws) -> HRESULT {
        // The table stays open when this fails; the code calling readRow releases it.
        SizedSPropTagArray(1, cols) = { 1, { ulPropTag } };
        *pprws = nullptr;
        HRESULT hrRow = ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
        if (FAILED(hrRow)) {
            TraceMapiResult("SetColumns", hrRow);
            return hrRow;
        }
        LONG lSought = 0;
        // Seeking from the beginning makes the result depend on iRow alone, not on where the
        // previous QueryRows left the cursor.
        hrRow = ptbl->SeekRow(BOOKMARK_BEGINNING, static_cast<LONG>(iRow), &lSought);
        if (FAILED(hrRow)) {
            TraceMapiResult("SeekRow", hrRow);
            return hrRow;
        }
        hrRow = ptbl->QueryRows(1, 0, pprws);
        if (FAILED(hrRow)) {
            TraceMapiResult("QueryRows", hrRow);
            *pprws = nullptr;
        }
        return hrRow;
    };

    // Starting at 0 means the first store is taken when no row is flagged. With three rows and the
    // flag on the second, the loop stops at iRow 1 and iDefault becomes 1.
    ULONG iDefault = 0;
    LPSRowSet prws = nullptr;
    for (ULONG iRow = 0; iRow < cRows; ++iRow) {
        hr = readRow(PR_DEFAULT_STORE, iRow, &prws);
        if (FAILED(hr)) {
            ptbl->Release();
            return hr;
        }
        // A store without the property returns an error entry in its place, so the tag is tested
        // before Value.b is read.
        bool fDefault = prws->cRows == 1 && prws->aRow[0].cValues >= 1
            && prws->aRow[0].lpProps[0].ulPropTag == PR_DEFAULT_STORE && prws->aRow[0].lpProps[0].Value.b;
        FreeRowSet(prws);
        prws = nullptr;
        if (fDefault) {
            iDefault = iRow;
            break;
        }
    }

    hr = readRow(PR_ENTRYID, iDefault, &prws);
    ptbl->Release();
    if (FAILED(hr))
        return hr;

    if (prws->cRows == 1 && prws->aRow[0].cValues == 1 && prws->aRow[0].lpProps[0].ulPropTag == PR_ENTRYID) {
        const SBinary& bin = prws->aRow[0].lpProps[0].Value.bin;
        // The identifier's bytes belong to the row set, so they are copied to a buffer of their
        // own before FreeRowSet.
        LPVOID pv = nullptr;
        SCODE sc = MAPIAllocateBuffer(bin.cb, &pv);
        if (FAILED(sc)) {
            FreeRowSet(prws);
            return MAPI_SCODE(sc);
        }
        std::memcpy(pv, bin.lpb, bin.cb);
        *pcbEntryID = bin.cb;
        *ppEntryID = static_cast<LPENTRYID>(pv);
        FreeRowSet(prws);
        return S_OK;
    }
    FreeRowSet(prws);
    return E_FAIL;
}

// With MDB_WRITE in ulFlags, also sees to it that the store has an IPM subtree and then a
// wastebasket folder. Without that flag the store is returned as opened, since making folders
// needs write access.
HRESULT CHeronApp::OpenMsgStore(ULONG cbEntryID, LPENTRYID pEntryID, ULONG ulFlags, LPMDB* ppMDB)
{
    HRESULT hr = m_pSession->OpenMsgStore(MainWindowParam(), cbEntryID, pEntryID, nullptr, ulFlags, ppMDB);
    if (FAILED(hr)) {
        TraceMapiResult("OpenMsgStore", hr);
        return hr;
    }
    if (!(ulFlags & MDB_WRITE))
        return S_OK;
    LPMDB pmdb = *ppMDB;

    LPSPropValue pval = nullptr;
    hr = GetOneProp(pmdb, PR_IPM_SUBTREE_ENTRYID, &pval);
    if (Carries(hr, pval, PR_IPM_SUBTREE_ENTRYID)) {
        MAPIFreeBuffer(pval);
    } else {
        TraceGetProps(hr);
        DbgTrace(tagHeron, "Creating standard IPM_SUBTREE\n");
        FreeIfSucceeded(hr, pval);

        IMAPIFolder* pfldrRoot = nullptr;
        ULONG ulObjType = 0;
        // An empty identifier opens the store's root folder, which becomes the parent of the new
        // subtree; MAPI_MODIFY is needed to create a folder in it.
        hr = pmdb->OpenEntry(
            0, nullptr, nullptr, MAPI_MODIFY, &ulObjType, reinterpret_cast<LPUNKNOWN*>(&pfldrRoot));
        if (FAILED(hr)) {
            TraceMapiResult("OpenEntry", hr);
            return hr;
        }
        CString strName;
        strName.LoadString(IDS_IPMSUBTREE);
        hr = CreateFolderEntryID(pfldrRoot, strName, &pval);
        pfldrRoot->Release();
        // A subtree that cannot be made or recorded leaves the store usable as it is.
        if (FAILED(hr))
            return S_OK;
        // Returning here also skips the wastebasket check, which could make nothing without a
        // recorded subtree.
        if (pval->ulPropTag != PR_ENTRYID) {
            MAPIFreeBuffer(pval);
            return S_OK;
        }
        pval->ulPropTag = PR_IPM_SUBTREE_ENTRYID;
        hr = pmdb->SetProps(1, pval, nullptr);
        MAPIFreeBuffer(pval);
        if (FAILED(hr)) {
            TraceMapiResult("SetProps", hr);
            return S_OK;
        }
    }

    VerifyFolderExistence(pmdb, PR_IPM_WASTEBASKET_ENTRYID, IDS_DELETEDMAIL);
    return S_OK;
}

// The property's presence counts as proof that the folder exists; the folder itself is not opened.
// Otherwise one is made in the IPM subtree and recorded. Failures just end the call, leaving the
// property unset.
void CHeronApp::VerifyFolderExistence(LPMDB pmdb, ULONG ulPropTag, UINT idName)
{
    CString strName;
    strName.LoadString(idName);

    LPSPropValue pval = nullptr;
    HRESULT hr = GetOneProp(pmdb, ulPropTag, &pval);
    if (Carries(hr, pval, ulPropTag)) {
        MAPIFreeBuffer(pval);
        return;
    }
    TraceGetProps(hr);
    DbgTrace(tagHeron, "Creating missing folder '%s'\n", static_cast<LPCSTR>(strName));
    FreeIfSucceeded(hr, pval);

    hr = GetOneProp(pmdb, PR_IPM_SUBTREE_ENTRYID, &pval);
    if (!Carries(hr, pval, PR_IPM_SUBTREE_ENTRYID)) {
        TraceGetProps(hr);
        FreeIfSucceeded(hr, pval);
        return;
    }

    IMAPIFolder* pfldrSubtree = nullptr;
    ULONG ulObjType = 0;
    hr = pmdb->OpenEntry(pval->Value.bin.cb, reinterpret_cast<LPENTRYID>(pval->Value.bin.lpb), nullptr,
        MAPI_MODIFY, &ulObjType, reinterpret_cast<LPUNKNOWN*>(&pfldrSubtree));
    MAPIFreeBuffer(pval);
    if (FAILED(hr)) {
        TraceMapiResult("OpenEntry", hr);
        return;
    }

    hr = CreateFolderEntryID(pfldrSubtree, strName, &pval);
    pfldrSubtree->Release();
    if (FAILED(hr))
        return;
    RecordFolder(pmdb, pval, ulPropTag);
    MAPIFreeBuffer(pval);
}

// Sets m_pfldrInBox either from the folder registered for exactly "IPM" or from one created in the
// subtree and registered here. The member takes over the folder's reference, and is set on the two
// success paths alone.
HRESULT CHeronApp::OpenInbox()
{
    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    LPSTR pszExplicitClass = nullptr;
    HRESULT hr = m_pDefaultStore->GetReceiveFolder("IPM", 0, &cbEntryID, &pEntryID, &pszExplicitClass);
    if (FAILED(hr))
        TraceMapiResult("GetReceiveFolder", hr);
    // GetReceiveFolder may answer with the folder of a more general class and reports which class
    // matched. Another class than "IPM" means no registration of its own, so a folder is made
    // below; a failed call goes the same way.
    if (SUCCEEDED(hr) && pszExplicitClass && std::strcmp(pszExplicitClass, "IPM") == 0) {
        MAPIFreeBuffer(pszExplicitClass);
        IMAPIFolder* pfldr = nullptr;
        ULONG ulObjType = 0;
        hr = m_pDefaultStore->OpenEntry(
            cbEntryID, pEntryID, nullptr, MAPI_MODIFY, &ulObjType, reinterpret_cast<LPUNKNOWN*>(&pfldr));
        MAPIFreeBuffer(pEntryID);
        if (FAILED(hr)) {
            TraceMapiResult("OpenEntry", hr);
            return hr;
        }
        m_pfldrInBox = pfldr;
        return S_OK;
    }
    if (SUCCEEDED(hr)) {
        MAPIFreeBuffer(pEntryID);
        MAPIFreeBuffer(pszExplicitClass);
    }

    LPSPropValue pval = nullptr;
    hr = GetOneProp(m_pDefaultStore, PR_IPM_SUBTREE_ENTRYID, &pval);
    if (!Carries(hr, pval, PR_IPM_SUBTREE_ENTRYID)) {
        TraceGetProps(hr);
        FreeIfSucceeded(hr, pval);
        // Never a start without an inbox: a call that succeeded without the value fails here.
        return FAILED(hr) ? hr : E_FAIL;
    }

    IMAPIFolder* pfldrSubtree = nullptr;
    ULONG ulObjType = 0;
    hr = m_pDefaultStore->OpenEntry(pval->Value.bin.cb, reinterpret_cast<LPENTRYID>(pval->Value.bin.lpb),
        nullptr, MAPI_MODIFY, &ulObjType, reinterpret_cast<LPUNKNOWN*>(&pfldrSubtree));
    MAPIFreeBuffer(pval);
    if (FAILED(hr)) {
        TraceMapiResult("OpenEntry", hr);
        return hr;
    }

    CString strName;
    strName.LoadString(IDS_INBOX);
    IMAPIFolder* pfldr = nullptr;
    hr = pfldrSubtree->CreateFolder(FOLDER_GENERIC, strName, nullptr, nullptr, OPEN_IF_EXISTS, &pfldr);
    pfldrSubtree->Release();
    if (FAILED(hr)) {
        TraceMapiResult("CreateFolder", hr);
        return hr;
    }
    // Kept open for writing, unlike the folders in CreateFolderEntryID, because this one lives on
    // as m_pfldrInBox.
    hr = pfldr->SaveChanges(KEEP_OPEN_READWRITE);
    if (FAILED(hr)) {
        TraceMapiResult("SaveChanges", hr);
        pfldr->Release();
        return hr;
    }
    hr = GetOneProp(pfldr, PR_ENTRYID, &pval);
    TraceGetProps(hr);
    if (FAILED(hr)) {
        pfldr->Release();
        return hr;
    }
    // Without an identifier nothing can be registered, but the open folder still serves as the
    // inbox.
    if (pval->ulPropTag == PR_ENTRYID) {
        hr = m_pDefaultStore->SetReceiveFolder(
            "IPM", 0, pval->Value.bin.cb, reinterpret_cast<LPENTRYID>(pval->Value.bin.lpb));
        MAPIFreeBuffer(pval);
        if (FAILED(hr)) {
            TraceMapiResult("SetReceiveFolder", hr);
            pfldr->Release();
            return hr;
        }
    } else {
        MAPIFreeBuffer(pval);
    }
    m_pfldrInBox = pfldr;
    return S_OK;
}

HRESULT CHeronApp::GetSentMailEntryID()
{
    LPSPropValue pval = nullptr;
    HRESULT hr = GetOneProp(m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID, &pval);
    TraceGetProps(hr);
    if (FAILED(hr))
        return hr;
    // A success code with another tag means no sent-mail folder is recorded; E_FAIL makes
    // OpenStdMAPIResources stop.
    if (pval->ulPropTag != PR_IPM_SENTMAIL_ENTRYID) {
        MAPIFreeBuffer(pval);
        return E_FAIL;
    }
    LPVOID pv = nullptr;
    SCODE sc = MAPIAllocateBuffer(pval->Value.bin.cb, &pv);
    if (FAILED(sc)) {
        MAPIFreeBuffer(pval);
        return MAPI_SCODE(sc);
    }
    // The identifier lies in pval's allocation, so it needs its own buffer to outlast the free
    // below. The members are set last, so a failure leaves them untouched.
    std::memcpy(pv, pval->Value.bin.lpb, pval->Value.bin.cb);
    m_cbEntryIDSentMail = pval->Value.bin.cb;
    m_pEntryIDSentMail = static_cast<LPENTRYID>(pv);
    MAPIFreeBuffer(pval);
    return S_OK;
}
