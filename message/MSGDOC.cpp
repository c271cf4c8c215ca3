// CMessageDoc's property accessors: one property of the message read into a plain value or
// written from one, with the defaults and failure traces every part of the form relies on.
#include "message/MSGDOC.h"

#include "app/heron.h"
#include "mapisupport/MAPIERR.h"

#include <cstring>

// Gives the form typed access to single properties of the message in m_pMsg. The readers fetch
// through ReadOne, check the type that came back with HasType, convert the value and free the
// buffer. A failed call returns its status and leaves the caller's variable untouched, while a
// value of another type succeeds with 0 or an empty string. The scalar writers share WriteOne; the
// string and sent-mail writers build a value with its data in one allocated block. Apart from the
// destructor, the code uses m_pMsg without a null check, so a message must be set first.
IMPLEMENT_DYNCREATE(CMessageDoc, COleDocument)

namespace {

// The readers' one-entry tag array; its tag is replaced on every call (hence not re-entrant).
SizedSPropTagArray(1, s_tagaOne) = { 1, { PR_NULL } };
// The save-copy flag's own array.
SizedSPropTagArray(1, s_tagaSentMail) = { 1, { PR_SENTMAIL_ENTRYID } };

// GetProps of ulPropTag into *ppval, traced on failure. out *ppval: the values to free, null on
// failure.
HRESULT ReadOne(IMessage* pMsg, ULONG ulPropTag, LPSPropValue* ppval)
{
    s_tagaOne.aulPropTag[0] = ulPropTag;
    ULONG cValues = 0;
    *ppval = nullptr;
    HRESULT hr = pMsg->GetProps(LPSPROPTAGARRAY_OF(s_tagaOne), 0, &cValues, ppval);
    if (FAILED(hr)) {
        TraceMapiResult("GetProps", hr);
        *ppval = nullptr;
    } else if (cValues != 1) {
        // Not the one value asked for: treated as a value of another type.
        MAPIFreeBuffer(*ppval);
        *ppval = nullptr;
    }
    // A success status can come with a null *ppval, when the count was not 1. Callers therefore
    // test the value through HasType before using it.
    return hr;
}

bool HasType(LPSPropValue pval, ULONG ulPropType)
{
    // GetProps reports a property it cannot give by putting PT_ERROR in the returned tag's type,
    // so this comparison also catches a missing property, not just one of a different type.
    return pval && PROP_TYPE(pval->ulPropTag) == ulPropType;
}

HRESULT WriteOne(IMessage* pMsg, SPropValue& val)
{
    HRESULT hr = pMsg->SetProps(1, &val, nullptr);
    if (FAILED(hr))
        TraceMapiResult("SetProps", hr);
    return hr;
}

} // namespace

CMessageDoc::~CMessageDoc()
{
    // The document gives up one reference to the message here, so whoever sets m_pMsg must leave
    // it a reference of its own.
    if (m_pMsg) {
        m_pMsg->Release();
        m_pMsg = nullptr;
    }
}

HRESULT CMessageDoc::GetBoolProp(ULONG ulPropTag, int* pb)
{
    LPSPropValue pval = nullptr;
    HRESULT hr = ReadOne(m_pMsg, ulPropTag, &pval);
    if (FAILED(hr))
        return hr;
    *pb = HasType(pval, PT_BOOLEAN) ? (pval->Value.b ? TRUE : FALSE) : 0;
    MAPIFreeBuffer(pval);
    return hr;
}

HRESULT CMessageDoc::GetIntProp(ULONG ulPropTag, int* pn)
{
    LPSPropValue pval = nullptr;
    HRESULT hr = ReadOne(m_pMsg, ulPropTag, &pval);
    if (FAILED(hr))
        return hr;
    *pn = HasType(pval, PT_LONG) ? int(pval->Value.l) : 0;
    MAPIFreeBuffer(pval);
    return hr;
}

HRESULT CMessageDoc::GetLongProp(ULONG ulPropTag, LONG* pl)
{
    int n = 0;
    HRESULT hr = GetIntProp(ulPropTag, &n);
    // The local n keeps *pl unchanged when the read fails.
    if (SUCCEEDED(hr))
        *pl = n;
    return hr;
}

HRESULT CMessageDoc::GetStringProp(ULONG ulPropTag, CString* pstr)
{
    LPSPropValue pval = nullptr;
    HRESULT hr = ReadOne(m_pMsg, ulPropTag, &pval);
    if (FAILED(hr))
        return hr;
    if (HasType(pval, PT_STRING8) && pval->Value.lpszA)
        *pstr = pval->Value.lpszA;
    else
        pstr->Empty();
    MAPIFreeBuffer(pval);
    return hr;
}

HRESULT CMessageDoc::GetDateProp(ULONG ulPropTag, CString* pstr)
{
    LPSPropValue pval = nullptr;
    HRESULT hr = ReadOne(m_pMsg, ulPropTag, &pval);
    if (FAILED(hr))
        return hr;
    SYSTEMTIME st {};
    // The time is shown as stored, with no conversion to local time. The day is padded with a
    // blank and the rest with zeros: 5 March 1996, 9:07:03 becomes " 5/03/1996 09:07:03".
    if (HasType(pval, PT_SYSTIME) && ::FileTimeToSystemTime(&pval->Value.ft, &st)) {
        char sz[64];
        ::wsprintf(sz, "%2d/%02d/%02d %02d:%02d:%02d", int(st.wDay), int(st.wMonth), int(st.wYear),
            int(st.wHour), int(st.wMinute), int(st.wSecond));
        *pstr = sz;
    } else {
        pstr->Empty();
    }
    MAPIFreeBuffer(pval);
    return hr;
}

HRESULT CMessageDoc::SetBoolProp(ULONG ulPropTag, int b)
{
    SPropValue val {};
    val.ulPropTag = ulPropTag;
    val.Value.b = static_cast<unsigned short>(b & 0xFFFF);
    return WriteOne(m_pMsg, val);
}

HRESULT CMessageDoc::SetIntProp(ULONG ulPropTag, int n)
{
    SPropValue val {};
    val.ulPropTag = ulPropTag;
    val.Value.l = n;
    return WriteOne(m_pMsg, val);
}

HRESULT CMessageDoc::SetLongProp(ULONG ulPropTag, LONG l)
{
    return SetIntProp(ulPropTag, int(l));
}

HRESULT CMessageDoc::SetStringProp(ULONG ulPropTag, LPCSTR psz)
{
    if (!psz)
        psz = "";
    size_t cch = std::strlen(psz) + 1;
    LPVOID pv = nullptr;
    // One block holds the property value followed by its text, so a single MAPIFreeBuffer releases
    // both. For "Hi", cch is 3 with the terminator, and the block is sizeof(SPropValue) + 3 bytes.
    if (FAILED(MAPIAllocateBuffer(ULONG(sizeof(SPropValue) + cch), &pv)))
        return E_OUTOFMEMORY;
    auto* pval = static_cast<LPSPropValue>(pv);
    std::memset(pval, 0, sizeof(SPropValue));
    char* pszCopy = reinterpret_cast<char*>(pval + 1);
    std::memcpy(pszCopy, psz, cch);
    pval->ulPropTag = ulPropTag;
    pval->Value.lpszA = pszCopy;
    HRESULT hr = m_pMsg->SetProps(1, pval, nullptr);
    MAPIFreeBuffer(pv);
    if (FAILED(hr))
        TraceMapiResult("SetProps", hr);
    return hr;
}

BOOL CMessageDoc::GetSaveCopyFlag()
{
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    HRESULT hr = m_pMsg->GetProps(LPSPROPTAGARRAY_OF(s_tagaSentMail), 0, &cValues, &pval);
    if (FAILED(hr)) {
        TraceMapiResult("GetProps", hr);
        return FALSE;
    }
    // The flag is read from the entry's length: SetSaveCopyFlag clears it by writing a zero-length
    // entry identifier, so finding the property is not enough.
    BOOL fSaveCopy = cValues == 1 && pval && pval->ulPropTag == PR_SENTMAIL_ENTRYID && pval->Value.bin.cb > 0;
    MAPIFreeBuffer(pval);
    return fSaveCopy;
}

HRESULT CMessageDoc::SetSaveCopyFlag(int fSaveCopy)
{
    // With no sent-mail identifier in theApp the length is 0 even when fSaveCopy is set, and
    // GetSaveCopyFlag would then read such a value as FALSE.
    ULONG cb = fSaveCopy ? theApp.m_cbEntryIDSentMail : 0;
    LPVOID pv = nullptr;
    if (FAILED(MAPIAllocateBuffer(ULONG(sizeof(SPropValue) + cb), &pv)))
        return E_OUTOFMEMORY;
    auto* pval = static_cast<LPSPropValue>(pv);
    std::memset(pval, 0, sizeof(SPropValue));
    pval->ulPropTag = PR_SENTMAIL_ENTRYID;
    pval->Value.bin.cb = cb;
    pval->Value.bin.lpb = nullptr;
    if (cb > 0) {
        auto* pb = reinterpret_cast<LPBYTE>(pval + 1);
        // The identifier is copied right behind the value structure, inside the same block, so it
        // stays valid until the block is freed after SetProps.
        std::memcpy(pb, theApp.m_pEntryIDSentMail, cb);
        pval->Value.bin.lpb = pb;
    }
    HRESULT hr = m_pMsg->SetProps(1, pval, nullptr);
    MAPIFreeBuffer(pv);
    if (FAILED(hr)) {
        TraceMapiResult("SetProps", hr);
        return hr;
    }
    return S_OK;
}

void CMessageDoc::AssertValid() const
{
    COleDocument::AssertValid();
}

void CMessageDoc::Dump(CDumpContext& dc) const
{
    COleDocument::Dump(dc);
}
