// The syntax of a mail domain, shared by the address book's address checks and the post office's
// name rules.
#pragma once

#include <string_view>

namespace tlv::mapi::detail {

// At most 253 characters of dot-separated labels, each 1 to 63 ASCII letters, digits and hyphens,
// with no hyphen at either end.
bool IsValidDomainName(std::string_view domain);

} // namespace tlv::mapi::detail
