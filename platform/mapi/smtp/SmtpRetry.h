// When a submission the server could not take is tried again, and what a queued message keeps of
// its tries (so that the waiting survives a restart): the tries so far, when the first failed, when
// the next is due, the last reason, and the recipients already dealt with (accepted, or refused for
// good), who are not sent to again.
#pragma once

#include "mapi/MapiTypes.h"
#include "mapi/PropTags.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The retry state of a submitted message (see SRetryState), kept with it in the outbox.
#define PR_TLV_SMTP_RETRY PROP_TAG(PT_BINARY, 0x6730)

namespace tlv::mapi::smtp {

struct SRetryState {
    int failures = 0; // tries in a row the server could not take
    std::int64_t firstFailure = 0; // seconds since 1970; 0: none yet
    std::int64_t nextTry = 0; // seconds since 1970; 0: at once
    std::string why; // the last reason
    std::vector<std::string> done; // addresses not to send to again

    bool IsDone(const std::string& address) const;
};

// The bytes of the property and back. An empty or unreadable value is a fresh state.
std::vector<BYTE> EncodeRetryState(const SRetryState& s);
SRetryState DecodeRetryState(const std::vector<BYTE>& bytes);

// How long to wait after the failures-th failure in a row: the first delay, doubled each time up to
// the cap (30 s, 1 min, 2 min, 4 min ... 30 min unless changed).
std::chrono::seconds RetryDelay(int failures);
// How long after the first failure the submission is given up with a non-delivery report (two days
// unless changed).
std::chrono::seconds GiveUpAfter();
void SetRetryTimes(std::chrono::seconds first, std::chrono::seconds cap, std::chrono::seconds giveUp);

} // namespace tlv::mapi::smtp
