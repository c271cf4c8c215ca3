// The base of the store's objects with properties (the store, its folders, messages and
// attachments): the interfaces QueryInterface hands out beyond IMAPIProp's, the store's name in
// GetLastError, and SetProps with the store's problem reporting.
#pragma once

#include "mapi/store/detail/SetPropsReport.h"

namespace tlv::mapi::store {

template<class Interface, const IID&... Iids> class StorePropT : public mapi::MAPIPropT<Interface> {
public:
    STDMETHODIMP SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override
    {
        return SetPropsReporting(*this, cValues, lpPropArray, lppProblems);
    }

protected:
    const char* ComponentName() const final { return "Telvane message store"; }
    bool SupportsInterface(REFIID riid) const final
    {
        return (IsEqualIID(riid, Iids) || ...) || mapi::MAPIPropT<Interface>::SupportsInterface(riid);
    }
};

} // namespace tlv::mapi::store
