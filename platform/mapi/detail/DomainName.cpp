// The syntax of mail domains.
#include "mapi/detail/DomainName.h"

namespace tlv::mapi::detail {
namespace {

// Accepts a domain by walking it label by label, from one dot to the next, and stops at the first
// label that breaks a rule.
bool IsLabelChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

bool IsValidDomainName(std::string_view domain)
{
    if (domain.empty() || domain.size() > 253)
        return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = domain.find('.', start);
        std::string_view label
            = domain.substr(start, dot == std::string_view::npos ? domain.npos : dot - start);
        // An empty label means a leading, trailing or doubled dot: "a." leaves start at the end,
        // so the last label is empty and fails.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!IsLabelChar(c))
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

} // namespace tlv::mapi::detail
