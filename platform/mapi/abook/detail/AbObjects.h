// The address book's MAPI objects shared by both providers: a read-only mail user (directory
// entries and one-off addresses) and the common base of its containers, which answers the
// container calls the address book does not serve.
#pragma once

#include "mapi/Provider.h"
#include "mapi/abook/PabDatabase.h"

#include <type_traits>
#include <vector>

// The warning of a call that did only part of its work (DeleteEntries with entries not there).
#ifndef MAPI_W_PARTIAL_COMPLETION
#define MAPI_W_PARTIAL_COMPLETION MAKE_MAPI_S(0x680)
#endif

namespace tlv::mapi::abook {

// Columns of every hierarchy table of the address book.
std::vector<ULONG> HierarchyColumns();
// Columns a new contents table shows.
std::vector<ULONG> ContentsColumns();

// A mail user whose values are fixed: SetProps, DeleteProps and SaveChanges give MAPI_E_NO_ACCESS.
class CAbReadOnlyUser : public mapi::MAPIPropT<IMailUser> {
public:
    // out *lppUser: a new object with one reference showing props.
    static HRESULT Create(const std::vector<SPabProp>& props, CAbReadOnlyUser** lppUser);

protected:
    bool SupportsInterface(REFIID riid) const override;
    const char* ComponentName() const override { return "Telvane address book"; }
};

// Defaults for the calls of IMAPIContainer and IABContainer that address-book containers do not
// support, and the interface list. Interface is IABContainer or IDistList.
template<class Interface> class CAbContainerBase : public mapi::MAPIPropT<Interface> {
public:
    // No identifier opens the container itself; entries open through the address book or the session.
    STDMETHODIMP OpenEntry(
        ULONG cbEntryID, LPENTRYID, LPCIID lpInterface, ULONG, ULONG* lpulObjType, LPUNKNOWN* lppUnk) override
    {
        if (!lpulObjType || !lppUnk)
            return MAPI_E_INVALID_PARAMETER;
        *lppUnk = nullptr;
        if (cbEntryID != 0)
            return MAPI_E_NO_SUPPORT;
        if (!lpInterface) {
            this->AddRef();
            *lppUnk = static_cast<Interface*>(this);
        } else if (HRESULT hr = this->QueryInterface(*lpInterface, reinterpret_cast<void**>(lppUnk));
                   FAILED(hr)) {
            return hr;
        }
        *lpulObjType = std::is_same_v<Interface, IDistList> ? MAPI_DISTLIST : MAPI_ABCONT;
        return S_OK;
    }
    STDMETHODIMP SetSearchCriteria(LPSRestriction, LPENTRYLIST, ULONG) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP GetSearchCriteria(ULONG, LPSRestriction*, LPENTRYLIST*, ULONG*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP CopyEntries(LPENTRYLIST, ULONG_PTR, LPMAPIPROGRESS, ULONG) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP CreateEntry(ULONG, LPENTRYID, ULONG, LPMAPIPROP*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP DeleteEntries(LPENTRYLIST, ULONG) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP ResolveNames(LPSPropTagArray, ULONG, LPADRLIST, LPFlagList) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable) override
    {
        // A container without subcontainers has an empty hierarchy table.
        (void)ulFlags;
        if (!lppTable)
            return MAPI_E_INVALID_PARAMETER;
        return mapi::HrCreateTable(std::make_shared<mapi::MemoryRowSource>(HierarchyColumns()), lppTable);
    }

protected:
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMAPIContainer) || IsEqualIID(riid, IID_IABContainer)
            || mapi::MAPIPropT<Interface>::SupportsInterface(riid);
    }
    const char* ComponentName() const override { return "Telvane address book"; }
};

} // namespace tlv::mapi::abook
