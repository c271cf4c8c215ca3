// How a typed name fits one address-book entry: the one rule behind every container's name
// resolution and the type-to-find of Choose Names.
#pragma once

#include <string_view>

namespace tlv::mapi::abook {

// Better fits compare greater.
enum class NameFit { None, Prefix, Exact };

// The typed name (blanks around it are ignored; an empty one fits nothing) fits an entry Exact
// when it equals the whole display name or the whole address, and Prefix when it equals or begins
// the display name, any word of it, the mailbox name or the address (in effect the part before
// the "@"). Letters compare without regard to ASCII case. A word is a run of characters other than
// blanks and the punctuation that separates names: , ; ( ) " < > /. Pass an empty mailbox or
// address for an entry without one (a distribution list).
NameFit FitName(std::string_view strTyped, std::string_view strDisplayName, std::string_view strMailbox,
    std::string_view strAddress);

} // namespace tlv::mapi::abook
