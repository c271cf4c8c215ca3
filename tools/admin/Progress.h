// The progress report of long commands on standard error: a redrawn bar when standard error is a
// terminal, otherwise a plain line now and then, so logs stay readable.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tlv::admin {

class Progress {
public:
    // what: the noun counted ("messages"); total: the count that means done.
    Progress(std::string what, std::uint64_t total);
    // Reports that done of total are finished (drawn at most a few times a second).
    void Update(std::uint64_t done);
    // Draws the final state and ends the line.
    void Finish(std::uint64_t done);

private:
    void Draw(std::uint64_t done, bool final);

    std::string m_strWhat;
    std::uint64_t m_total = 0;
    bool m_fTerminal = false;
    std::chrono::steady_clock::time_point m_start, m_last;
};

} // namespace tlv::admin
