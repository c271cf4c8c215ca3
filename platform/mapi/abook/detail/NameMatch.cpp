// The exact-then-prefix matching rule of name resolution.
#include "mapi/abook/detail/NameMatch.h"

#include "mapi/abook/detail/AddressSyntax.h"

#include <set>

namespace tlv::mapi::abook {

namespace {

template<typename Pred>
std::vector<std::size_t> Collect(const std::vector<SNameCandidate>& candidates, Pred pred)
{
    std::vector<std::size_t> out;
    std::set<std::string> keys;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const SNameCandidate& c = candidates[i];
        if (!pred(c))
            continue;
        if (!c.strSearchKey.empty() && !keys.insert(c.strSearchKey).second)
            continue;
        out.push_back(i);
    }
    return out;
}

} // namespace

SNameMatch MatchName(std::string_view strName, const std::vector<SNameCandidate>& candidates)
{
    SNameMatch result;
    std::string_view name = TrimBlanks(strName);
    if (name.empty())
        return result;
    result.aiMatches = Collect(candidates, [name](const SNameCandidate& c) {
        return EqualsNoCase(c.strDisplayName, name)
            || (!c.strEmailAddress.empty() && EqualsNoCase(c.strEmailAddress, name));
    });
    if (result.aiMatches.empty())
        result.aiMatches = Collect(candidates, [name](const SNameCandidate& c) {
            return StartsWithNoCase(c.strDisplayName, name)
                || (!c.strEmailAddress.empty() && StartsWithNoCase(c.strEmailAddress, name));
        });
    result.kind = result.aiMatches.empty() ? MatchKind::NotFound
        : result.aiMatches.size() == 1     ? MatchKind::Unique
                                           : MatchKind::Ambiguous;
    return result;
}

} // namespace tlv::mapi::abook
