// Address syntax: SMTP addresses, address types and the typed forms of a recipient text.
#include "mapi/abook/detail/AddressSyntax.h"

#include <gtest/gtest.h>

namespace tlv::mapi::abook {
namespace {

// Checks address syntax at three levels, each driven by literal inputs. IsValidSmtpAddress judges
// a bare address, IsValidAddressForType applies a looser rule to other address types, and
// ParseTypedAddress sorts a whole recipient text into OneOff, None or Malformed. The type and
// address strings it fills are compared for every row, including the rows that yield nothing.
TEST(AddressSyntax, SmtpAddresses)
{
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        { "ann@example.org", true },
        { "ann.smith+lab@po", true },
        { "o'neil@a-b.example", true },
        { "ann", false },
        { "@example.org", false },
        { "ann@", false },
        { "ann@@example.org", false },
        { "ann smith@example.org", false },
        { ".ann@example.org", false },
        { "ann..smith@example.org", false },
        { "ann.@example.org", false },
        { "ann@example..org", false },
        { "ann@-example.org", false },
        { "ann@example.org.", false },
        { "ann@exa_mple.org", false },
        { "\"ann\"@example.org", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidSmtpAddress(c.address), c.valid) << c.address;
    // The pair puts the boundary between 64 and 65 characters before the @.
    EXPECT_FALSE(IsValidSmtpAddress(std::string(65, 'a') + "@example.org"));
    EXPECT_TRUE(IsValidSmtpAddress(std::string(64, 'a') + "@example.org"));
}

TEST(AddressSyntax, AddressesOfOtherTypesAreKeptAsTyped)
{
    // The blank after "a=" and the missing @ would fail as SMTP, so the SMTP rules must not reach
    // other types.
    EXPECT_TRUE(IsValidAddressForType("X400", "c=GB;a= ;p=Lab;s=Smith"));
    EXPECT_TRUE(IsValidAddressForType("FAX", "+44 20 7946 0000"));
    EXPECT_FALSE(IsValidAddressForType("FAX", ""));
    // A closing bracket ends the bracketed form of a recipient text, so it cannot be part of an
    // address even in a free-form type.
    EXPECT_FALSE(IsValidAddressForType("FAX", "12]"));
    EXPECT_FALSE(IsValidAddressForType("FAX", "1\n2"));
    // Blanks alone do not refuse an address, as the X400 value shows, so this fails on SMTP syntax
    // and the type must be recognised in lower case.
    EXPECT_FALSE(IsValidAddressForType("smtp", "not an address"));
    EXPECT_FALSE(IsValidAddressForType("SM TP", "a@b"));
}

TEST(AddressSyntax, TypedRecipientTexts)
{
    // None and Malformed differ by the opening bracket: "ann@" is merely not an address and may
    // still be a name, while a text that starts with "[" but does not parse is an error.
    const struct {
        const char* name;
        const char* input;
        TypedAddress kind;
        const char* type;
        const char* address;
    } cases[] = {
        { "bracketed SMTP", "[SMTP:ann@example.org]", TypedAddress::OneOff, "SMTP", "ann@example.org" },
        { "bracketed X400 keeps blanks", "[X400:c=GB;a= ;p=Lab;s=Smith]", TypedAddress::OneOff, "X400",
            "c=GB;a= ;p=Lab;s=Smith" },
        { "type is upper-cased", "[smtp:ann@example.org]", TypedAddress::OneOff, "SMTP", "ann@example.org" },
        { "surrounding blanks", "  \t[FAX:123] ", TypedAddress::OneOff, "FAX", "123" },
        { "bare address", " ann@example.org ", TypedAddress::OneOff, "SMTP", "ann@example.org" },
        { "plain name", "Ann Smith", TypedAddress::None, "", "" },
        { "not an address with at", "ann@", TypedAddress::None, "", "" },
        { "bracket not closed", "[SMTP:ann@example.org", TypedAddress::Malformed, "", "" },
        { "no type", "[ann@example.org]", TypedAddress::Malformed, "", "" },
        { "empty type", "[:ann@example.org]", TypedAddress::Malformed, "", "" },
        { "bad SMTP address", "[SMTP:ann]", TypedAddress::Malformed, "", "" },
        { "empty address", "[X400:]", TypedAddress::Malformed, "", "" },
        { "only brackets", "[]", TypedAddress::Malformed, "", "" },
    };
    for (const auto& c : cases) {
        // Both strings start empty for each row, so None and Malformed must leave nothing in them,
        // not even a type that was read before the address failed.
        std::string type, address;
        EXPECT_EQ(ParseTypedAddress(c.input, type, address), c.kind) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
    }
}

} // namespace
} // namespace tlv::mapi::abook
