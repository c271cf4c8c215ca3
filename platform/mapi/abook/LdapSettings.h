// What an LDAP directory service of a profile names: server, base, bind DN, security, timeout,
// and how they are kept in the service's settings. The bind password is never among them.
#pragma once

#include "mapi/Providers.h"

#include <chrono>
#include <string>

namespace tlv::mapi::abook {

enum class LdapSecurity {
    StartTls, // ldap:// upgraded with STARTTLS before the bind (the default for ldap://)
    Tls, // ldaps:// (the default for ldaps://)
    None, // plain, only when the service says so
};

struct SLdapSettings {
    std::string strUri; // ldap://host[:port] or ldaps://host[:port]
    std::string strBase; // the DN searches start from
    std::string strBindDn; // empty: anonymous
    std::string strPassword; // the bind password (in memory only)
    std::string strCaFile; // empty: the system's certificate authorities
    std::string strName; // the container's display name
    LdapSecurity security = LdapSecurity::StartTls;
    std::chrono::milliseconds timeout { 5000 }; // every network operation
    int cPageSize = 500; // entries per page of a listing
    std::string strUnusable; // set: why the service's settings cannot be used (nothing connects)
};

// Keys of the service's settings in profiles.ini.
inline constexpr const char* kLdapUriSetting = "Uri";
inline constexpr const char* kLdapBaseSetting = "Base";
inline constexpr const char* kLdapBindDnSetting = "BindDn";
inline constexpr const char* kLdapCaFileSetting = "CaFile";
inline constexpr const char* kLdapSecuritySetting = "Security"; // starttls, tls or none
inline constexpr const char* kLdapTimeoutSetting = "TimeoutSeconds";
inline constexpr const char* kLdapNameSetting = "DisplayName";

// The settings a service names (password empty). false with why when one is missing or invalid.
bool LdapSettingsFrom(const mapi::ServiceConfig& service, SLdapSettings& out, std::string& why);
// Checks a URI (ldap:// or ldaps://, a host, an optional port, nothing else).
bool IsValidLdapUri(const std::string& uri);
const char* LdapSecurityName(LdapSecurity s);
bool LdapSecurityFromName(const std::string& name, LdapSecurity& out);

} // namespace tlv::mapi::abook
