// The options of `telvane-admin profile set` that give a profile a directory on an LDAP server as
// an address-book container (--ldap, --ldap-base, --ldap-bind, --ldap-ca), and the bind password,
// read from --password-file or standard input and kept only in the desktop's secret service.
#pragma once

#include "Args.h"

#include "mapi/Provider.h"

#include <string>
#include <vector>

namespace tlv::admin {

std::vector<OptionInfo> LdapOptions();
// Whether args give any of them.
bool HasLdapOptions(const ParsedArgs& args);
// Adds the directory --ldap names to p, or changes the one it already has at that address.
// out note: what became of the password, for the user. kExitOk, or the status Fail gave.
int ApplyLdapOptions(const ParsedArgs& args, mapi::ProfileConfig& p, std::string& note);

} // namespace tlv::admin
