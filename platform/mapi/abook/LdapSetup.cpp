// Finding, making and checking a profile's directory services.
#include "mapi/abook/LdapSetup.h"

#include "mapi/abook/LdapService.h"
#include "mapi/abook/LdapSettings.h"

namespace tlv::mapi::abook {

mapi::ServiceConfig* FindOrAddLdapService(
    mapi::ProfileConfig& profile, const std::string& uri, std::string& why)
{
    // Checked before the search, so a bad address is refused even if a service already holds it.
    if (!IsValidLdapUri(uri)) {
        why = "the directory address '" + uri
            + "' is not an ldap://HOST[:PORT] or ldaps://HOST[:PORT] address";
        return nullptr;
    }
    // URIs are compared as text, so the same server with a trailing slash counts as another
    // directory.
    for (mapi::ServiceConfig& s : profile.services)
        if (s.provider == kLdapProviderName && s.Get(kLdapUriSetting) == uri)
            return &s;
    RegisterLdapProvider();
    const mapi::ServiceProvider* provider = mapi::FindServiceProvider(kLdapProviderName);
    mapi::ServiceConfig fresh;
    fresh.provider = kLdapProviderName;
    fresh.id = "Directory";
    // The first free name wins: "Directory", then "Directory2", "Directory3" and so on.
    for (int n = 2; profile.FindService(fresh.id); ++n)
        fresh.id = "Directory" + std::to_string(n);
    // The hook gives the service its Uid. The service joins the profile only afterwards, so a
    // failure leaves profile.services as it was.
    if (!provider || FAILED(provider->createService(profile, fresh))) {
        why = "the directory service cannot be made";
        return nullptr;
    }
    fresh.settings[kLdapUriSetting] = uri;
    profile.services.push_back(std::move(fresh));
    // Points into profile.services; adding or removing services later may invalidate it.
    return &profile.services.back();
}

bool SetLdapDirectory(mapi::ServiceConfig& service, const std::optional<std::string>& base,
    const std::optional<std::string>& bindDn, std::string& why)
{
    // An absent value leaves the setting alone, while an empty base is stored and then refused by
    // the check.
    if (base)
        service.settings[kLdapBaseSetting] = *base;
    if (bindDn) {
        if (bindDn->empty())
            service.settings.erase(kLdapBindDnSetting);
        else
            service.settings[kLdapBindDnSetting] = *bindDn;
    }
    // Filled only for the check and then discarded.
    SLdapSettings settings;
    return LdapSettingsFrom(service, settings, why);
}

} // namespace tlv::mapi::abook
