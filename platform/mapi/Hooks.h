// Registration points for the subsystem's dialogs, which platform/mapiui fills in at start: the
// logon dialog and the address book's Address, Details, NewEntry and name-resolution dialogs.
// Without a registered dialog the logon fails with MAPI_E_USER_CANCEL and the address book's
// dialogs with MAPI_E_NO_SUPPORT.
#pragma once

#include "mapi/AddrBook.h"

#include <functional>
#include <string>
#include <vector>

namespace tlv::mapi {

struct LogonDialogRequest {
    std::string requestedProfile; // the name asked for, possibly empty or unknown
    std::vector<std::string> profiles; // the profiles in profiles.ini
    std::string defaultProfile;
};
// Lets the user choose a profile (the dialog may make one with HrCreateProfile). out chosen: its
// name. MAPI_E_USER_CANCEL when cancelled.
using LogonDialogFn
    = std::function<HRESULT(ULONG_PTR ulUIParam, const LogonDialogRequest& request, std::string& chosen)>;
void SetLogonDialog(LogonDialogFn fn);
const LogonDialogFn& GetLogonDialog();

struct AddressBookDialogs {
    // IAddrBook::Address: in/out *lppAdrList, the recipients before and after.
    std::function<HRESULT(
        IAddrBook* lpAdrBook, ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList)>
        address;
    // IAddrBook::Details for one entry.
    std::function<HRESULT(IAddrBook* lpAdrBook, ULONG_PTR* lpulUIParam, LPFNDISMISS lpfnDismiss,
        LPVOID lpvDismissContext, ULONG cbEntryID, LPENTRYID lpEntryID, LPFNBUTTON lpfButtonCallback,
        LPVOID lpvButtonContext, LPCSTR lpszButtonText, ULONG ulFlags)>
        details;
    // IAddrBook::NewEntry. out (optional): the new entry's identifier.
    std::function<HRESULT(IAddrBook* lpAdrBook, ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer,
        LPENTRYID lpEIDContainer, ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
        LPENTRYID* lppEIDNewEntry)>
        newEntry;
    // Lets the user pick the entry for one unresolved or ambiguous name. entry holds the values as
    // typed, lpCandidates the matches found (possibly none). out *lpcValues, *lppProps: the chosen
    // entry's values (a MAPIAllocateBuffer block). MAPI_E_USER_CANCEL when cancelled.
    std::function<HRESULT(IAddrBook* lpAdrBook, ULONG_PTR ulUIParam, LPCSTR lpszNewEntryTitle,
        const ADRENTRY& entry, LPSRowSet lpCandidates, ULONG* lpcValues, LPSPropValue* lppProps)>
        resolveName;
};
void SetAddressBookDialogs(AddressBookDialogs dialogs);
const AddressBookDialogs& GetAddressBookDialogs();

} // namespace tlv::mapi
