// The address-book interfaces: IAddrBook (the session's one address book over its providers),
// IABContainer, IMailUser and IDistList.
#pragma once

#include "mapi/MapiProp.h"
#include "mapi/MapiTable.h"

struct IAddrBook : IMAPIProp {
    // cbEntryID 0 opens the root container. out *lpulObjType: MAPI_ABCONT, MAPI_MAILUSER, MAPI_DISTLIST.
    STDMETHOD(OpenEntry)
    (ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
        LPUNKNOWN* lppUnk) PURE;
    STDMETHOD(CompareEntryIDs)
    (ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2, ULONG ulFlags,
        ULONG* lpulResult) PURE;
    STDMETHOD(Advise)
    (ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
        ULONG* lpulConnection) PURE;
    STDMETHOD(Unadvise)(ULONG ulConnection) PURE;
    // out: the identifier of a one-off address (a MAPIAllocateBuffer block).
    STDMETHOD(CreateOneOff)
    (LPCSTR lpszName, LPCSTR lpszAdrType, LPCSTR lpszAddress, ULONG ulFlags, ULONG* lpcbEntryID,
        LPENTRYID* lppEntryID) PURE;
    // Runs the new-entry dialog; out (optional): the new entry's identifier.
    STDMETHOD(NewEntry)
    (ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer, LPENTRYID lpEIDContainer,
        ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
        LPENTRYID* lppEIDNewEntry) PURE;
    // Resolves every entry of lpAdrList without PR_ENTRYID in place; ulFlags MAPI_DIALOG allows the
    // resolution dialog for names that are ambiguous or unknown.
    STDMETHOD(ResolveName)
    (ULONG_PTR ulUIParam, ULONG ulFlags, LPCSTR lpszNewEntryTitle, LPADRLIST lpAdrList) PURE;
    // Runs the addressing dialog; in/out *lppAdrList: the recipients before and after.
    STDMETHOD(Address)(ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList) PURE;
    STDMETHOD(Details)
    (ULONG_PTR* lpulUIParam, LPFNDISMISS lpfnDismiss, LPVOID lpvDismissContext, ULONG cbEntryID,
        LPENTRYID lpEntryID, LPFNBUTTON lpfButtonCallback, LPVOID lpvButtonContext, LPCSTR lpszButtonText,
        ULONG ulFlags) PURE;
    STDMETHOD(RecipOptions)(ULONG_PTR ulUIParam, ULONG ulFlags, LPADRENTRY lpRecip) PURE;
    STDMETHOD(QueryDefaultRecipOpt)
    (LPCSTR lpszAdrType, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppOptions) PURE;
    STDMETHOD(GetPAB)(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) PURE;
    STDMETHOD(SetPAB)(ULONG cbEntryID, LPENTRYID lpEntryID) PURE;
    STDMETHOD(GetDefaultDir)(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) PURE;
    STDMETHOD(SetDefaultDir)(ULONG cbEntryID, LPENTRYID lpEntryID) PURE;
    // out *lppSearchPath: the containers searched by ResolveName, in order (PR_ENTRYID, PR_DISPLAY_NAME).
    STDMETHOD(GetSearchPath)(ULONG ulFlags, LPSRowSet* lppSearchPath) PURE;
    STDMETHOD(SetSearchPath)(ULONG ulFlags, LPSRowSet lpSearchPath) PURE;
    STDMETHOD(PrepareRecips)(ULONG ulFlags, LPSPropTagArray lpPropTagArray, LPADRLIST lpRecipList) PURE;

protected:
    ~IAddrBook() = default;
};

struct IABContainer : IMAPIContainer {
    // lpEntryID names a template (PR_DEF_CREATE_MAILUSER, PR_DEF_CREATE_DL). out: the new entry.
    STDMETHOD(CreateEntry)
    (ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulCreateFlags, LPMAPIPROP* lppMAPIPropEntry) PURE;
    STDMETHOD(CopyEntries)
    (LPENTRYLIST lpEntries, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) PURE;
    STDMETHOD(DeleteEntries)(LPENTRYLIST lpEntries, ULONG ulFlags) PURE;
    // Resolves the entries whose lpFlagList state is MAPI_UNRESOLVED; sets MAPI_RESOLVED or MAPI_AMBIGUOUS.
    STDMETHOD(ResolveNames)
    (LPSPropTagArray lpPropTagArray, ULONG ulFlags, LPADRLIST lpAdrList, LPFlagList lpFlagList) PURE;

protected:
    ~IABContainer() = default;
};

struct IMailUser : IMAPIProp {
protected:
    ~IMailUser() = default;
};

struct IDistList : IMAPIContainer {
    STDMETHOD(CreateEntry)
    (ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulCreateFlags, LPMAPIPROP* lppMAPIPropEntry) PURE;
    STDMETHOD(CopyEntries)
    (LPENTRYLIST lpEntries, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) PURE;
    STDMETHOD(DeleteEntries)(LPENTRYLIST lpEntries, ULONG ulFlags) PURE;
    STDMETHOD(ResolveNames)
    (LPSPropTagArray lpPropTagArray, ULONG ulFlags, LPADRLIST lpAdrList, LPFlagList lpFlagList) PURE;

protected:
    ~IDistList() = default;
};
