// libFuzzer target for what the LDAP provider takes from a server or a user: entries made of any
// attribute names and values (mapped to properties, group members, DN keys) and any typed text
// (escaped into a filter value that must hold no metacharacter unescaped).
#include "mapi/abook/detail/LdapEntry.h"
#include "mapi/abook/detail/LdapFilter.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tlv::mapi::abook;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // Attribute names and values alternate between NUL bytes; the first field is the DN.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i)
        if (i == input.size() || input[i] == '\0') {
            fields.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    SLdapEntry e;
    e.strDn = fields.front();
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2)
        e.attrs.push_back({ fields[i], { fields[i + 1] } });
    const Uid uid {};
    auto props = LdapEntryProps(uid, e);
    Check(!props.empty());
    SLdapRef ref;
    const auto id
        = EncodeLdapEntryId(uid, { e.isGroup() ? AbObject::DistList : AbObject::MailUser, e.strDn });
    if (DecodeLdapEntryId(uid, id.data(), id.size(), ref))
        Check(ref.strDn == e.strDn);
    for (const std::string& dn : e.memberDns())
        Check(dn.size() <= input.size());
    Check(LdapDnKey(e.strDn).size() <= e.strDn.size());
    (void)LdapCandidate(uid, e);

    const std::string escaped = EscapeFilterValue(input);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(escaped[i]);
        Check(c != '*' && c != '(' && c != ')' && c != 0);
        if (c == '\\')
            Check(i + 2 < escaped.size() && std::isxdigit(static_cast<unsigned char>(escaped[i + 1]))
                && std::isxdigit(static_cast<unsigned char>(escaped[i + 2])));
    }
    return 0;
}
