// The logon of telvane-admin to a profile and the default store it works on, reached only through
// MAPILogon, the session's stores table and the store's interfaces.
#include "AdminSession.h"
#include "Names.h"

#include "Report.h"

#include "mapi/postoffice/Transport.h"

#include <chrono>

namespace tlv::admin {

// Starts and stops MAPI for the process, logs on to a named profile, and opens its default store
// for the commands to use. A MapiRuntime has to exist before AdminSession::Logon and outlive the
// session, since the logon needs MAPI initialized. Logon fills the session, store and standard
// folders in that order, and the address book and entry helpers rely on it having succeeded.
MapiRuntime::MapiRuntime()
{
    m_hr = MAPIInitialize(nullptr);
    // The tool runs the spooler itself and waits for it, so it need not wait between looks.
    // A command-line tool may wait for another process's lock on the post office, as the window
    // may not.
    if (SUCCEEDED(m_hr)) {
        tlv::mapi::postoffice::SetSpoolerIdleInterval(std::chrono::milliseconds(0));
        tlv::mapi::postoffice::SetSpoolerLockWait(std::chrono::seconds(5));
    }
}

MapiRuntime::~MapiRuntime()
{
    // Only a successful MAPIInitialize may be paired with MAPIUninitialize.
    if (SUCCEEDED(m_hr))
        MAPIUninitialize();
}

void PumpOnce()
{
    // Delivers the notifications now waiting, on the calling thread.
    HrDispatchNotifications(0);
}
bool SpoolerBusy()
{
    return tlv::mapi::postoffice::SpoolersBusy();
}

AdminSession::~AdminSession()
{
    // The address book and the store came from the session, so they are released before it logs
    // off. The session may be null here when Logon failed early or was not called.
    m_adrBook.reset();
    m_store.reset();
    if (m_session)
        m_session->Logoff(0, LOGOFF_ORDERLY, 0);
    m_session.reset();
}

int AdminSession::Logon(const std::string& profile)
{
    m_strProfile = profile;
    if (int rc = RefuseControlChars("profile name", profile))
        return rc;
    mapi::ProfileFile file;
    if (FAILED(file.Load()))
        return Fail("the profiles file cannot be read: " + file.ErrorText());
    // Looked up before the logon so that a mistyped name gets a plain message with a hint and not
    // a MAPI error code.
    if (!file.Find(profile))
        return Fail("no profile named " + Quoted(profile) + " (see 'telvane-admin profile list')");
    HRESULT hr = MAPILogon(0, profile.c_str(), nullptr, MAPI_NEW_SESSION | MAPI_EXTENDED, 0, m_session.put());
    if (FAILED(hr)) {
        std::string why = mapi::GetLastLogonErrorText();
        return FailHr("cannot log on to profile " + Quoted(profile) + (why.empty() ? "" : ": " + why), hr);
    }

    ComPtr<IMAPITable> stores;
    RowSet rows;
    // The order of the columns fixes the indexes used below: lpProps[0] is the entry identifier,
    // lpProps[1] the default store mark.
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
    if (FAILED(hr = m_session->GetMsgStoresTable(0, stores.put()))
        || FAILED(
            hr = HrQueryAllRows(stores.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, rows.put())))
        return FailHr("profile " + Quoted(profile) + ": its message stores cannot be listed", hr);
    if (rows.size() == 0)
        return Fail("profile " + Quoted(profile) + " has no message store");
    // Stays 0 when no row is marked as default, so the first store is then used.
    ULONG pick = 0;
    for (ULONG i = 0; i < rows.size(); ++i) {
        const SPropValue* p = rows[i].lpProps;
        // A column without a value comes back with an error type in its tag, so the tag is
        // compared before the value is read.
        if (p[1].ulPropTag == PR_DEFAULT_STORE && p[1].Value.b) {
            pick = i;
            break;
        }
    }
    const SPropValue& eid = rows[pick].lpProps[0];
    if (eid.ulPropTag != PR_ENTRYID)
        return Fail("profile " + Quoted(profile) + ": its default store has no identifier");
    // The identifier still points into rows, which must stay alive until this call returns.
    hr = m_session->OpenMsgStore(0, eid.Value.bin.cb, reinterpret_cast<LPENTRYID>(eid.Value.bin.lpb), nullptr,
        MDB_WRITE, m_store.put());
    if (FAILED(hr))
        return FailHr("profile " + Quoted(profile) + ": its message store cannot be opened", hr);
    std::string error;
    if (FAILED(hr = HrEnsureStandardFolders(m_store.get(), m_folders, error)))
        return FailHr("profile " + Quoted(profile) + ": " + error, hr);
    return kExitOk;
}

// Opens the address book on first use and keeps it. On failure it prints the error and returns
// null, and the next call tries again. The pointer belongs to the session object, so callers must
// not release it.
IAddrBook* AdminSession::AddressBook()
{
    if (!m_adrBook) {
        HRESULT hr = m_session->OpenAddressBook(0, nullptr, 0, m_adrBook.put());
        if (FAILED(hr)) {
            FailHr("profile " + Quoted(m_strProfile) + ": the address book cannot be opened", hr);
            return nullptr;
        }
    }
    return m_adrBook.get();
}

HRESULT AdminSession::OpenEntry(
    const std::vector<BYTE>& eid, ULONG ulFlags, ULONG& type, LPUNKNOWN* lppUnk) const
{
    // An empty identifier is passed as null, which MAPI takes to mean the store's root folder. The
    // const_cast is there because the MAPI signature takes a pointer to non-const.
    return m_store->OpenEntry(static_cast<ULONG>(eid.size()),
        eid.empty() ? nullptr : reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(eid.data())), nullptr, ulFlags,
        &type, lppUnk);
}

HRESULT AdminSession::OpenFolder(const std::vector<BYTE>& eid, ComPtr<IMAPIFolder>& folder) const
{
    ULONG type = 0;
    HRESULT hr = OpenEntry(eid, MAPI_MODIFY, type, folder.putUnknown());
    // An identifier may name a message as well as a folder. The pointer is dropped in that case,
    // so a caller cannot use another kind of object as a folder.
    if (SUCCEEDED(hr) && type != MAPI_FOLDER) {
        folder.reset();
        hr = MAPI_E_INVALID_ENTRYID;
    }
    return hr;
}

} // namespace tlv::admin
