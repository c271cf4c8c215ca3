// Where the bind passwords of LDAP directories are kept: the desktop's secret service when one
// runs (through libsecret), otherwise nowhere but in this process's memory, for as long as it
// runs. Nothing secret is ever written to a file of ours.
#pragma once

#include <optional>
#include <string>

namespace tlv::mapi::abook {

// Whether a secret service answers on the session's message bus.
bool SecretServiceAvailable();

// Keeps the password of bindDn at uri: in the secret service when there is one (true), else in
// memory only (false; the program asks again in its next run).
bool KeepLdapPassword(const std::string& uri, const std::string& bindDn, const std::string& password);
// The password kept for bindDn at uri: from memory, else from the secret service.
std::optional<std::string> FindLdapPassword(const std::string& uri, const std::string& bindDn);
// Forgets the password kept in memory (the secret service keeps its copy).
void ForgetLdapPassword(const std::string& uri, const std::string& bindDn);

} // namespace tlv::mapi::abook
