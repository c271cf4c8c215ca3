// Claimer identities: this process's host, boot, pid and start time read from the system, the
// registry of live claim tokens of this process, and the liveness check of a claimer.
#include "mapi/postoffice/Claimer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tlv::mapi::postoffice {

namespace {

// Records who holds a claim and decides later from that record whether the holder may still be at
// work. CClaimToken keeps its random token in a process-wide set for as long as it lives, and
// Claimer joins it to the process data. EncodeClaim and DecodeClaim carry the record as bytes, and
// ClaimerAlive tests it from the host inwards to the token. Threads share the set, so it is
// touched only with TokenMutex held.
std::mutex& TokenMutex()
{
    static std::mutex m;
    return m;
}

std::set<std::vector<std::uint8_t>>& LiveTokens()
{
    // Built on first use, at the latest inside the first CClaimToken constructor, so the set
    // outlives even a token object with static storage.
    static std::set<std::vector<std::uint8_t>> tokens;
    return tokens;
}

std::string ReadFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

const std::string& HostName()
{
    static const std::string name = [] {
        char buf[256] = {};
        if (::gethostname(buf, sizeof buf - 1) != 0)
            return std::string("localhost");
        return std::string(buf);
    }();
    return name;
}

const std::string& BootId()
{
    static const std::string id = ReadFirstLine("/proc/sys/kernel/random/boot_id");
    return id;
}

// The fields of /proc/<pid>/stat after the command name (which may hold spaces and parentheses).
bool StatFields(std::int64_t pid, std::vector<std::string>& fields)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in)
        return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last closing parenthesis ends the command name, as the fields after it hold none: in "12
    // (a) b) S 1" the fields start at S.
    size_t close = all.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(all.substr(close + 1));
    fields.assign(std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>());
    return true;
}

void PutInt(std::vector<std::uint8_t>& out, std::int64_t v)
{
    // Lowest byte first on any machine, as DecodeClaim expects: 258 becomes 2, 1 and six zero
    // bytes.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& s)
{
    // The length has a single byte, so text is cut at 255 bytes to keep the count in step with
    // what follows.
    std::uint8_t n = static_cast<std::uint8_t>(std::min<size_t>(s.size(), 255));
    out.push_back(n);
    out.insert(out.end(), s.begin(), s.begin() + n);
}

// The version byte of the encoded form.
constexpr std::uint8_t kClaimFormat = 1;

} // namespace

std::int64_t ProcessStartTime(std::int64_t pid)
{
    std::vector<std::string> f;
    // f[0] is the state (field 3), f[19] the start time (field 22). A zombie has finished its work.
    if (pid <= 0 || !StatFields(pid, f) || f.size() < 20 || f[0] == "Z" || f[0] == "X")
        return 0;
    try {
        // stoll throws when the field is no number or does not fit; the caller then sees 0, as for
        // a process that is gone.
        return std::stoll(f[19]);
    } catch (...) {
        return 0;
    }
}

CClaimToken::CClaimToken()
{
    std::random_device rd;
    m_token.resize(16);
    for (auto& b : m_token)
        b = static_cast<std::uint8_t>(rd());
    // Registration comes before the constructor returns, so no claim made through this object can
    // be checked before its token is in the set.
    std::lock_guard lock(TokenMutex());
    LiveTokens().insert(m_token);
}

CClaimToken::~CClaimToken()
{
    std::lock_guard lock(TokenMutex());
    LiveTokens().erase(m_token);
}

SClaimer CClaimToken::Claimer() const
{
    // Read each time: a forked child is another process.
    std::int64_t pid = ::getpid();
    return SClaimer { HostName(), BootId(), pid, ProcessStartTime(pid), m_token };
}

bool ClaimerAlive(const SClaimer& c, std::int64_t claimedAt, std::int64_t now)
{
    // Boot id and pid can only be checked on their own host, so age alone decides here: a claim
    // taken at 1000 is alive up to 4599 and dead from 4600.
    if (c.host != HostName())
        return now - claimedAt < kForeignClaimLeaseSeconds;
    if (c.boot != BootId())
        return false;
    if (c.pid == ::getpid()) {
        // An earlier process may have had this pid; its start time differs, and its claim is dead
        // without a look at the tokens.
        if (c.start != ProcessStartTime(c.pid))
            return false;
        std::lock_guard lock(TokenMutex());
        return LiveTokens().count(c.token) != 0;
    }
    std::int64_t start = ProcessStartTime(c.pid);
    // 0 stands for no running process, so a stored start of 0 must not match it.
    return start != 0 && start == c.start;
}

std::vector<std::uint8_t> EncodeClaim(const SClaimer& c, std::int64_t claimedAt)
{
    // Layout: version, host and boot each with a length byte, three 8-byte integers, then the
    // token with its length byte. A 3-byte host, a 36-byte boot id and a 16-byte token make 1 + 4
    // + 37 + 24 + 17 = 83 bytes.
    std::vector<std::uint8_t> out { kClaimFormat };
    PutText(out, c.host);
    PutText(out, c.boot);
    PutInt(out, c.pid);
    PutInt(out, c.start);
    PutInt(out, claimedAt);
    out.push_back(static_cast<std::uint8_t>(std::min<size_t>(c.token.size(), 255)));
    out.insert(out.end(), c.token.begin(), c.token.begin() + std::min<size_t>(c.token.size(), 255));
    return out;
}

bool DecodeClaim(const std::uint8_t* pb, std::size_t cb, SClaimer& out, std::int64_t& claimedAt)
{
    size_t pos = 0;
    auto text = [&](std::string& s) {
        // pos < cb is tested first, so the subtraction cannot wrap; it gives the bytes left after
        // the length byte.
        if (pos >= cb || cb - pos - 1 < pb[pos])
            return false;
        size_t n = pb[pos++];
        s.assign(reinterpret_cast<const char*>(pb + pos), n);
        pos += n;
        return true;
    };
    auto integer = [&](std::int64_t& v) {
        if (cb - pos < 8)
            return false;
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= std::uint64_t(pb[pos + i]) << (8 * i);
        pos += 8;
        v = static_cast<std::int64_t>(u);
        return true;
    };
    if (!pb || cb < 1 || pb[0] != kClaimFormat)
        return false;
    pos = 1;
    SClaimer c;
    if (!text(c.host) || !text(c.boot) || !integer(c.pid) || !integer(c.start) || !integer(claimedAt))
        return false;
    // The token must fill the rest exactly, so both a truncated claim and one with extra bytes at
    // the end are refused.
    if (pos >= cb || cb - pos - 1 != pb[pos])
        return false;
    c.token.assign(pb + pos + 1, pb + cb);
    // out changes only once all the input has been checked, whereas claimedAt is written as soon
    // as it is read.
    out = std::move(c);
    return true;
}

} // namespace tlv::mapi::postoffice
