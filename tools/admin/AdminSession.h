// A logon of telvane-admin to one profile: the session, the default store opened for writing with
// its standard folders, the address book on demand, and the session pump that runs the spooler.
#pragma once

#include "ComPtr.h"
#include "StandardFolders.h"

#include "mapi/Provider.h"

#include <chrono>
#include <string>

namespace tlv::admin {

// MAPIInitialize for the life of the object.
class MapiRuntime {
public:
    MapiRuntime();
    ~MapiRuntime();
    MapiRuntime(const MapiRuntime&) = delete;
    MapiRuntime& operator=(const MapiRuntime&) = delete;
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr = S_OK;
};

class AdminSession {
public:
    AdminSession() = default;
    ~AdminSession();
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    // Logs on to the named profile (never the logon dialog, never a new profile) and opens its
    // default store with the standard folders. On failure prints why and returns kExitError.
    int Logon(const std::string& profile);

    IMAPISession* Session() const { return m_session.get(); }
    IMsgStore* Store() const { return m_store.get(); }
    const SStandardFolders& Folders() const { return m_folders; }
    const std::string& ProfileName() const { return m_strProfile; }
    // The session's address book; null (with a message printed) when it cannot be opened.
    IAddrBook* AddressBook();

    // Opens a folder or message of the store by entry identifier.
    HRESULT OpenEntry(const std::vector<BYTE>& eid, ULONG ulFlags, ULONG& type, LPUNKNOWN* lppUnk) const;
    HRESULT OpenFolder(const std::vector<BYTE>& eid, ComPtr<IMAPIFolder>& folder) const;

    // Runs the session pump until done() holds or nothing has happened for `quiet` while the
    // spooler has no work (the pump's idle poll still looks at the mailbox). Returns done().
    template<class Done> bool PumpUntil(Done done, std::chrono::milliseconds quiet);

private:
    std::string m_strProfile;
    ComPtr<IMAPISession> m_session;
    ComPtr<IMsgStore> m_store;
    ComPtr<IAddrBook> m_adrBook;
    SStandardFolders m_folders;
};

// One pass of the session pump: providers' pending work and queued notifications.
void PumpOnce();
// Whether the spooler of this process wants the pump again at once.
bool SpoolerBusy();

template<class Done> bool AdminSession::PumpUntil(Done done, std::chrono::milliseconds quiet)
{
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
        PumpOnce();
        if (done())
            return true;
        if (SpoolerBusy()) {
            idleSince = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() - idleSince >= quiet)
            return done();
    }
}

} // namespace tlv::admin
