// The demo-data generator of telvane-admin seed: realistic messages (varied senders, subjects,
// dates over several years, bodies of realistic sizes, some attachments, some unread), the same
// sequence for the same seed on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlv::admin {

// SplitMix64: a small generator whose output is fixed by its definition, unlike the standard
// library's distributions, so a seed gives the same data everywhere.
class SeedRandom {
public:
    explicit SeedRandom(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t Next();
    // A value in [0, n); n > 0.
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    // True with probability percent/100.
    bool Chance(unsigned percent) { return Below(100) < percent; }

private:
    std::uint64_t m_state;
};

struct SSeedAttachment {
    std::string filename;
    std::string data;
};

struct SSeedMessage {
    std::string senderName, senderAddress;
    std::string subject, body;
    std::vector<std::pair<std::string, std::string>> cc; // name, address
    std::int64_t deliveryTime = 0; // seconds since 1970 (UTC)
    std::int64_t submitTime = 0;
    int priority = 1, importance = 1, sensitivity = 0; // the program's option indexes
    bool read = true;
    std::vector<SSeedAttachment> attachments;
};

class SeedGenerator {
public:
    explicit SeedGenerator(std::uint64_t seed);
    // The next message of the sequence.
    void Next(SSeedMessage& out);

private:
    std::string Person(std::string& address);
    std::string Subject();
    std::string Body(const std::string& greetingName, const std::string& signature);
    // A slice of the text corpus of about this many bytes, starting and ending at word boundaries.
    std::string Slice(size_t bytes);

    SeedRandom m_rng;
    std::string m_strCorpus; // sentences made once, sliced for bodies and attachments
};

} // namespace tlv::admin
