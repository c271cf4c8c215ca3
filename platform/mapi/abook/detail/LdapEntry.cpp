// Attributes of directory entries mapped to the address book's properties.
#include "mapi/abook/detail/LdapEntry.h"

#include "mapi/abook/detail/AbProps.h"
#include "mapi/abook/detail/AddressSyntax.h"

#include <algorithm>

namespace tlv::mapi::abook {

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// RFC 4517 postal addresses separate lines with "$" and escape "$" and "\" as \24 and \5C.
std::string PostalAddressText(std::string_view v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '$') {
            out += "\r\n";
        } else if (v[i] == '\\' && i + 2 < v.size()) {
            std::string hex = Lower(v.substr(i + 1, 2));
            if (hex == "24" || hex == "5c") {
                out += hex == "24" ? '$' : '\\';
                i += 2;
            } else {
                out += v[i];
            }
        } else {
            out += v[i];
        }
    }
    return out;
}

// String attributes shown on the details pages, by the property that shows them.
struct SAttrProp {
    const char* attr;
    std::uint32_t ulPropTag;
};
constexpr std::uint32_t kDepartmentName = 0x3A18001E; // PR_DEPARTMENT_NAME
constexpr std::uint32_t kOfficeLocation = 0x3A19001E; // PR_OFFICE_LOCATION
constexpr std::uint32_t kPostalAddress = 0x3A15001E; // PR_POSTAL_ADDRESS
constexpr std::uint32_t kAccount = 0x3A00001E; // PR_ACCOUNT
constexpr SAttrProp kDetails[] = {
    { "sn", tag::Surname },
    { "givenName", tag::GivenName },
    { "title", tag::Title },
    { "o", tag::CompanyName },
    { "ou", kDepartmentName },
    { "physicalDeliveryOfficeName", kOfficeLocation },
    { "telephoneNumber", tag::OfficeTelephone },
    { "homePhone", tag::HomeTelephone },
    { "mobile", tag::CellularTelephone },
    { "description", tag::Comment },
    { "uid", kAccount },
};

} // namespace

const std::vector<std::string>* SLdapEntry::values(std::string_view attr) const
{
    std::string key = Lower(attr);
    for (const auto& [name, v] : attrs)
        if (name == key)
            return &v;
    return nullptr;
}

std::string SLdapEntry::first(std::string_view attr) const
{
    const auto* v = values(attr);
    return v && !v->empty() ? v->front() : std::string();
}

bool SLdapEntry::isGroup() const
{
    if (const auto* v = values("objectClass"))
        for (const std::string& c : *v) {
            std::string l = Lower(c);
            if (l == "groupofnames" || l == "groupofuniquenames")
                return true;
        }
    return false;
}

std::vector<std::string> SLdapEntry::memberDns() const
{
    std::vector<std::string> out;
    if (const auto* v = values("member"))
        out.insert(out.end(), v->begin(), v->end());
    if (const auto* v = values("uniqueMember"))
        for (std::string dn : *v) {
            // nameAndOptionalUID: "dn#'0101'B"; a "#" inside an escaped DN value is "\#".
            if (auto pos = dn.rfind("#'"); pos != std::string::npos && pos > 0 && dn[pos - 1] != '\\'
                && dn.size() >= 2 && dn.compare(dn.size() - 2, 2, "'B") == 0)
                dn.resize(pos);
            out.push_back(std::move(dn));
        }
    return out;
}

const std::vector<std::string>& LdapEntryAttributes()
{
    static const std::vector<std::string> s_attrs = { "objectClass", "cn", "sn", "givenName", "mail", "uid",
        "title", "o", "ou", "physicalDeliveryOfficeName", "telephoneNumber", "homePhone", "mobile",
        "postalAddress", "description" };
    return s_attrs;
}

const std::vector<std::string>& LdapGroupAttributes()
{
    static const std::vector<std::string> s_attrs = [] {
        auto v = LdapEntryAttributes();
        v.push_back("member");
        v.push_back("uniqueMember");
        return v;
    }();
    return s_attrs;
}

std::string LdapDisplayName(const SLdapEntry& e)
{
    if (std::string cn = e.first("cn"); !cn.empty())
        return cn;
    std::string given = e.first("givenName"), sn = e.first("sn");
    if (!given.empty() || !sn.empty())
        return given.empty() ? sn : sn.empty() ? given : given + " " + sn;
    if (std::string uid = e.first("uid"); !uid.empty())
        return uid;
    return e.first("mail");
}

std::string LdapDnKey(std::string_view dn)
{
    std::string out;
    out.reserve(dn.size());
    for (std::size_t i = 0; i < dn.size(); ++i) {
        char c = dn[i];
        if (c == '\\' && i + 1 < dn.size()) {
            out += c;
            out += dn[++i];
            continue;
        }
        if ((c == ',' || c == '=' || c == '+')) {
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += c;
            while (i + 1 < dn.size() && dn[i + 1] == ' ')
                ++i;
            continue;
        }
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

std::vector<SPabProp> LdapEntryProps(const Uid& uid, const SLdapEntry& e)
{
    const bool fGroup = e.isGroup();
    const AbObject type = fGroup ? AbObject::DistList : AbObject::MailUser;
    std::vector<std::uint8_t> id = EncodeLdapEntryId(uid, { type, e.strDn });
    const std::string mail = e.first("mail");
    std::vector<SPabProp> v = {
        { tag::EntryId, id },
        { tag::RecordKey, id },
        // A group's search key is its identifier, so two groups never merge, as lists do elsewhere.
        { tag::SearchKey, fGroup ? id : AddressSearchKey("SMTP", mail) },
        { tag::ObjectType, std::int64_t(static_cast<std::uint32_t>(type)) },
        { tag::DisplayType, std::int64_t(fGroup ? kDtDistList : kDtMailUser) },
        { tag::DisplayName, LdapDisplayName(e) },
    };
    if (!fGroup) {
        v.push_back({ tag::AddrType, std::string("SMTP") });
        v.push_back({ tag::EmailAddress, mail });
    }
    for (const SAttrProp& d : kDetails)
        if (std::string value = e.first(d.attr); !value.empty())
            v.push_back({ d.ulPropTag, std::move(value) });
    if (std::string postal = e.first("postalAddress"); !postal.empty())
        v.push_back({ kPostalAddress, PostalAddressText(postal) });
    std::sort(
        v.begin(), v.end(), [](const SPabProp& a, const SPabProp& b) { return a.ulPropTag < b.ulPropTag; });
    return v;
}

SResolveCandidate LdapCandidate(const Uid& uid, const SLdapEntry& e)
{
    SResolveCandidate c;
    c.props = LdapEntryProps(uid, e);
    c.match.strDisplayName = LdapDisplayName(e);
    if (!e.isGroup())
        c.match.strEmailAddress = e.first("mail");
    for (const SPabProp& p : c.props)
        if (p.ulPropTag == tag::SearchKey) {
            const auto& key = std::get<std::vector<std::uint8_t>>(p.value);
            c.match.strSearchKey.assign(key.begin(), key.end());
        }
    c.match.strMailbox = e.first("uid");
    return c;
}

} // namespace tlv::mapi::abook
