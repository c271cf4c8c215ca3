// Registration of the LDAP directory service ("telvane.ldap") with the provider registry: a
// profile may name any number of them, each a read-only container of the address book. The bind
// password comes from where mapi/Secrets.h keeps it, or from its password prompt at logon.
#pragma once

#include "mapi/Provider.h"

#include <string>

namespace tlv::mapi::abook {

inline constexpr const char* kLdapProviderName = "telvane.ldap";

// Registers the service (kept when already registered). Not a default service: profiles get one
// through `telvane-admin profile set NAME --ldap URI --ldap-base DN`.
void RegisterLdapProvider();

} // namespace tlv::mapi::abook
