// The provider registry: store, address-book and transport providers register by name with a hook
// that creates a new profile's files for the service and a hook that logs the service on for a
// session. The services of a profile name their provider. What a logged-on service offers the
// session (stores, entry identifiers, identity) is a ProviderSession.
#pragma once

#include "mapi/Session.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi {

enum class ServiceKind { MessageStore, AddressBook, Transport };

// One service of a profile, as profiles.ini keeps it: "<id>.Provider=<name>" and "<id>.<key>=<value>".
struct ServiceConfig {
    std::string id; // unique in the profile, e.g. "Store"
    std::string provider; // the registered provider's name, e.g. "telvane.store"
    std::map<std::string, std::string> settings;

    std::string Get(const std::string& key, const std::string& fallback = {}) const;
};

struct ProfileConfig {
    std::string name;
    std::map<std::string, std::string> settings; // profile-wide, e.g. "DisplayName", "Mailbox"
    std::vector<ServiceConfig> services; // in logon order

    std::string Get(const std::string& key, const std::string& fallback = {}) const;
    const ServiceConfig* FindService(const std::string& id) const;
};

// A row of the session's message-stores table.
struct StoreInfo {
    std::vector<BYTE> entryId; // routed back to this service's OpenMsgStore
    std::string displayName;
    std::string providerDisplay;
    MAPIUID mdbProvider {}; // PR_MDB_PROVIDER
    ULONG ulResourceFlags = 0; // STATUS_DEFAULT_STORE is added for the default store
    bool fDefault = false;
};

// A service logged on in a session. The session routes to it every entry identifier whose MAPIUID
// it owns. Calls come from the session's thread only.
class ProviderSession {
public:
    virtual ~ProviderSession() = default;

    virtual bool OwnsEntryUid(const MAPIUID& uid) const = 0;
    // Opens an object by an identifier this service owns (the session has checked the header).
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        ULONG* lpulObjType, LPUNKNOWN* lppUnk);
    // Both identifiers carry a MAPIUID this service owns. The default compares the bytes.
    virtual HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2,
        LPENTRYID lpEntryID2, ULONG ulFlags, ULONG* lpulResult);
    // Message stores: the rows this service adds to the message-stores table.
    virtual void GetStores(std::vector<StoreInfo>& stores);
    virtual HRESULT OpenMsgStore(ULONG_PTR ulUIParam, ULONG cbEntryID, LPENTRYID lpEntryID,
        LPCIID lpInterface, ULONG ulFlags, LPMDB* lppMDB);
    // The user's own address-book entry, when this service knows it; MAPI_E_NOT_FOUND otherwise.
    virtual HRESULT QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID);
    // The session logs off (LOGOFF_ORDERLY: finish pending work). The object may live on while
    // objects it made are still held.
    virtual void Logoff(ULONG ulFlags);
};

struct LogonContext {
    const ProfileConfig& profile;
    const ServiceConfig& service;
    IMAPISession* lpSession; // no reference added; valid until Logoff
    ULONG_PTR ulUIParam;
    ULONG ulFlags; // MAPILogon's flags
};

struct ServiceProvider {
    std::string name; // unique, e.g. "telvane.store"
    ServiceKind kind = ServiceKind::MessageStore;
    std::string displayName; // e.g. "Personal Folders"
    bool fDefaultService = false; // part of every new profile, in registration order
    // Makes the service's files for a new profile and records its settings in service.settings
    // (service.id and service.provider are filled in). Must not overwrite existing files it did not make.
    std::function<HRESULT(const ProfileConfig& profile, ServiceConfig& service)> createService;
    // Logs the service on. out session: the logged-on service.
    std::function<HRESULT(const LogonContext& context, std::shared_ptr<ProviderSession>& session)> logon;
};

// MAPI_E_COLLISION when the name is taken; MAPI_E_INVALID_PARAMETER without a name or logon hook.
HRESULT RegisterServiceProvider(ServiceProvider provider);
void UnregisterServiceProvider(const std::string& name);
void UnregisterAllServiceProviders();
// null when none has that name. The pointer stays valid until the provider is unregistered.
const ServiceProvider* FindServiceProvider(const std::string& name);
std::vector<std::string> ServiceProviderNames(); // in registration order

// Registers the subsystem's own providers (store, address book, post office). MAPIInitialize calls
// it once; names already registered are kept.
void RegisterDefaultProviders();

// Builds the session's IAddrBook over its address-book services (in profile order). Without a
// factory OpenAddressBook gives MAPI_E_NO_SUPPORT.
using AddressBookFactory = std::function<HRESULT(IMAPISession* lpSession,
    const std::vector<std::shared_ptr<ProviderSession>>& addressBooks, LPADRBOOK* lppAdrBook)>;
void SetAddressBookFactory(AddressBookFactory factory);
const AddressBookFactory& GetAddressBookFactory();

} // namespace tlv::mapi
