// The fit of a typed name to an entry's display name, its words, mailbox name and address.
#include "mapi/abook/NameFit.h"

#include "mapi/abook/detail/AddressSyntax.h"

namespace tlv::mapi::abook {

namespace {

// Hyphen, dot and apostrophe are not listed, so "Smith-Jones" is one word and typing "jones" does
// not fit it.
bool SeparatesWords(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case ',':
    case ';':
    case '(':
    case ')':
    case '"':
    case '<':
    case '>':
    case '/':
        return true;
    default:
        return false;
    }
}

bool BeginsAWord(std::string_view strName, std::string_view strTyped)
{
    for (std::size_t i = 0; i < strName.size(); ++i) {
        // Only positions where a word starts are tried: in "Lee, Ann Marie" these are 0, 5 and 9.
        // The comparison runs on past the word, so "ann mar" fits at 5.
        if (SeparatesWords(strName[i]) || (i > 0 && !SeparatesWords(strName[i - 1])))
            continue;
        if (StartsWithNoCase(strName.substr(i), strTyped))
            return true;
    }
    return false;
}

} // namespace

NameFit FitName(std::string_view strTyped, std::string_view strDisplayName, std::string_view strMailbox,
    std::string_view strAddress)
{
    std::string_view typed = TrimBlanks(strTyped);
    if (typed.empty())
        return NameFit::None;
    // Tested before the prefixes, since an equal text is also a prefix of itself.
    if (EqualsNoCase(strDisplayName, typed) || (!strAddress.empty() && EqualsNoCase(strAddress, typed)))
        return NameFit::Exact;
    // The test on the whole display name adds names that begin with a separator: "(temp" fits
    // "(Temp) Ann", though no word starts at the bracket.
    if (BeginsAWord(strDisplayName, typed) || StartsWithNoCase(strDisplayName, typed)
        || (!strMailbox.empty() && StartsWithNoCase(strMailbox, typed))
        || (!strAddress.empty() && StartsWithNoCase(strAddress, typed)))
        return NameFit::Prefix;
    return NameFit::None;
}

} // namespace tlv::mapi::abook
