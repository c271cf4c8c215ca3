// Reading an LDAP service's settings.
#include "mapi/abook/LdapSettings.h"

#include "ole/EnumTable.h"

#include <cctype>
#include <cstdlib>

namespace tlv::mapi::abook {

bool IsValidLdapUri(const std::string& uri)
{
    std::string rest;
    if (uri.rfind("ldap://", 0) == 0)
        rest = uri.substr(7);
    else if (uri.rfind("ldaps://", 0) == 0)
        rest = uri.substr(8);
    else
        return false;
    // Only one slash is dropped; a second one, or a path, stays in the text and fails the checks
    // on host or port.
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    std::string host = rest, port;
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos)
            return false;
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':')
                return false;
            port = rest.substr(close + 2);
        }
    } else if (auto colon = rest.find(':'); colon != std::string::npos) {
        // Splitting at the first colon refuses an IPv6 address without brackets: "fe80::1" gives
        // port ":1", which is not all digits.
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty())
            return false;
    }
    if (host.empty())
        return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' || c == ']'
                || c == ':'))
            return false;
    // Five digits at most keep the value within int for atoi; the range check below then refuses 0
    // and 65536 to 99999.
    if (port.size() > 5)
        return false;
    for (char c : port)
        if (c < '0' || c > '9')
            return false;
    return port.empty() || (std::atoi(port.c_str()) > 0 && std::atoi(port.c_str()) < 65536);
}

const char* LdapSecurityName(LdapSecurity s)
{
    // The order follows LdapSecurity, whose value picks the entry.
    static constexpr const char* kNames[] = { "starttls", "tls", "none" };
    return EnumTableEntry<LdapSecurity::None>(kNames, s, "starttls");
}

bool LdapSecurityFromName(const std::string& name, LdapSecurity& out)
{
    // Goes through LdapSecurityName so that both directions share one table. The match is exact,
    // so "TLS" is refused, and out keeps its value when nothing matches.
    for (LdapSecurity s : { LdapSecurity::StartTls, LdapSecurity::Tls, LdapSecurity::None })
        if (name == LdapSecurityName(s)) {
            out = s;
            return true;
        }
    return false;
}

bool LdapSettingsFrom(const mapi::ServiceConfig& service, SLdapSettings& out, std::string& why)
{
    // Clears what an earlier use left. On failure out holds the fields read up to that point, not
    // a usable set.
    out = {};
    out.strUri = service.Get(kLdapUriSetting);
    out.strBase = service.Get(kLdapBaseSetting);
    out.strBindDn = service.Get(kLdapBindDnSetting);
    out.strCaFile = service.Get(kLdapCaFileSetting);
    if (!IsValidLdapUri(out.strUri)) {
        why = "the directory's address \"" + out.strUri + "\" is not an ldap:// or ldaps:// address";
        return false;
    }
    if (out.strBase.empty()) {
        why = "the directory has no base DN";
        return false;
    }
    const bool fLdaps = out.strUri.rfind("ldaps://", 0) == 0;
    // The scheme sets the default; a Security setting replaces it only when it is not empty.
    out.security = fLdaps ? LdapSecurity::Tls : LdapSecurity::StartTls;
    if (std::string s = service.Get(kLdapSecuritySetting);
        !s.empty() && !LdapSecurityFromName(s, out.security)) {
        why = "the directory's security \"" + s + "\" is none of starttls, tls and none";
        return false;
    }
    if ((out.security == LdapSecurity::Tls) != fLdaps) {
        why = fLdaps ? "an ldaps:// address is always TLS" : "TLS needs an ldaps:// address";
        return false;
    }
    if (std::string t = service.Get(kLdapTimeoutSetting); !t.empty()) {
        char* end = nullptr;
        long seconds = std::strtol(t.c_str(), &end, 10);
        // *end refuses trailing text such as "30s". A number too large for long comes back as
        // LONG_MAX or LONG_MIN and falls outside the range.
        if (!end || *end || seconds < 1 || seconds > 600) {
            why = "the directory's timeout \"" + t + "\" is not a number of seconds from 1 to 600";
            return false;
        }
        out.timeout = std::chrono::seconds(seconds);
    }
    out.strName = service.Get(kLdapNameSetting, out.strBase);
    return true;
}

} // namespace tlv::mapi::abook
