// The shared base of every provider object with properties. PropObject implements IMAPIProp's
// behaviour over a PropBag (GetProps with PT_ERROR values and MAPI_W_ERRORS_RETURNED, GetPropList,
// SetProps and DeleteProps with problem arrays, SaveChanges, GetLastError, CopyTo/CopyProps) with
// hooks for computed properties, read-only properties and persistence; MAPIPropT<Interface> binds it
// to an interface of the IMAPIProp family with reference counting.
#pragma once

#include "mapi/ComObject.h"
#include "mapi/MapiProp.h"
#include "mapi/PropBag.h"

#include <string>
#include <vector>

namespace tlv::mapi {

class PropObject {
public:
    virtual ~PropObject() = default;

    HRESULT GetLastErrorImpl(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError);
    HRESULT SaveChangesImpl(ULONG ulFlags);
    HRESULT GetPropsImpl(
        LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray);
    HRESULT GetPropListImpl(ULONG ulFlags, LPSPropTagArray* lppPropTagArray);
    HRESULT OpenPropertyImpl(
        ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk);
    HRESULT SetPropsImpl(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems);
    HRESULT DeletePropsImpl(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems);
    // Copies every property (except lpExcludeProps) to lpDestObj, an IMAPIProp; MAPI_MOVE deletes them here.
    HRESULT CopyToImpl(
        LPSPropTagArray lpExcludeProps, LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems);
    HRESULT CopyPropsImpl(
        LPSPropTagArray lpIncludeProps, LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems);

    PropBag& Bag() { return m_bag; }
    const PropBag& Bag() const { return m_bag; }
    // Without write access SetProps, DeleteProps and SaveChanges fail with MAPI_E_NO_ACCESS.
    void SetWritable(bool fWritable) { m_fWritable = fWritable; }
    bool IsWritable() const { return m_fWritable; }
    // Remembers the text GetLastError gives for the result hr.
    void SetLastError(HRESULT hr, std::string text);

protected:
    // A computed property (PR_ENTRYID, PR_OBJECT_TYPE, counts ...): fill *lpProp, data linked to lpParent,
    // and return S_OK; MAPI_E_NOT_FOUND when ulPropTag is not computed (the bag is consulted then).
    // The tag's type may be PT_UNSPECIFIED.
    virtual HRESULT GetComputedProp(ULONG ulPropTag, LPVOID lpParent, LPSPropValue lpProp);
    // The tags of the computed properties the object has now (for GetPropList and GetProps(NULL)).
    virtual void GetComputedTags(std::vector<ULONG>& tags);
    // S_OK when value may be set; otherwise the problem code (MAPI_E_COMPUTED, MAPI_E_INVALID_TYPE,
    // MAPI_E_TOO_BIG ...). The base refuses nothing beyond types that cannot be stored.
    virtual SCODE CheckSetProp(const SPropValue& value);
    virtual SCODE CheckDeleteProp(ULONG ulPropTag);
    // Persists the bag's changes (ChangedTags, DeletedIds). On success the base clears the change
    // record and, without KEEP_OPEN_READWRITE, drops write access. The base has nothing to persist.
    virtual HRESULT OnSaveChanges(ULONG ulFlags);
    virtual HRESULT OnOpenProperty(
        ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk);
    // The component name GetLastError reports.
    virtual const char* ComponentName() const { return "Telvane messaging"; }

private:
    PropBag m_bag;
    bool m_fWritable = true;
    HRESULT m_hrLast = S_OK;
    std::string m_strLastError;
};

// The end of a SetProps that collected problems: a caller that asked for the array gets it; for
// one that did not, a single refused value is the call's result and refusals among several give
// MAPI_W_ERRORS_RETURNED (the array is freed). hr: the call's result so far.
HRESULT HandOutProblems(
    HRESULT hr, ULONG cValues, LPSPropProblemArray problems, LPSPropProblemArray* lppProblems);

template<class Interface> class MAPIPropT : public UnknownT<Interface>, public PropObject {
public:
    STDMETHODIMP GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) override
    {
        return GetLastErrorImpl(hResult, ulFlags, lppMAPIError);
    }
    STDMETHODIMP SaveChanges(ULONG ulFlags) override { return SaveChangesImpl(ulFlags); }
    STDMETHODIMP GetProps(
        LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray) override
    {
        return GetPropsImpl(lpPropTagArray, ulFlags, lpcValues, lppPropArray);
    }
    STDMETHODIMP GetPropList(ULONG ulFlags, LPSPropTagArray* lppPropTagArray) override
    {
        return GetPropListImpl(ulFlags, lppPropTagArray);
    }
    STDMETHODIMP OpenProperty(
        ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk) override
    {
        return OpenPropertyImpl(ulPropTag, lpiid, ulInterfaceOptions, ulFlags, lppUnk);
    }
    STDMETHODIMP SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override
    {
        return SetPropsImpl(cValues, lpPropArray, lppProblems);
    }
    STDMETHODIMP DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) override
    {
        return DeletePropsImpl(lpPropTagArray, lppProblems);
    }
    STDMETHODIMP CopyTo(ULONG, LPCIID, LPSPropTagArray lpExcludeProps, ULONG_PTR, LPMAPIPROGRESS, LPCIID,
        LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems) override
    {
        return CopyToImpl(lpExcludeProps, lpDestObj, ulFlags, lppProblems);
    }
    STDMETHODIMP CopyProps(LPSPropTagArray lpIncludeProps, ULONG_PTR, LPMAPIPROGRESS, LPCIID,
        LPVOID lpDestObj, ULONG ulFlags, LPSPropProblemArray* lppProblems) override
    {
        return CopyPropsImpl(lpIncludeProps, lpDestObj, ulFlags, lppProblems);
    }
    STDMETHODIMP GetNamesFromIDs(LPSPropTagArray*, LPGUID, ULONG, ULONG*, LPMAPINAMEID**) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP GetIDsFromNames(ULONG, LPMAPINAMEID*, ULONG, LPSPropTagArray*) override
    {
        return MAPI_E_NO_SUPPORT;
    }

protected:
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMAPIProp) || UnknownT<Interface>::SupportsInterface(riid);
    }
};

} // namespace tlv::mapi
