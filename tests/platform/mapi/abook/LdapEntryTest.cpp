// The LDAP provider's plain parts: escaping of filter values, the entry identifiers it makes and
// refuses, the mapping of attributes to properties, and the service settings it accepts.
#include "AbTestSupport.h"

#include "mapi/abook/LdapSettings.h"
#include "mapi/abook/detail/AbProps.h"
#include "mapi/abook/detail/LdapEntry.h"
#include "mapi/abook/detail/LdapFilter.h"

namespace tlv::mapi::abook::test {
namespace {

// Covers the parts of the LDAP provider that need no server. User text is escaped into filters,
// distinguished names are packed into entry identifiers and unpacked again, directory attributes
// become MAPI properties, and service settings are either accepted with their defaults or refused
// with a reason. This Uid marks the identifiers as belonging to the provider under test, so the
// same value must be given to encoding and decoding.
constexpr Uid kUid = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6 };

TEST(LdapFilter, EveryMetacharacterIsEscaped)
{
    // The texts are std::string because one holds a NUL. Its length of 8 is given explicitly (3 +
    // 1 + 4), as a plain literal would end after "nul".
    struct SCase {
        std::string in, out;
    } cases[] = {
        { "Ann Smith", "Ann Smith" }, { "*", "\\2a" }, { "a)(uid=*", "a\\29\\28uid=\\2a" },
        { "back\\slash", "back\\5cslash" }, { std::string("nul\0here", 8), "nul\\00here" },
        { "tab\tline\n", "tab\\09line\\0a" }, { "Zoë", "Zoë" }, // UTF-8 stays
    };
    for (const SCase& c : cases)
        EXPECT_EQ(EscapeFilterValue(c.in), c.out) << c.in;
    // The asterisk the user typed becomes \2a, while the one appended by the filter stays a
    // wildcard. Without that difference "a*" would match more than names starting with those two
    // characters.
    EXPECT_EQ(LdapPrefixNameFilter("a*"),
        "(&" + LdapEntriesFilter() + "(|(cn=a\\2a*)(sn=a\\2a*)(givenName=a\\2a*)(mail=a\\2a*)(uid=a\\2a*)))");
    // The exact filter has no wildcard and looks only at cn and mail, whereas the prefix filter
    // also tries sn, givenName and uid.
    EXPECT_EQ(LdapExactNameFilter("(x)"), "(&" + LdapEntriesFilter() + "(|(cn=\\28x\\29)(mail=\\28x\\29)))");
}

TEST(LdapEntryIds, RoundTripAndRefusals)
{
    const std::string dn = "uid=ann,ou=people,dc=example,dc=test";
    // The container is identified by an empty DN and must survive the round trip; the refusal
    // table below shows that a mail user may not have one.
    for (SLdapRef ref : { SLdapRef { AbObject::Container, "" }, SLdapRef { AbObject::MailUser, dn },
             SLdapRef { AbObject::DistList, "cn=Team,dc=example" } }) {
        auto id = EncodeLdapEntryId(kUid, ref);
        SLdapRef back;
        ASSERT_TRUE(DecodeLdapEntryId(kUid, id.data(), id.size(), back)) << ref.strDn;
        EXPECT_EQ(back, ref);
    }
    auto good = EncodeLdapEntryId(kUid, { AbObject::MailUser, dn });
    // The stored length must match the data exactly, so one byte less and one byte more are both
    // refused. The encoder does not screen the DN itself: the empty DN and the one with a NUL are
    // built by it and must be caught on decoding.
    struct SBad {
        const char* what;
        std::vector<std::uint8_t> id;
    } bad[] = {
        { "another provider", EncodeLdapEntryId(Uid {}, { AbObject::MailUser, dn }) },
        { "cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1) },
        { "longer than its length",
            [&] {
                auto v = good;
                v.push_back('x');
                return v;
            }() },
        { "empty DN", EncodeLdapEntryId(kUid, { AbObject::MailUser, "" }) },
        { "a NUL in the DN", EncodeLdapEntryId(kUid, { AbObject::MailUser, std::string("uid=a\0b", 7) }) },
        { "header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20) },
    };
    for (const SBad& b : bad) {
        SLdapRef out;
        EXPECT_FALSE(DecodeLdapEntryId(kUid, b.id.data(), b.id.size(), out)) << b.what;
    }
}

// Renders a property as text so that one table can compare strings and numbers alike. The first
// entry with the tag wins; a value of another kind gives "bin" and a missing tag gives "-", which
// lets a caller assert absence.
std::string PropText(const std::vector<SPabProp>& props, std::uint32_t tag)
{
    for (const SPabProp& p : props)
        if (p.ulPropTag == tag) {
            if (const auto* s = std::get_if<std::string>(&p.value))
                return *s;
            if (const auto* n = std::get_if<std::int64_t>(&p.value))
                return std::to_string(*n);
            return "bin";
        }
    return "-";
}

TEST(LdapEntryProps, AttributesGiveTheDetailsProperties)
{
    // Attribute names are given in lower case. cn has two values, and only the first, "Ann Smith",
    // becomes the display name. In the postal address $ separates lines and \24 and \5C stand for
    // a literal $ and backslash, so lines must be split before unescaping, or the escaped $ would
    // become a line break too.
    SLdapEntry person { "uid=ann,dc=x",
        { { "objectclass", { "top", "inetOrgPerson" } }, { "cn", { "Ann Smith", "Annie" } },
            { "sn", { "Smith" } }, { "givenname", { "Ann" } }, { "mail", { "ann@x.test" } },
            { "title", { "Chief" } }, { "o", { "Org" } }, { "ou", { "Sales" } },
            { "physicaldeliveryofficename", { "Room 1" } }, { "telephonenumber", { "+1 1" } },
            { "homephone", { "+1 2" } }, { "mobile", { "+1 3" } },
            { "postaladdress", { "Main St 1$Town \\24 \\5C" } }, { "description", { "Hi" } },
            { "uid", { "ann" } } } };
    auto props = LdapEntryProps(kUid, person);
    struct SCase {
        std::uint32_t tag;
        const char* value;
    } cases[] = {
        { PR_DISPLAY_NAME, "Ann Smith" },
        { PR_ADDRTYPE, "SMTP" },
        { PR_EMAIL_ADDRESS, "ann@x.test" },
        { PR_SURNAME, "Smith" },
        { PR_GIVEN_NAME, "Ann" },
        { PR_TITLE, "Chief" },
        { PR_COMPANY_NAME, "Org" },
        { PR_DEPARTMENT_NAME, "Sales" },
        { PR_OFFICE_LOCATION, "Room 1" },
        { PR_OFFICE_TELEPHONE_NUMBER, "+1 1" },
        { PR_HOME_TELEPHONE_NUMBER, "+1 2" },
        { PR_CELLULAR_TELEPHONE_NUMBER, "+1 3" },
        { PR_POSTAL_ADDRESS, "Main St 1\r\nTown $ \\" },
        { PR_COMMENT, "Hi" },
        { PR_ACCOUNT, "ann" },
        { PR_OBJECT_TYPE, "6" },
        { PR_DISPLAY_TYPE, "0" },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(PropText(props, c.tag), c.value) << std::hex << c.tag;
    // The properties are ordered by tag number, whatever order the attributes had.
    EXPECT_TRUE(std::is_sorted(props.begin(), props.end(),
        [](const SPabProp& a, const SPabProp& b) { return a.ulPropTag < b.ulPropTag; }));

    // The object class turns this entry into a distribution list, giving 8 and 1 where the person
    // gave 6 and 0. A uniquemember value may end in a bit string such as #'0101'B, which is cut
    // off to leave the DN. In the second value the # is escaped, so it belongs to the name and
    // everything stays.
    SLdapEntry group { "cn=Team,dc=x",
        { { "objectclass", { "groupOfUniqueNames" } }, { "cn", { "Team" } },
            { "uniquemember", { "uid=a,dc=x#'0101'B", "uid=b\\#'1'B,dc=x", "uid=c,dc=x" } } } };
    auto gprops = LdapEntryProps(kUid, group);
    EXPECT_EQ(PropText(gprops, PR_OBJECT_TYPE), "8");
    EXPECT_EQ(PropText(gprops, PR_DISPLAY_TYPE), "1");
    EXPECT_EQ(PropText(gprops, PR_ADDRTYPE), "-");
    EXPECT_EQ(
        group.memberDns(), (std::vector<std::string> { "uid=a,dc=x", "uid=b\\#'1'B,dc=x", "uid=c,dc=x" }));

    // None of these entries has a cn, so they walk the fallbacks in turn: given name with surname,
    // surname alone, uid, and mail last. The third row has both uid and mail to fix their order.
    struct SName {
        SLdapEntry e;
        const char* name;
    } names[] = {
        { { "x", { { "givenname", { "Ann" } }, { "sn", { "Smith" } } } }, "Ann Smith" },
        { { "x", { { "sn", { "Smith" } } } }, "Smith" },
        { { "x", { { "uid", { "asmith" } }, { "mail", { "a@x" } } } }, "asmith" },
        { { "x", { { "mail", { "a@x" } } } }, "a@x" },
    };
    for (const SName& n : names)
        EXPECT_EQ(LdapDisplayName(n.e), n.name);
    // The key lowers the case and drops blanks around the separators, so different spellings of
    // one DN compare equal.
    EXPECT_EQ(LdapDnKey("UID=Ann , OU=People,dc=X"), "uid=ann,ou=people,dc=x");
}

TEST(LdapSettings, ServiceSettingsAreChecked)
{
    // Without a Security setting the scheme decides: ldap gives StartTls and ldaps gives Tls, and
    // naming the other scheme's mode is a refusal. The timeout defaults to 5000 ms, and "2"
    // seconds becomes 2000. A closing slash in the Uri is accepted, but a path with a query is
    // not. Port 99999 is beyond 65535, and "5s" fails because the whole timeout text must be a
    // number.
    struct SCase {
        std::map<std::string, std::string> settings;
        bool fOk;
        LdapSecurity security;
        long timeoutMs;
    } cases[] = {
        { { { "Uri", "ldap://dir.example" }, { "Base", "dc=example" } }, true, LdapSecurity::StartTls, 5000 },
        { { { "Uri", "ldaps://dir.example:636" }, { "Base", "dc=example" } }, true, LdapSecurity::Tls, 5000 },
        { { { "Uri", "ldap://127.0.0.1:389/" }, { "Base", "dc=x" }, { "Security", "none" },
              { "TimeoutSeconds", "2" } },
            true, LdapSecurity::None, 2000 },
        { { { "Uri", "ldap://[::1]:389" }, { "Base", "dc=x" } }, true, LdapSecurity::StartTls, 5000 },
        { { { "Uri", "http://dir.example" }, { "Base", "dc=x" } }, false, {}, 0 },
        { { { "Uri", "ldap://dir.example/dc=x??sub" }, { "Base", "dc=x" } }, false, {}, 0 },
        { { { "Uri", "ldap://dir.example:99999" }, { "Base", "dc=x" } }, false, {}, 0 },
        { { { "Uri", "ldap://dir.example" } }, false, {}, 0 },
        { { { "Uri", "ldap://dir.example" }, { "Base", "dc=x" }, { "Security", "tls" } }, false, {}, 0 },
        { { { "Uri", "ldaps://dir.example" }, { "Base", "dc=x" }, { "Security", "starttls" } }, false, {},
            0 },
        { { { "Uri", "ldap://dir.example" }, { "Base", "dc=x" }, { "TimeoutSeconds", "0" } }, false, {}, 0 },
        { { { "Uri", "ldap://dir.example" }, { "Base", "dc=x" }, { "TimeoutSeconds", "5s" } }, false, {}, 0 },
    };
    // Every row needs a Uri, even a failing one, because the messages read it with at(), which
    // throws on a missing key.
    for (const SCase& c : cases) {
        mapi::ServiceConfig service;
        service.settings = c.settings;
        SLdapSettings s;
        std::string why;
        bool fOk = LdapSettingsFrom(service, s, why);
        EXPECT_EQ(fOk, c.fOk) << c.settings.at("Uri") << ": " << why;
        if (fOk && c.fOk) {
            EXPECT_EQ(s.security, c.security) << c.settings.at("Uri");
            EXPECT_EQ(s.timeout.count(), c.timeoutMs) << c.settings.at("Uri");
        } else {
            // A refusal has to explain itself; the text is also what the failure message above
            // prints.
            EXPECT_FALSE(why.empty());
        }
    }
}

} // namespace
} // namespace tlv::mapi::abook::test
