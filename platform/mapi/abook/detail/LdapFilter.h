// Search filters of the LDAP address-book provider (RFC 4515 string form): typed text is always
// escaped, so a name can only ever be a value and never change what the filter selects.
#pragma once

#include <string>
#include <string_view>

namespace tlv::mapi::abook {

// The value with every filter metacharacter ( * ( ) \ and NUL ) and every byte outside printable
// ASCII written as \XX, as RFC 4515 asks.
std::string EscapeFilterValue(std::string_view value);

// What the directory lists: people with an address, and groups.
std::string LdapEntriesFilter();

// The entries a typed name fits exactly: its whole cn or its whole mail.
std::string LdapExactNameFilter(std::string_view name);

// Ambiguous name resolution: the entries whose cn, sn, givenName, mail or uid begins with the
// name (the server compares them ignoring case).
std::string LdapPrefixNameFilter(std::string_view name);

} // namespace tlv::mapi::abook
