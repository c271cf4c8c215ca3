// Draws the progress bar or the periodic progress lines on standard error.
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace tlv::admin {

// Turns a count of finished items into a status display on standard error. The constructor notes
// the start time and whether the output is a terminal; Update draws only when enough time has
// passed since the last drawing, while Finish draws regardless. Both go through Draw, which picks
// the bar or the plain line.
Progress::Progress(std::string what, std::uint64_t total)
    : m_strWhat(std::move(what))
    , m_total(total)
    , m_fTerminal(isatty(STDERR_FILENO) == 1)
    , m_start(std::chrono::steady_clock::now())
    , m_last(m_start)
{
}

void Progress::Update(std::uint64_t done)
{
    auto now = std::chrono::steady_clock::now();
    // A terminal redraws often; a log gets a line every few seconds.
    auto interval = m_fTerminal ? std::chrono::milliseconds(200) : std::chrono::milliseconds(5000);
    // m_last starts equal to m_start, so work shorter than one interval shows only the final
    // state.
    if (now - m_last < interval)
        return;
    m_last = now;
    Draw(done, false);
}

void Progress::Finish(std::uint64_t done)
{
    Draw(done, true);
}

void Progress::Draw(std::uint64_t done, bool final)
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    double rate = seconds > 0 ? done / seconds : 0;
    int percent = m_total ? static_cast<int>(100.0 * done / m_total) : 100;
    if (m_fTerminal) {
        const int width = 30;
        // Integer division rounds down: 50 of 200 gives 30 * 50 / 200 = 7 marks beside 25%. A zero
        // total counts as complete, which avoids dividing by zero.
        int filled = m_total ? static_cast<int>(width * done / m_total) : width;
        std::string bar(filled, '#');
        bar.resize(width, '-');
        std::fprintf(stderr, "\r[%s] %3d%%  %llu/%llu %s  %.0f/s", bar.c_str(), percent,
            static_cast<unsigned long long>(done), static_cast<unsigned long long>(m_total),
            m_strWhat.c_str(), rate);
        if (final)
            std::fprintf(stderr, "\n");
    } else {
        std::fprintf(stderr, "%llu/%llu %s (%d%%), %.0f/s\n", static_cast<unsigned long long>(done),
            static_cast<unsigned long long>(m_total), m_strWhat.c_str(), percent, rate);
    }
    std::fflush(stderr);
}

} // namespace tlv::admin
