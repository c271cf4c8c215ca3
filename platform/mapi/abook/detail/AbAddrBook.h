// The session's IAddrBook over its address-book providers (the directory and the personal address
// book, in profile order): the root container, routing of entry identifiers, name resolution over
// the search path, one-off addresses, and the dialogs registered by the dialogs layer.
#pragma once

#include "mapi/abook/detail/AbProvider.h"

#include <memory>
#include <vector>

namespace tlv::mapi::abook {

class CAbAddrBook : public mapi::MAPIPropT<IAddrBook> {
public:
    // out *lppAdrBook: a new address book with one reference.
    static HRESULT Create(std::vector<std::shared_ptr<CAbProvider>> providers, LPADRBOOK* lppAdrBook);

    STDMETHODIMP OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;
    STDMETHODIMP CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2,
        LPENTRYID lpEntryID2, ULONG ulFlags, ULONG* lpulResult) override;
    STDMETHODIMP Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP Unadvise(ULONG) override { return MAPI_E_NO_SUPPORT; }
    // MAPI_E_INVALID_PARAMETER for an invalid address type or an address the type refuses.
    STDMETHODIMP CreateOneOff(LPCSTR lpszName, LPCSTR lpszAdrType, LPCSTR lpszAddress, ULONG ulFlags,
        ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    STDMETHODIMP NewEntry(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer, LPENTRYID lpEIDContainer,
        ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
        LPENTRYID* lppEIDNewEntry) override;
    // Every entry without PR_ENTRYID is resolved over the search path (ResolveText); values the
    // caller gave (PR_RECIPIENT_TYPE ...) stay. With MAPI_DIALOG and a registered resolution
    // dialog, each ambiguous or unknown name is offered to it (cancel: MAPI_E_USER_CANCEL at once).
    // Names still unresolved give MAPI_E_AMBIGUOUS_RECIP when one is ambiguous, else
    // MAPI_E_NOT_FOUND; the others are resolved in any case.
    STDMETHODIMP ResolveName(
        ULONG_PTR ulUIParam, ULONG ulFlags, LPCSTR lpszNewEntryTitle, LPADRLIST lpAdrList) override;
    STDMETHODIMP Address(ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList) override;
    STDMETHODIMP Details(ULONG_PTR* lpulUIParam, LPFNDISMISS lpfnDismiss, LPVOID lpvDismissContext,
        ULONG cbEntryID, LPENTRYID lpEntryID, LPFNBUTTON lpfButtonCallback, LPVOID lpvButtonContext,
        LPCSTR lpszButtonText, ULONG ulFlags) override;
    STDMETHODIMP RecipOptions(ULONG_PTR, ULONG, LPADRENTRY) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP QueryDefaultRecipOpt(LPCSTR, ULONG, ULONG*, LPSPropValue*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP GetPAB(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    STDMETHODIMP SetPAB(ULONG, LPENTRYID) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP GetDefaultDir(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    STDMETHODIMP SetDefaultDir(ULONG, LPENTRYID) override { return MAPI_E_NO_SUPPORT; }
    // The containers that hold recipients, every level, in provider order: PR_ENTRYID, PR_DISPLAY_NAME.
    STDMETHODIMP GetSearchPath(ULONG ulFlags, LPSRowSet* lppSearchPath) override;
    STDMETHODIMP SetSearchPath(ULONG, LPSRowSet) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP PrepareRecips(ULONG, LPSPropTagArray, LPADRLIST) override { return MAPI_E_NO_SUPPORT; }

protected:
    bool SupportsInterface(REFIID riid) const override;
    const char* ComponentName() const override { return "Telvane address book"; }

private:
    CAbProvider* ProviderOf(ULONG cbEntryID, const ENTRYID* lpEntryID) const;
    void SearchPath(std::vector<SAbContainerRow>& out) const;

    std::vector<std::shared_ptr<CAbProvider>> m_providers;
};

} // namespace tlv::mapi::abook
