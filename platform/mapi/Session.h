// The session: MAPIInitialize/MAPIUninitialize, MAPILogon and IMAPISession, which routes entry
// identifiers to the providers of the profile, and the pump that delivers notifications.
#pragma once

#include "mapi/AddrBook.h"
#include "mapi/MapiStatus.h"
#include "mapi/MsgStore.h"

#include <string>

struct IMAPISession : IUnknown {
    STDMETHOD(GetLastError)(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) PURE;
    // out *lppTable: one row per message store of the profile, with PR_ENTRYID, PR_DISPLAY_NAME,
    // PR_DEFAULT_STORE, PR_PROVIDER_DISPLAY, PR_MDB_PROVIDER, PR_RESOURCE_FLAGS, PR_INSTANCE_KEY,
    // PR_OBJECT_TYPE.
    STDMETHOD(GetMsgStoresTable)(ULONG ulFlags, LPMAPITABLE* lppTable) PURE;
    // ulFlags MDB_WRITE opens for writing. out *lppMDB: the store.
    STDMETHOD(OpenMsgStore)
    (ULONG_PTR ulUIParam, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        LPMDB* lppMDB) PURE;
    // out *lppAdrBook: the session's address book (the same object each time, one reference added).
    STDMETHOD(OpenAddressBook)
    (ULONG_PTR ulUIParam, LPCIID lpInterface, ULONG ulFlags, LPADRBOOK* lppAdrBook) PURE;
    STDMETHOD(GetStatusTable)(ULONG ulFlags, LPMAPITABLE* lppTable) PURE;
    // Opens any object of the profile by identifier, routed to its provider.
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
    // out: the identifier of the logged-on user's own address-book entry (a MAPIAllocateBuffer block).
    STDMETHOD(QueryIdentity)(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) PURE;
    // LOGOFF_ORDERLY finishes pending work first. The session object stays valid until released.
    STDMETHOD(Logoff)(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG ulReserved) PURE;
    STDMETHOD(SetDefaultStore)(ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) PURE;

protected:
    ~IMAPISession() = default;
};

// Starts the subsystem; calls nest, each one balanced by MAPIUninitialize. lpMapiInit may be NULL.
HRESULT MAPIInitialize(LPVOID lpMapiInit);
void MAPIUninitialize();

// Logs on to a profile. An empty or NULL name takes the default profile (creating it with its
// services on first run); MAPI_LOGON_UI lets the logon dialog choose when the name is unknown or no
// profile exists (MAPI_E_USER_CANCEL when it is cancelled or none is registered); without it an
// unknown profile gives MAPI_E_LOGON_FAILED. Without MAPI_NEW_SESSION an open session of the same
// profile in this process is shared. out *lppSession: the session, one reference.
HRESULT MAPILogon(ULONG_PTR ulUIParam, LPCSTR lpszProfileName, LPCSTR lpszPassword, FLAGS flFlags,
    ULONG ulReserved, LPMAPISESSION* lppSession);

// The name of the profile a session of this process was logged on to. MAPI_E_INVALID_PARAMETER
// for a null or unknown session. out name.
HRESULT HrGetSessionProfileName(LPMAPISESSION lpSession, std::string& name);

// The session pump: runs the providers' pending work (changes made by other processes, spooler
// work) and delivers every queued notification to its advise sink, on the calling thread. Nothing
// is delivered anywhere else. Returns S_OK; ulFlags is 0.
HRESULT HrDispatchNotifications(ULONG ulFlags);
