// Registration of the LDAP directory service ("telvane.ldap") with the provider registry: a
// profile may name any number of them, each a read-only container of the address book. The bind
// password comes from where LdapSecrets keeps it, or from the password prompt at logon.
#pragma once

#include "mapi/Provider.h"

#include <functional>
#include <string>

namespace tlv::mapi::abook {

inline constexpr const char* kLdapProviderName = "telvane.ldap";

// Asks the user for the bind password of bindDn at uri when none is kept. out password; false
// when the user gives none (the directory then reports that it needs one).
using LdapPasswordPrompt = std::function<bool(
    ULONG_PTR ulUIParam, const std::string& uri, const std::string& bindDn, std::string& password)>;
void SetLdapPasswordPrompt(LdapPasswordPrompt prompt);

// Registers the service (kept when already registered). Not a default service: profiles get one
// through `telvane-admin profile set NAME --ldap URI --ldap-base DN`.
void RegisterLdapProvider();

} // namespace tlv::mapi::abook
