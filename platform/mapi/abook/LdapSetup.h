// Changes to a profile's LDAP directory services, checked the one way every caller (the admin
// tool, the program's account options) needs: a directory is found by its URI or made with the
// provider's create hook, and its settings are checked before they are kept.
#pragma once

#include "mapi/Providers.h"

#include <optional>
#include <string>

namespace tlv::mapi::abook {

// The profile's directory service for uri, added to profile.services when it has none. nullptr
// with why when the URI is not a directory address or the service cannot be made.
mapi::ServiceConfig* FindOrAddLdapService(
    mapi::ProfileConfig& profile, const std::string& uri, std::string& why);

// Sets what is given of the base DN and the bind DN (an empty bind DN: anonymous), then checks the
// service's settings. false with why when they cannot be used (the settings are left as set).
bool SetLdapDirectory(mapi::ServiceConfig& service, const std::optional<std::string>& base,
    const std::optional<std::string>& bindDn, std::string& why);

} // namespace tlv::mapi::abook
