// The provider registry and the default behaviour of a logged-on service.
#include "mapi/Providers.h"

#include "mapi/Memory.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace tlv::mapi {
namespace {

// A list, so that pointers handed out stay valid while other providers come and go.
std::list<ServiceProvider>& Registry()
{
    // Built on first use, so a provider registered during static initialisation of another source
    // file finds the list ready.
    static std::list<ServiceProvider> providers;
    return providers;
}

AddressBookFactory& Factory()
{
    static AddressBookFactory factory;
    return factory;
}

std::string Lookup(
    const std::map<std::string, std::string>& m, const std::string& key, const std::string& fallback)
{
    // A key that is present with an empty value yields that empty text, not the fallback.
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

} // namespace

std::string ServiceConfig::Get(const std::string& key, const std::string& fallback) const
{
    return Lookup(settings, key, fallback);
}

std::string ProfileConfig::Get(const std::string& key, const std::string& fallback) const
{
    return Lookup(settings, key, fallback);
}

const ServiceConfig* ProfileConfig::FindService(const std::string& id) const
{
    // The pointer returned refers into the services vector, so it lasts only until that vector
    // changes. With duplicate ids the first one wins.
    for (const ServiceConfig& s : services)
        if (s.id == id)
            return &s;
    return nullptr;
}

HRESULT ProviderSession::OpenEntry(ULONG, LPENTRYID, LPCIID, ULONG, ULONG*, LPUNKNOWN*)
{
    return MAPI_E_UNKNOWN_ENTRYID;
}

// Compares the identifiers byte by byte. Lengths are tested first, which keeps memcmp within both
// buffers, and a null identifier equals nothing, not even another null. A provider whose
// identifiers can differ in bytes yet name the same object must override this.
HRESULT ProviderSession::CompareEntryIDs(
    ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2, ULONG, ULONG* lpulResult)
{
    if (!lpulResult)
        return MAPI_E_INVALID_PARAMETER;
    *lpulResult = cbEntryID1 == cbEntryID2 && lpEntryID1 && lpEntryID2
        && std::memcmp(lpEntryID1, lpEntryID2, cbEntryID1) == 0;
    return S_OK;
}

void ProviderSession::GetStores(std::vector<StoreInfo>&) { }

HRESULT ProviderSession::OpenMsgStore(ULONG_PTR, ULONG, LPENTRYID, LPCIID, ULONG, LPMDB*)
{
    return MAPI_E_UNKNOWN_ENTRYID;
}

HRESULT ProviderSession::QueryIdentity(ULONG*, LPENTRYID*)
{
    return MAPI_E_NOT_FOUND;
}

void ProviderSession::Logoff(ULONG) { }

HRESULT RegisterServiceProvider(ServiceProvider provider)
{
    if (provider.name.empty() || !provider.logon)
        return MAPI_E_INVALID_PARAMETER;
    // Names stay unique, so a lookup by name can mean only one provider.
    if (FindServiceProvider(provider.name))
        return MAPI_E_COLLISION;
    Registry().push_back(std::move(provider));
    return S_OK;
}

void UnregisterServiceProvider(const std::string& name)
{
    // Pointers from FindServiceProvider to the removed entry become invalid, while those to other
    // entries stay good. An unknown name changes nothing.
    Registry().remove_if([&](const ServiceProvider& p) { return p.name == name; });
}

void UnregisterAllServiceProviders()
{
    Registry().clear();
}

const ServiceProvider* FindServiceProvider(const std::string& name)
{
    for (const ServiceProvider& p : Registry())
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<std::string> ServiceProviderNames()
{
    // Names come out in registration order, since new entries are added at the end.
    std::vector<std::string> names;
    for (const ServiceProvider& p : Registry())
        names.push_back(p.name);
    return names;
}

void SetAddressBookFactory(AddressBookFactory factory)
{
    Factory() = std::move(factory);
}

const AddressBookFactory& GetAddressBookFactory()
{
    // The reference is to the one stored factory, so a later SetAddressBookFactory shows through
    // it.
    return Factory();
}

} // namespace tlv::mapi
