// IMAPIProp's behaviour over a property bag, shared by every provider object.
#include "mapi/PropObject.h"

#include "mapi/detail/PropTypes.h"
#include "mapi/detail/ValueCopy.h"

#include <algorithm>
#include <cstring>

namespace tlv::mapi {
namespace {

// A property object keeps a value of every type the subsystem knows but PT_ERROR, multi-valued
// where the subsystem keeps that form.
bool StorableType(ULONG type)
{
    const detail::SPropTypeTraits* t = detail::FindPropType(type);
    if (!t)
        return false;
    // The & binds tighter than ?:, so a tag with MV_FLAG is judged by fMulti alone and a
    // single-valued one by the PT_ERROR test.
    return type & MV_FLAG ? t->fMulti : t->type != PT_ERROR;
}

// out *lppProblems: the problems in a new block, or NULL when there are none.
HRESULT ReturnProblems(const std::vector<SPropProblem>& problems, LPSPropProblemArray* lppProblems)
{
    // A caller that passes no pointer loses the details and still gets S_OK; HandOutProblems
    // serves overrides that want to report them.
    if (!lppProblems)
        return S_OK;
    *lppProblems = nullptr;
    if (problems.empty())
        return S_OK;
    void* p = nullptr;
    SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropProblemArray(problems.size())), &p);
    if (sc != S_OK)
        return sc;
    auto* arr = static_cast<LPSPropProblemArray>(p);
    arr->cProblem = static_cast<ULONG>(problems.size());
    std::copy(problems.begin(), problems.end(), arr->aProblem);
    *lppProblems = arr;
    // Refused values do not fail the call: the array alone tells of them.
    return S_OK;
}

} // namespace

void PropObject::SetLastError(HRESULT hr, std::string text)
{
    m_hrLast = hr;
    m_strLastError = std::move(text);
}

HRESULT PropObject::GetLastErrorImpl(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError)
{
    if (!lppMAPIError)
        return MAPI_E_INVALID_PARAMETER;
    *lppMAPIError = nullptr;
    if (ulFlags & MAPI_UNICODE)
        return MAPI_E_BAD_CHARWIDTH;
    // Only the most recently remembered result has a text. Asking about another one succeeds with
    // a null error structure.
    if (hResult != m_hrLast || m_strLastError.empty())
        return S_OK;
    void* p = nullptr;
    SCODE sc = MAPIAllocateBuffer(sizeof(MAPIERROR), &p);
    if (sc != S_OK)
        return sc;
    auto* err = static_cast<LPMAPIERROR>(p);
    *err = {};
    err->ulVersion = MAPI_ERROR_VERSION;
    err->ulLowLevelError = static_cast<ULONG>(m_hrLast);
    // Both strings are allocated as part of the block p, so the caller frees everything with one
    // MAPIFreeBuffer, as does the failure path here.
    if ((sc = detail::CopyTextMore(m_strLastError, p, &err->lpszError)) != S_OK
        || (sc = detail::CopyTextMore(ComponentName(), p, &err->lpszComponent)) != S_OK) {
        MAPIFreeBuffer(p);
        return sc;
    }
    *lppMAPIError = err;
    return S_OK;
}

HRESULT PropObject::SaveChangesImpl(ULONG ulFlags)
{
    if (!m_fWritable)
        return MAPI_E_NO_ACCESS;
    HRESULT hr = OnSaveChanges(ulFlags);
    // A failed save leaves the change record and write access in place, so the next SaveChanges
    // still has the same changes to persist. A warning counts as success and is passed on.
    if (FAILED(hr))
        return hr;
    m_bag.ClearChanges();
    if (!(ulFlags & KEEP_OPEN_READWRITE))
        m_fWritable = false;
    return hr;
}

// Works out the list of tags, then fills one slot per tag in the same order. All data hangs off
// the one returned block, so a single MAPIFreeBuffer releases it.
HRESULT PropObject::GetPropsImpl(
    LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray)
{
    if (!lpcValues || !lppPropArray)
        return MAPI_E_INVALID_PARAMETER;
    *lpcValues = 0;
    *lppPropArray = nullptr;
    if (ulFlags & MAPI_UNICODE)
        return MAPI_E_BAD_CHARWIDTH;
    std::vector<ULONG> tags;
    if (lpPropTagArray) {
        // A null list means every property, but a list with no tags is an error. CopyToImpl
        // returns early on an empty list for this reason.
        if (lpPropTagArray->cValues == 0)
            return MAPI_E_INVALID_PARAMETER;
        tags.assign(lpPropTagArray->aulPropTag, lpPropTagArray->aulPropTag + lpPropTagArray->cValues);
    } else {
        // Computed tags go first, and a bag tag with the same identifier is left out, so each
        // stored property that is also computed is reported once, as the computed one.
        GetComputedTags(tags);
        for (ULONG t : m_bag.Tags())
            if (std::none_of(tags.begin(), tags.end(), [&](ULONG c) { return PROP_ID(c) == PROP_ID(t); }))
                tags.push_back(t);
        if (tags.empty())
            return S_OK;
    }
    void* block = nullptr;
    SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(tags.size() * sizeof(SPropValue)), &block);
    if (sc != S_OK)
        return sc;
    auto* out = static_cast<LPSPropValue>(block);
    bool fErrors = false;
    for (size_t i = 0; i < tags.size(); ++i) {
        ULONG tag = tags[i];
        out[i] = {};
        // The computed value wins over a stored one. Only MAPI_E_NOT_FOUND leads on to the bag;
        // another failure from the hook becomes the slot's error.
        HRESULT hr = GetComputedProp(tag, block, &out[i]);
        if (hr == MAPI_E_NOT_FOUND) {
            const SPropValue* v = m_bag.Find(tag);
            hr = v ? PropCopyMore(&out[i], const_cast<LPSPropValue>(v), block) : MAPI_E_NOT_FOUND;
        }
        // The slot is cleared first because a failed copy may have partly filled it. A request for
        // 0x3001001E that finds nothing comes back as 0x3001000A with MAPI_E_NOT_FOUND in
        // Value.err.
        if (FAILED(hr)) {
            out[i] = {};
            out[i].ulPropTag = CHANGE_PROP_TYPE(tag, PT_ERROR);
            out[i].Value.err = hr;
        }
        // The finished tag is tested, not hr, so a hook that returns S_OK with a PT_ERROR value
        // also turns the result into MAPI_W_ERRORS_RETURNED.
        fErrors |= PROP_TYPE(out[i].ulPropTag) == PT_ERROR;
    }
    *lpcValues = static_cast<ULONG>(tags.size());
    *lppPropArray = out;
    return fErrors ? MAPI_W_ERRORS_RETURNED : S_OK;
}

HRESULT PropObject::GetPropListImpl(ULONG ulFlags, LPSPropTagArray* lppPropTagArray)
{
    if (!lppPropTagArray)
        return MAPI_E_INVALID_PARAMETER;
    *lppPropTagArray = nullptr;
    if (ulFlags & MAPI_UNICODE)
        return MAPI_E_BAD_CHARWIDTH;
    std::vector<ULONG> tags;
    GetComputedTags(tags);
    // Uses the same merge by identifier as GetPropsImpl with a null list, so both report the same
    // tags in the same order.
    for (ULONG t : m_bag.Tags())
        if (std::none_of(tags.begin(), tags.end(), [&](ULONG c) { return PROP_ID(c) == PROP_ID(t); }))
            tags.push_back(t);
    TagArrayPtr arr = MakeTagArray(tags);
    if (!arr)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *lppPropTagArray = arr.release();
    return S_OK;
}

HRESULT PropObject::OpenPropertyImpl(
    ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk)
{
    if (!lppUnk || !lpiid)
        return MAPI_E_INVALID_PARAMETER;
    *lppUnk = nullptr;
    // Write access matters only when the caller asks to modify or create; opening for reading goes
    // through to the hook regardless.
    if ((ulFlags & (MAPI_MODIFY | MAPI_CREATE)) && !m_fWritable)
        return MAPI_E_NO_ACCESS;
    return OnOpenProperty(ulPropTag, lpiid, ulInterfaceOptions, ulFlags, lppUnk);
}

HRESULT PropObject::SetPropsImpl(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems)
{
    if (lppProblems)
        *lppProblems = nullptr;
    if (cValues == 0 || !lpPropArray)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_fWritable)
        return MAPI_E_NO_ACCESS;
    std::vector<SPropProblem> problems;
    for (ULONG i = 0; i < cValues; ++i) {
        const SPropValue& v = lpPropArray[i];
        ULONG type = PROP_TYPE(v.ulPropTag);
        // Values that GetProps reported as errors are passed back unchanged by callers: skip them.
        if (type == PT_ERROR)
            continue;
        // The checks run from general to specific, so CheckSetProp sees only storable types, and
        // strings, GUIDs and non-empty binaries with their pointers present. A binary of zero
        // length may have a null pointer.
        SCODE sc = S_OK;
        if (PROP_ID(v.ulPropTag) == PROP_ID_NULL || PROP_ID(v.ulPropTag) == PROP_ID_INVALID)
            sc = MAPI_E_INVALID_PARAMETER;
        else if (!StorableType(type))
            sc = MAPI_E_INVALID_TYPE;
        else if ((type == PT_BINARY && v.Value.bin.cb && !v.Value.bin.lpb)
            || (type == PT_STRING8 && !v.Value.lpszA) || (type == PT_UNICODE && !v.Value.lpszW)
            || (type == PT_CLSID && !v.Value.lpguid))
            sc = MAPI_E_INVALID_PARAMETER;
        else
            sc = CheckSetProp(v);
        if (sc == S_OK)
            sc = m_bag.Set(v);
        if (sc != S_OK) {
            // Running out of memory ends the whole call without a problem array. Values set before
            // this one stay in the bag.
            if (sc == MAPI_E_NOT_ENOUGH_MEMORY)
                return sc;
            // The index is the position in the caller's array, counting skipped PT_ERROR entries:
            // a refusal of the third value is recorded as 2.
            problems.push_back({ i, v.ulPropTag, sc });
        }
    }
    return ReturnProblems(problems, lppProblems);
}

HRESULT PropObject::DeletePropsImpl(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems)
{
    if (lppProblems)
        *lppProblems = nullptr;
    if (!lpPropTagArray)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_fWritable)
        return MAPI_E_NO_ACCESS;
    std::vector<SPropProblem> problems;
    for (ULONG i = 0; i < lpPropTagArray->cValues; ++i) {
        ULONG tag = lpPropTagArray->aulPropTag[i];
        // The hook can refuse before the bag is touched. A property the bag lacks is also listed
        // as a problem, with MAPI_E_NOT_FOUND, and the loop goes on.
        SCODE sc = CheckDeleteProp(tag);
        if (sc == S_OK)
            sc = m_bag.Delete(tag);
        if (sc != S_OK)
            problems.push_back({ i, tag, sc });
    }
    return ReturnProblems(problems, lppProblems);
}

HRESULT PropObject::CopyPropsImpl(
    LPSPropTagArray lpIncludeProps, LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems)
{
    if (lppProblems)
        *lppProblems = nullptr;
    if (!lpIncludeProps || !lpDestObj)
        return MAPI_E_INVALID_PARAMETER;
    // The void pointer carries no type, so the caller must pass exactly an IMAPIProp pointer;
    // nothing is queried here.
    auto* dest = static_cast<LPMAPIPROP>(lpDestObj);
    ULONG c = 0;
    LPSPropValue values = nullptr;
    // MAPI_W_ERRORS_RETURNED is not a failure, so absent properties do not stop the copy.
    HRESULT hr = GetPropsImpl(lpIncludeProps, 0, &c, &values);
    if (FAILED(hr))
        return hr;
    // Values absent here are skipped by SetProps (PT_ERROR).
    hr = dest->SetProps(c, values, lppProblems);
    // Freed before the result is examined, so that both outcomes release the values.
    MAPIFreeBuffer(values);
    if (FAILED(hr))
        return hr;
    if (ulFlags & MAPI_MOVE) {
        if (!m_fWritable)
            return MAPI_E_NO_ACCESS;
        for (ULONG i = 0; i < lpIncludeProps->cValues; ++i)
            m_bag.Delete(lpIncludeProps->aulPropTag[i]);
    }
    return S_OK;
}

HRESULT PropObject::CopyToImpl(
    LPSPropTagArray lpExcludeProps, LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems)
{
    if (lppProblems)
        *lppProblems = nullptr;
    if (!lpDestObj)
        return MAPI_E_INVALID_PARAMETER;
    std::vector<ULONG> tags;
    // Only stored properties are candidates: computed ones belong to this object and are not
    // carried over. Exclusion compares identifiers and ignores the type.
    for (ULONG t : m_bag.Tags()) {
        bool excluded = false;
        for (ULONG i = 0; lpExcludeProps && i < lpExcludeProps->cValues; ++i)
            excluded |= PROP_ID(lpExcludeProps->aulPropTag[i]) == PROP_ID(t);
        if (!excluded)
            tags.push_back(t);
    }
    if (tags.empty())
        return S_OK;
    TagArrayPtr arr = MakeTagArray(tags);
    if (!arr)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    return CopyPropsImpl(arr.get(), lpDestObj, ulFlags, lppProblems);
}

HRESULT PropObject::GetComputedProp(ULONG, LPVOID, LPSPropValue)
{
    // This code is what sends GetPropsImpl on to the bag.
    return MAPI_E_NOT_FOUND;
}

void PropObject::GetComputedTags(std::vector<ULONG>&) { }

SCODE PropObject::CheckSetProp(const SPropValue&)
{
    // Any other code from an override becomes the value's entry in the problem array.
    return S_OK;
}

SCODE PropObject::CheckDeleteProp(ULONG)
{
    return S_OK;
}

HRESULT PropObject::OnSaveChanges(ULONG)
{
    // Success here still makes SaveChangesImpl clear the change record, so an object that has
    // storage must override this.
    return S_OK;
}

HRESULT PropObject::OnOpenProperty(ULONG, LPCIID, ULONG, ULONG, LPUNKNOWN*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT HandOutProblems(
    HRESULT hr, ULONG cValues, LPSPropProblemArray problems, LPSPropProblemArray* lppProblems)
{
    // Ownership of the array, which may be null, passes to the caller, and hr stays as it was.
    if (lppProblems) {
        *lppProblems = problems;
        return hr;
    }
    // One value refused with MAPI_E_COMPUTED returns that code; one refused out of three returns
    // MAPI_W_ERRORS_RETURNED.
    if (problems && problems->cProblem)
        hr = cValues == 1 ? problems->aProblem[0].scode : MAPI_W_ERRORS_RETURNED;
    MAPIFreeBuffer(problems);
    return hr;
}

} // namespace tlv::mapi
