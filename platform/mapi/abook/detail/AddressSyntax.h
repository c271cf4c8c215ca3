// Syntax of the addresses the address book accepts: address types, SMTP addresses
// (local@domain), and the typed forms a user may write in place of a name: "[TYPE:address]" and a
// bare SMTP address.
#pragma once

#include <string>
#include <string_view>

namespace tlv::mapi::abook {

// Letters, digits, '-' and '_', 1 to 32 characters ("SMTP", "X400", "FAX").
bool IsValidAddrType(std::string_view strType);

// local@domain: the local part of atoms of letters, digits and !#$%&'*+/=?^_`{|}~- joined by
// single dots; the domain of labels of letters, digits and inner hyphens joined by dots; at most
// 254 characters.
bool IsValidSmtpAddress(std::string_view strAddress);

// An address for the given type: SMTP addresses must pass IsValidSmtpAddress; other types are
// kept as typed and need only be non-empty, printable and free of ']'.
bool IsValidAddressForType(std::string_view strType, std::string_view strAddress);

// Address types compare without regard to case; "smtp" is stored as "SMTP".
std::string NormalizeAddrType(std::string_view strType);

// What a typed recipient text is. Blanks around the text are ignored.
enum class TypedAddress {
    None, // a plain name: look it up
    OneOff, // "[TYPE:address]" or a bare SMTP address; type and address are filled in
    Malformed, // "[...]" that is not a valid typed address
};
TypedAddress ParseTypedAddress(std::string_view strInput,
    std::string& strTypeOut, // out: normalised address type
    std::string& strAddressOut); // out: the address as typed, without brackets

// Blanks (space and tab) removed from both ends.
std::string_view TrimBlanks(std::string_view s);

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);

} // namespace tlv::mapi::abook
