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
};

enum class MatchKind { Unique, Ambiguous, NotFound };

struct SNameMatch {
    MatchKind kind = MatchKind::NotFound;
    std::vector<std::size_t> aiMatches; // indexes into the candidates, in order, one per search key
};

// The rule: the name is trimmed of blanks; first, entries whose display name or e-mail address
// equals it (ASCII case-insensitively); only if there are none, entries whose display name or
// e-mail address starts with it. Candidates sharing a search key count once (the first one kept),
// so the same person in two containers is not ambiguous. One match is Unique, several
// Ambiguous, none NotFound. An empty name matches nothing.
SNameMatch MatchName(std::string_view strName, const std::vector<SNameCandidate>& candidates);

} // namespace tlv::mapi::abook
