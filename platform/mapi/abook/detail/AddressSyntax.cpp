// Checks of address types and SMTP addresses, and the parser of typed recipient texts.
#include "mapi/abook/detail/AddressSyntax.h"

#include "mapi/detail/DomainName.h"

#include <cctype>

namespace tlv::mapi::abook {

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAtomChar(char c)
{
    if (IsAsciiAlnum(c))
        return true;
    for (char s : std::string_view("!#$%&'*+/=?^_`{|}~-"))
        if (c == s)
            return true;
    return false;
}

bool IsValidLocalPart(std::string_view s)
{
    if (s.empty() || s.size() > 64 || s.front() == '.' || s.back() == '.')
        return false;
    char prev = 0;
    for (char c : s) {
        if (c == '.' ? prev == '.' : !IsAtomChar(c))
            return false;
        prev = c;
    }
    return true;
}

} // namespace

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool IsValidAddrType(std::string_view strType)
{
    if (strType.empty() || strType.size() > 32)
        return false;
    for (char c : strType)
        if (!IsAsciiAlnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

std::string NormalizeAddrType(std::string_view strType)
{
    std::string out(strType);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsValidSmtpAddress(std::string_view s)
{
    if (s.size() > 254)
        return false;
    std::size_t at = s.rfind('@');
    if (at == std::string_view::npos)
        return false;
    return IsValidLocalPart(s.substr(0, at)) && tlv::mapi::detail::IsValidDomainName(s.substr(at + 1));
}

bool IsValidAddressForType(std::string_view strType, std::string_view strAddress)
{
    if (!IsValidAddrType(strType))
        return false;
    if (EqualsNoCase(strType, "SMTP"))
        return IsValidSmtpAddress(strAddress);
    if (strAddress.empty() || strAddress.size() > 1024)
        return false;
    for (char c : strAddress)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ']')
            return false;
    return true;
}

TypedAddress ParseTypedAddress(std::string_view strInput, std::string& strTypeOut, std::string& strAddressOut)
{
    std::string_view s = TrimBlanks(strInput);
    if (!s.empty() && s.front() == '[') {
        if (s.size() < 2 || s.back() != ']')
            return TypedAddress::Malformed;
        std::string_view inner = s.substr(1, s.size() - 2);
        std::size_t colon = inner.find(':');
        if (colon == std::string_view::npos)
            return TypedAddress::Malformed;
        std::string_view type = inner.substr(0, colon);
        std::string_view address = inner.substr(colon + 1);
        if (!IsValidAddressForType(type, address))
            return TypedAddress::Malformed;
        strTypeOut = NormalizeAddrType(type);
        strAddressOut = std::string(address);
        return TypedAddress::OneOff;
    }
    if (s.find('@') != std::string_view::npos && IsValidSmtpAddress(s)) {
        strTypeOut = "SMTP";
        strAddressOut = std::string(s);
        return TypedAddress::OneOff;
    }
    return TypedAddress::None;
}

} // namespace tlv::mapi::abook
