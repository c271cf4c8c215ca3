// The word lists and the choices of the seed generator: who writes, about what, when, at what
// length, and which messages carry attachments or stay unread.
#include "SeedGenerator.h"

#include <algorithm>
#include <iterator>

namespace tlv::admin {
namespace {

// Items are picked by index modulo the length of their list, so adding, removing or reordering
// entries in these lists changes what a given seed produces. First names must hold no space,
// because Next takes the signature from the text before the first one.
const char* const kFirst[] = { "Ann", "Bob", "Carla", "Dev", "Elena", "Farid", "Grace", "Henrik", "Ines",
    "Jonas", "Keiko", "Liam", "Maya", "Nils", "Olga", "Pedro", "Quinn", "Rosa", "Sven", "Tariq", "Uma",
    "Viktor", "Wen", "Xavier", "Yara", "Zoltan", "Amara", "Bruno", "Chloe", "Dmitri", "Esther", "Felix" };
const char* const kLast[] = { "Archer", "Baker", "Castillo", "Dubois", "Eriksen", "Fischer", "Garcia",
    "Haddad", "Ivanova", "Jansen", "Kowalski", "Lindqvist", "Moreau", "Nakamura", "Okafor", "Petrov", "Quist",
    "Rossi", "Schmidt", "Tanaka", "Ulrich", "Varga", "Weber", "Xu", "Yilmaz", "Zimmermann" };
const char* const kDomains[] = { "example.com", "example.org", "mail.example.net", "research.example.edu",
    "sales.example.co.uk", "ops.example.de" };
const char* const kTopics[] = { "Quarterly budget", "Project status", "Release planning", "Team offsite",
    "Contract renewal", "Security review", "Hiring plan", "Customer feedback", "Board meeting",
    "Travel request", "Invoice", "Design review", "Training schedule", "Office move", "Supplier quote",
    "Performance report", "Roadmap", "Incident follow-up", "Holiday rota", "Migration plan" };
const char* const kQualifiers[] = { "draft", "final version", "next steps", "questions", "update", "minutes",
    "for approval", "summary", "reminder", "changes", "agenda", "figures" };
const char* const kProjects[]
    = { "Atlas", "Borealis", "Cobalt", "Delta", "Ember", "Fjord", "Granite", "Helix" };
// Each word must be non-empty and start with a lowercase ASCII letter, since the constructor
// capitalizes it by arithmetic on its first character.
const char* const kWords[] = { "the", "we", "plan", "meeting", "team", "report", "next", "week", "please",
    "review", "attached", "numbers", "agree", "change", "customer", "deadline", "budget", "schedule",
    "project", "update", "before", "after", "thanks", "question", "proposal", "risk", "release", "quarter",
    "results", "office", "travel", "contract", "decision", "approve", "draft", "comments", "issue",
    "resolved", "support", "priority", "and", "to", "of", "for", "with", "on", "is", "it", "this", "that",
    "our", "your", "can", "will" };
const char* const kExtensions[] = { ".pdf", ".xlsx", ".docx", ".png", ".txt", ".csv" };

// Taking the array by reference lets the compiler supply its length, so the index stays in range
// when a list grows. Each call uses up one number of the generator.
template<class T, size_t N> const T& Pick(SeedRandom& r, const T (&items)[N])
{
    return items[r.Below(N)];
}

// 2018-01-01 to 2026-12-01, fixed so that a seed gives the same dates on every day it runs.
constexpr std::int64_t kFirstTime = 1514764800;
// The end is exclusive, because Below never returns its argument: the latest delivery time is one
// second before it.
constexpr std::int64_t kLastTime = 1796083200;

} // namespace

std::uint64_t SeedRandom::Next()
{
    // The state moves by a fixed odd step and wraps at 64 bits, as unsigned arithmetic allows. The
    // shifts and multiplications below mix only the copy in z, so the sequence depends on the seed
    // and the number of calls alone.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string SeedGenerator::Person(std::string& address)
{
    std::string first = Pick(m_rng, kFirst), last = Pick(m_rng, kLast);
    address = first + "." + last + "@" + Pick(m_rng, kDomains);
    for (char& c : address)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return first + " " + last;
}

std::string SeedGenerator::Subject()
{
    std::string s = Pick(m_rng, kTopics);
    switch (m_rng.Below(4)) {
    case 0:
        s += std::string(": ") + Pick(m_rng, kQualifiers);
        break;
    case 1:
        s += std::string(" (") + Pick(m_rng, kProjects) + ")";
        break;
    case 2:
        s += ' ';
        // Below(9) gives 0 to 8, so the years run from 2018 to 2026, and the quarter from 1 to 4,
        // as in "Roadmap 2021 Q3". The two draws stand in separate statements, which fixes their
        // order.
        s += std::to_string(2018 + m_rng.Below(9));
        s += " Q";
        s += std::to_string(1 + m_rng.Below(4));
        break;
    default:
        break;
    }
    unsigned prefix = static_cast<unsigned>(m_rng.Below(10));
    // Of the ten values, 0 to 2 give a reply, 3 a forward and the other six a plain subject.
    return prefix < 3 ? "Re: " + s : prefix == 3 ? "Fwd: " + s : s;
}

SeedGenerator::SeedGenerator(std::uint64_t seed)
    : m_rng(seed)
{
    // One fixed text for every seed; the seed decides which parts of it each message shows.
    SeedRandom words(0x7E1A9E);
    constexpr size_t kCorpusBytes = 1 << 20;
    // The loop can pass the target by one word and its punctuation; the 64 spare bytes take that
    // up without a reallocation.
    m_strCorpus.reserve(kCorpusBytes + 64);
    bool start = true;
    while (m_strCorpus.size() < kCorpusBytes) {
        const char* w = Pick(words, kWords);
        m_strCorpus += start ? static_cast<char>(w[0] - 'a' + 'A') : w[0];
        m_strCorpus += w + 1;
        // One draw decides two things: whether the sentence ends after this word and whether the
        // next word gets a capital. About 8 in 100 words end a sentence, and 15 in 100 of those
        // endings also start a new paragraph.
        start = words.Chance(8);
        m_strCorpus += start ? (words.Chance(15) ? ".\r\n\r\n" : ". ") : " ";
    }
}

std::string SeedGenerator::Slice(size_t bytes)
{
    // Capping the request at half the corpus keeps the range passed to Below above zero and leaves
    // a choice of starting points.
    bytes = std::min(bytes, m_strCorpus.size() / 2);
    size_t begin = m_rng.Below(m_strCorpus.size() - bytes);
    // The start moves back to the beginning of its word, and the end then moves forward to a space
    // or the end of the corpus. The result is therefore never shorter than the capped request.
    while (begin > 0 && m_strCorpus[begin - 1] != ' ' && m_strCorpus[begin - 1] != '\n')
        --begin;
    size_t end = begin + bytes;
    while (end < m_strCorpus.size() && m_strCorpus[end] != ' ')
        ++end;
    return m_strCorpus.substr(begin, end - begin);
}

std::string SeedGenerator::Body(const std::string& greetingName, const std::string& signature)
{
    // Most mail is short; some is long, a little very long.
    unsigned band = static_cast<unsigned>(m_rng.Below(100));
    // 60 in 100 bodies draw a size of 200 to 1399 bytes, 32 draw 1500 to 7499, and 8 draw 10000 to
    // 59999. The greeting and signature come on top.
    size_t size = band < 60 ? 200 + m_rng.Below(1200)
        : band < 92         ? 1500 + m_rng.Below(6000)
                            : 10000 + m_rng.Below(50000);
    std::string body = "Hello " + greetingName + ",\r\n\r\n";
    body += Slice(size);
    body += "\r\n\r\nBest regards,\r\n";
    body += signature;
    body += "\r\n";
    return body;
}

// Every choice draws from the same m_rng, so an added, removed or moved draw changes all that
// follows it, in this message and the later ones.
void SeedGenerator::Next(SSeedMessage& m)
{
    m = SSeedMessage {};
    m.senderName = Person(m.senderAddress);
    m.subject = Subject();
    std::string first = m.senderName.substr(0, m.senderName.find(' '));
    m.body = Body(m_rng.Chance(50) ? "all" : "there", first);
    // Three messages in four get no copy recipients; the rest get one to three. Nothing prevents
    // the same person from being drawn twice.
    for (unsigned n = static_cast<unsigned>(m_rng.Chance(25) ? 1 + m_rng.Below(3) : 0); n; --n) {
        std::string address, name = Person(address);
        m.cc.emplace_back(name, address);
    }
    m.deliveryTime = kFirstTime + static_cast<std::int64_t>(m_rng.Below(kLastTime - kFirstTime));
    // Submission comes 1 to 600 seconds before delivery, so the two times are never equal or
    // reversed.
    m.submitTime = m.deliveryTime - 1 - static_cast<std::int64_t>(m_rng.Below(600));
    unsigned level = static_cast<unsigned>(m_rng.Below(100));
    // Levels 0 to 7 give high importance (2), 8 to 11 low (0) and the rest normal (1), the same
    // indexes that LevelIndex gives in the send command.
    m.importance = level < 8 ? 2 : level < 12 ? 0 : 1;
    m.priority = m_rng.Chance(5) ? 2 : 1;
    m.sensitivity = m_rng.Chance(4) ? static_cast<int>(1 + m_rng.Below(3)) : 0;
    m.read = !m_rng.Chance(15);
    if (m_rng.Chance(8)) {
        for (unsigned n = static_cast<unsigned>(1 + m_rng.Below(2)); n; --n) {
            SSeedAttachment a;
            a.filename = std::string(Pick(m_rng, kProjects)) + "-" + Pick(m_rng, kQualifiers)
                + Pick(m_rng, kExtensions);
            // Qualifiers may contain spaces, so "Atlas-final version.pdf" becomes
            // "Atlas-final-version.pdf".
            for (char& c : a.filename)
                if (c == ' ')
                    c = '-';
            // One attachment in five draws from the larger range, up to 200999 bytes; the others
            // stop at 30999. The content is corpus text whatever the extension says.
            a.data = Slice(1000 + m_rng.Below(m_rng.Chance(20) ? 200000 : 30000));
            m.attachments.push_back(std::move(a));
        }
    }
}

} // namespace tlv::admin
