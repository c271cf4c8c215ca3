// Name resolution of one typed recipient text against the entries of the search path, in plain
// values: which entry (or which one-off address) it designates and the values a resolved
// recipient carries, or why it cannot be resolved alone.
#pragma once

#include "mapi/abook/PabDatabase.h"
#include "mapi/abook/detail/NameMatch.h"

#include <string>
#include <string_view>
#include <vector>

namespace tlv::mapi::abook {

// One entry of the search path with the values a recipient resolved to it receives.
struct SResolveCandidate {
    SNameCandidate match;
    std::vector<SPabProp> props; // PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, ...
};

enum class ResolveStatus { Resolved, Ambiguous, NotFound };

struct SResolveOutcome {
    ResolveStatus status = ResolveStatus::NotFound;
    // For Resolved: the values to set on the recipient (entry identifier, display name, address
    // type, e-mail address, search key, object type, display type), sorted by tag.
    std::vector<SPabProp> props;
    // For Ambiguous: the matching candidates, for the resolution dialog.
    std::vector<std::size_t> aiCandidates;
};

// Resolves one text, in this order:
//  1. "[TYPE:address]" becomes a one-off of that type and address (display name: the address);
//     a malformed bracketed text is NotFound.
//  2. A bare SMTP address resolves to the entry with exactly that address when there is one, else
//     becomes an SMTP one-off.
//  3. Anything else is a name, matched by MatchName (exact, then unique prefix).
// A distribution list resolves to itself.
SResolveOutcome ResolveText(std::string_view strText, const std::vector<SResolveCandidate>& candidates);

// The values a recipient resolved to this candidate receives (the rest of the entry stays
// behind), sorted by tag.
std::vector<SPabProp> RecipientValues(const SResolveCandidate& c);

// The values of a recipient resolved to a one-off address.
std::vector<SPabProp> OneOffRecipientProps(
    const std::string& strDisplayName, const std::string& strAddrType, const std::string& strAddress);

} // namespace tlv::mapi::abook
