// The name-matching rule of resolution over a fixed list of candidates.
#include "mapi/abook/detail/NameMatch.h"

#include <gtest/gtest.h>

namespace tlv::mapi::abook {
namespace {

// Runs MatchName over one fixed candidate list and checks both the kind of result and the exact
// indexes returned. An exact match on a name or address is preferred; failing that, the text may
// begin the name, a word in it, the mailbox or the address. Case and surrounding blanks do not
// count.
TEST(NameMatch, ExactThenPrefixOfNameWordMailboxOrAddress)
{
    // The expected results are positions in this list, so new candidates belong at the end.
    // Entries 4 and 5 share a search key and count as one person, while the two Bob Browns have
    // different keys and stay distinct.
    const std::vector<SNameCandidate> candidates = {
        { "Ann Smith", "ann@po.example", "SMTP:ANN@PO.EXAMPLE", "" }, // 0
        { "Annabel Jones", "annabel@po.example", "SMTP:ANNABEL@PO.EXAMPLE", "" }, // 1
        { "Bob Brown", "bob@po.example", "SMTP:BOB@PO.EXAMPLE", "" }, // 2
        { "Bob Brown", "bob.brown@home.example", "SMTP:BOB.BROWN@HOME.EXAMPLE", "" }, // 3
        { "Carol White", "carol@po.example", "SMTP:CAROL@PO.EXAMPLE", "" }, // 4
        { "Carol White", "carol@po.example", "SMTP:CAROL@PO.EXAMPLE", "" }, // 5: same person again
        { "Lab Team", "", "PAB:LIST:7", "" }, // 6
        { "Dave", "dave@po.example", "SMTP:DAVE@PO.EXAMPLE", "" }, // 7
        { "Dave Miller", "dm@po.example", "SMTP:DM@PO.EXAMPLE", "" }, // 8
        { "Zoe Adams", "zoe@po.example", "SMTP:ZOE@PO.EXAMPLE", "zadams" }, // 9
        { "Adams, Yann", "ya@home.example", "SMTP:YA@HOME.EXAMPLE", "" }, // 10
        { "Rita (Sales)", "rita@po.example", "SMTP:RITA@PO.EXAMPLE", "rita" }, // 11
    };
    // "Dave" equals entry 7, so entry 8, which it only begins, is left out. "Adams" begins a word
    // in both 9 and 10, and the result is { 10, 9 } because "Adams, Yann" sorts before "Zoe
    // Adams". "Carol" finds 4 and 5 but keeps only the first of them.
    const struct {
        const char* name;
        const char* input;
        MatchKind kind;
        std::vector<std::size_t> matches;
    } cases[] = {
        { "exact name", "Ann Smith", MatchKind::Unique, { 0 } },
        { "exact name ignores case", "aNN smITH", MatchKind::Unique, { 0 } },
        { "exact name beats a longer prefix", "Dave", MatchKind::Unique, { 7 } },
        { "unique prefix", "Annab", MatchKind::Unique, { 1 } },
        { "ambiguous prefix", "Ann", MatchKind::Ambiguous, { 0, 1 } },
        { "two entries with one name", "Bob Brown", MatchKind::Ambiguous, { 2, 3 } },
        { "same search key counts once", "Carol", MatchKind::Unique, { 4 } },
        { "exact address", "BOB@po.example", MatchKind::Unique, { 2 } },
        { "address prefix", "bob.b", MatchKind::Unique, { 3 } },
        { "distribution list", "lab team", MatchKind::Unique, { 6 } },
        { "blanks around", "  Ann Smith\t", MatchKind::Unique, { 0 } },
        { "word after a comma", "yann", MatchKind::Unique, { 10 } },
        { "word in parentheses", "Sales", MatchKind::Unique, { 11 } },
        { "ordered by display name, not search path", "Adams", MatchKind::Ambiguous, { 10, 9 } },
        { "mailbox name alone", "zad", MatchKind::Unique, { 9 } },
        { "unknown", "Zed", MatchKind::NotFound, {} },
        { "empty", "   ", MatchKind::NotFound, {} },
        { "longer than every name", "Ann Smithers", MatchKind::NotFound, {} },
    };
    for (const auto& c : cases) {
        SNameMatch m = MatchName(c.input, candidates);
        EXPECT_EQ(m.kind, c.kind) << c.name;
        // The vectors are compared in order, so a correct set of matches in the wrong sequence
        // also fails.
        EXPECT_EQ(m.aiMatches, c.matches) << c.name;
    }
}

} // namespace
} // namespace tlv::mapi::abook
