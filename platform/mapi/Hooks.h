// Registration points for the subsystem's dialogs, which platform/mapiui fills in at start: the
// logon dialog, the address book's Address, Details, NewEntry and name-resolution dialogs and the
// receipt question. Without a registered dialog the logon fails with MAPI_E_USER_CANCEL, the
// address book's dialogs with MAPI_E_NO_SUPPORT, and a receipt that would be asked about is not sent.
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

// The consent question asked before a receipt report is sent (Send, Don't Send, and a box to
// remember the answer).
enum class ReceiptAnswer { Send, DontSend };

struct SReceiptQuestion {
    std::string profile; // the profile whose user is asked
    std::string subject; // of the message just read
    std::string senderName; // who asked for the receipt
    std::string senderAddress;
};

// out answer; out fRemember: TRUE when the user ticked the box to remember the answer (the
// profile's Receipts setting then becomes "always" or "never"). A failure counts as Don't Send.
using ReceiptDialogFn = std::function<HRESULT(
    ULONG_PTR ulUIParam, const SReceiptQuestion& question, ReceiptAnswer& answer, bool& fRemember)>;
void SetReceiptDialog(ReceiptDialogFn fn);
const ReceiptDialogFn& GetReceiptDialog();

} // namespace tlv::mapi
