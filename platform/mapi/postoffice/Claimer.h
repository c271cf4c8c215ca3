// Who holds a claim on shared work (a queued message being collected, a submitted message being
// sent): the host, its boot, the process (pid and start time) and a token of the claiming object
// within the process, with the check whether that claimer still lives.
#pragma once

#include "ole/NonCopyable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

struct SClaimer {
    std::string host; // the host name
    std::string boot; // the kernel's boot id: a pid of an earlier boot names nobody
    std::int64_t pid = 0;
    std::int64_t start = 0; // the process's start time in clock ticks since boot: pids are reused
    std::vector<std::uint8_t> token; // the claiming object within its process

    bool operator==(const SClaimer&) const = default;
};

// A claim left by a process of another host is treated as abandoned after this long, as its
// liveness cannot be checked from here.
inline constexpr std::int64_t kForeignClaimLeaseSeconds = 3600;

// One claiming object of this process: a random token, registered while the object lives, so that
// another object of the same process can tell a live claim from one its dropped owner left.
class CClaimToken : private tlv::NonCopyable {
public:
    CClaimToken();
    ~CClaimToken();

    // This process with this token.
    SClaimer Claimer() const;
    const std::vector<std::uint8_t>& Token() const { return m_token; }

private:
    std::vector<std::uint8_t> m_token;
};

// Whether the claimer may still be working: a process of this host and boot that runs (with the
// same start time) and, for this process, a token still registered; a claimer of another boot or a
// process that is gone is dead. A claimer of another host counts as alive until its claim, taken
// at claimedAt (seconds since 1970), is older than the lease.
bool ClaimerAlive(const SClaimer& c, std::int64_t claimedAt, std::int64_t now);

// A claim as bytes (for a message property) and back; false for bytes that are not one.
std::vector<std::uint8_t> EncodeClaim(const SClaimer& c, std::int64_t claimedAt);
bool DecodeClaim(const std::uint8_t* pb, std::size_t cb, SClaimer& out, std::int64_t& claimedAt);

// The start time of a process of this host in clock ticks since boot; 0 when there is no such process.
std::int64_t ProcessStartTime(std::int64_t pid);

} // namespace tlv::mapi::postoffice
