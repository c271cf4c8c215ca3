// Retry delays and the retry state's stored form: one "key value" line per field.
#include "mapi/smtp/SmtpRetry.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace tlv::mapi::smtp {

namespace {

// Works out how long a failed submission waits and turns its retry state into bytes and back. The
// encoder writes a line per field and the decoder picks fields by key, so both must spell the keys
// alike. The limits are process-wide atomics that SetRetryTimes replaces one after another, so a
// reader on another thread may briefly see old and new values mixed.
std::atomic<long long> g_firstSeconds { 30 };
std::atomic<long long> g_capSeconds { 30 * 60 };
std::atomic<long long> g_giveUpSeconds { 2 * 24 * 3600 };

// A line break inside a value would start a line of its own, which the decoder would take for
// another field.
std::string OneLine(std::string s)
{
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return s;
}

} // namespace

bool SRetryState::IsDone(const std::string& address) const
{
    return std::find(done.begin(), done.end(), address) != done.end();
}

std::vector<BYTE> EncodeRetryState(const SRetryState& s)
{
    std::string text = "failures " + std::to_string(s.failures) + "\nfirst " + std::to_string(s.firstFailure)
        + "\nnext " + std::to_string(s.nextTry) + "\nwhy " + OneLine(s.why) + "\n";
    for (const std::string& a : s.done)
        text += "done " + OneLine(a) + "\n";
    return std::vector<BYTE>(text.begin(), text.end());
}

SRetryState DecodeRetryState(const std::vector<BYTE>& bytes)
{
    SRetryState s;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        if (sp == std::string::npos)
            continue;
        std::string key = line.substr(0, sp), value = line.substr(sp + 1);
        try {
            // A negative count becomes 0; unknown keys are passed over.
            if (key == "failures")
                s.failures = std::max(0, std::stoi(value));
            else if (key == "first")
                s.firstFailure = std::stoll(value);
            else if (key == "next")
                s.nextTry = std::stoll(value);
            else if (key == "why")
                s.why = value;
            else if (key == "done" && !value.empty())
                s.done.push_back(value);
        } catch (const std::exception&) {
            // One number that does not parse or does not fit drops the whole state, done addresses
            // included.
            return SRetryState {};
        }
    }
    return s;
}

std::chrono::seconds RetryDelay(int failures)
{
    long long cap = g_capSeconds.load();
    long long delay = g_firstSeconds.load();
    // With 30 s and a cap of 1800 s, the third failure gives 120 s and the seventh 1920 s, cut to
    // 1800 s. Stopping at the cap keeps a large count from overflowing.
    for (int i = 1; i < failures && delay < cap; ++i)
        delay *= 2;
    return std::chrono::seconds(std::min(delay, cap));
}

std::chrono::seconds GiveUpAfter()
{
    return std::chrono::seconds(g_giveUpSeconds.load());
}

void SetRetryTimes(std::chrono::seconds first, std::chrono::seconds cap, std::chrono::seconds giveUp)
{
    g_firstSeconds = first.count();
    g_capSeconds = cap.count();
    g_giveUpSeconds = giveUp.count();
}

} // namespace tlv::mapi::smtp
