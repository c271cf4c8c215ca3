// The matching rule of name resolution, apart from any MAPI object: which of a list of candidate
// entries a typed name designates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::mapi::abook {

// One entry that a name may designate, in search-path order.
struct SNameCandidate {
    std::string strDisplayName;
    std::string strEmailAddress; // empty for distribution lists
    std::string strSearchKey; // entries with equal keys are the same recipient
    std::string strMailbox; // the directory's mailbox name; empty elsewhere
};

enum class MatchKind { Unique, Ambiguous, NotFound };

struct SNameMatch {
    MatchKind kind = MatchKind::NotFound;
    // Indexes into the candidates, one per search key, ordered by display name (ASCII
    // case-insensitively; equal names in search-path order), as the resolution dialog lists them.
    std::vector<std::size_t> aiMatches;
};

// The rule (FitName): entries the name fits exactly (whole display name or address); only if
// there are none, entries it fits as a prefix (of the display name, a word of it, the mailbox
// name or the address). Candidates sharing a search key count once (the first in search-path
// order kept), so the same person in two containers is not ambiguous. One match is Unique,
// several Ambiguous, none NotFound. An empty name matches nothing.
SNameMatch MatchName(std::string_view strName, const std::vector<SNameCandidate>& candidates);

} // namespace tlv::mapi::abook
