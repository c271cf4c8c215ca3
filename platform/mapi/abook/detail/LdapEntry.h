// One entry of an LDAP directory as the address book shows it: the attributes read from the
// server, and the MAPI properties they give (display name, SMTP address, the details pages'
// fields; groups as distribution lists). Plain values, no MAPI objects.
#pragma once

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/PabDatabase.h"
#include "mapi/abook/detail/NameResolver.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlv::mapi::abook {

struct SLdapEntry {
    std::string strDn;
    // Attribute names in lower case, each with its values as the server sent them.
    std::vector<std::pair<std::string, std::vector<std::string>>> attrs;

    // The values of an attribute (any case of its name); null when the entry has none.
    const std::vector<std::string>* values(std::string_view attr) const;
    // The first value, or empty.
    std::string first(std::string_view attr) const;
    // groupOfNames or groupOfUniqueNames.
    bool isGroup() const;
    // The DNs of a group's members (member and uniqueMember, the latter without its optional
    // "#'...'B" unique identifier).
    std::vector<std::string> memberDns() const;
};

// The attributes a listing or a search asks for (members are read only when a group is opened).
const std::vector<std::string>& LdapEntryAttributes();
// The same with the member attributes of groups.
const std::vector<std::string>& LdapGroupAttributes();

// The display name: cn, else givenName and sn, else uid, else mail.
std::string LdapDisplayName(const SLdapEntry& e);
// A DN in the form used to compare two: ASCII lower case, blanks around separators dropped.
std::string LdapDnKey(std::string_view dn);

// Everything the entry shows, sorted by tag: identifiers and keys, object and display type, the
// name, "SMTP" and mail for people, and cn, sn, givenName, title, o, ou,
// physicalDeliveryOfficeName, telephoneNumber, homePhone, mobile, postalAddress and description
// under the properties the details pages read.
std::vector<SPabProp> LdapEntryProps(const Uid& uid, const SLdapEntry& e);

// The entry as a name-resolution candidate (uid plays the part of the mailbox name).
SResolveCandidate LdapCandidate(const Uid& uid, const SLdapEntry& e);

} // namespace tlv::mapi::abook
