// Escaping of filter values and the filters name resolution and listing send.
#include "mapi/abook/detail/LdapFilter.h"

#include <cstdio>

namespace tlv::mapi::abook {

namespace {

constexpr const char* kAnrAttributes[] = { "cn", "sn", "givenName", "mail", "uid" };

// Joins one term per attribute with "or", then requires the listing filter too. "ann" with both
// flags false ends in (|(cn=ann)(mail=ann)), so a name search finds no entry the listing would
// leave out.
std::string AnyOf(std::string_view name, bool fPrefix, bool fAllAttributes)
{
    // The star is added after escaping and so stays a wildcard; a star the user typed has become
    // \2a by then.
    const std::string value = EscapeFilterValue(name) + (fPrefix ? "*" : "");
    std::string any = "(|";
    for (const char* attr : kAnrAttributes) {
        std::string_view a = attr;
        if (!fAllAttributes && a != "cn" && a != "mail")
            continue;
        any += "(" + std::string(a) + "=" + value + ")";
    }
    any += ")";
    return "(&" + LdapEntriesFilter() + any + ")";
}

} // namespace

std::string EscapeFilterValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    // The unsigned type matters: as negative chars, UTF-8 bytes would pass the c < 0x20 test and
    // be escaped.
    for (unsigned char c : value) {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c < 0x20 || c == 0x7F) {
            // Room for the backslash, two hex digits and the terminating null: "(" gives \28.
            char buf[4];
            std::snprintf(buf, sizeof buf, "\\%02x", c);
            out += buf;
        } else {
            // Bytes of UTF-8 sequences stay as they are: filter values are UTF-8.
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string LdapEntriesFilter()
{
    return "(|(&(objectClass=person)(mail=*))(objectClass=groupOfNames)(objectClass=groupOfUniqueNames))";
}

std::string LdapExactNameFilter(std::string_view name)
{
    return AnyOf(name, false, false);
}

std::string LdapPrefixNameFilter(std::string_view name)
{
    return AnyOf(name, true, true);
}

} // namespace tlv::mapi::abook
