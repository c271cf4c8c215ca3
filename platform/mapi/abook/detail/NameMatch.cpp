// The exact-then-prefix matching rule of name resolution over a search path.
#include "mapi/abook/detail/NameMatch.h"

#include "mapi/abook/NameFit.h"
#include "mapi/abook/detail/AddressSyntax.h"

#include <algorithm>
#include <set>

namespace tlv::mapi::abook {

namespace {

// Returns the indexes of the accepted candidates in their given order, which MatchName needs for
// its tie rule.
template<typename Pred>
std::vector<std::size_t> Collect(const std::vector<SNameCandidate>& candidates, Pred pred)
{
    std::vector<std::size_t> out;
    std::set<std::string> keys;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const SNameCandidate& c = candidates[i];
        if (!pred(c))
            continue;
        // The test runs after pred, so a candidate that does not match cannot use up a key. Empty
        // keys are not compared: four matches with keys K, empty, K, empty give indexes 0, 1 and
        // 3.
        if (!c.strSearchKey.empty() && !keys.insert(c.strSearchKey).second)
            continue;
        out.push_back(i);
    }
    return out;
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    // Only A to Z are folded. Comparing as unsigned char puts UTF-8 bytes after ASCII whatever the
    // sign of char.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
    });
}

} // namespace

SNameMatch MatchName(std::string_view strName, const std::vector<SNameCandidate>& candidates)
{
    SNameMatch result;
    std::string_view name = TrimBlanks(strName);
    if (name.empty())
        return result;
    auto fit = [name](const SNameCandidate& c) {
        return FitName(name, c.strDisplayName, c.strMailbox, c.strEmailAddress);
    };
    result.aiMatches = Collect(candidates, [&](const SNameCandidate& c) { return fit(c) == NameFit::Exact; });
    // Prefix matches are sought only when nothing fits exactly, so "Ann" is Unique beside an
    // "Anna".
    if (result.aiMatches.empty())
        result.aiMatches
            = Collect(candidates, [&](const SNameCandidate& c) { return fit(c) == NameFit::Prefix; });
    // The sort must be stable so that equal names keep the search-path order.
    std::stable_sort(result.aiMatches.begin(), result.aiMatches.end(), [&](std::size_t a, std::size_t b) {
        return LessNoCase(candidates[a].strDisplayName, candidates[b].strDisplayName);
    });
    result.kind = result.aiMatches.empty() ? MatchKind::NotFound
        : result.aiMatches.size() == 1     ? MatchKind::Unique
                                           : MatchKind::Ambiguous;
    return result;
}

} // namespace tlv::mapi::abook
