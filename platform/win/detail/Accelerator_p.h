// The accelerator-table data model behind HACCEL and the key matching that translation uses.
#pragma once

#include "win/Accelerator.h"

#include <cstddef>
#include <vector>

namespace tlv::win {

// A key press as translation sees it: a virtual key (from WM_KEYDOWN/WM_SYSKEYDOWN) or a character
// (from WM_CHAR/WM_SYSCHAR), with the modifiers held.
struct AcceleratorKey {
    bool virtKey = true;
    WORD key = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The entries of a live table, or nullptr for a handle that is not one.
const std::vector<ACCEL>* AcceleratorEntries(HACCEL hAccel);

// The first entry matching the key: a virtual-key entry matches the same key with exactly its
// modifiers; a character entry matches the same character, Alt as FALT asks, Shift and Ctrl ignored
// (they are already in the character). nullptr when none matches.
const ACCEL* FindAccelerator(HACCEL hAccel, const AcceleratorKey& key);

// Parses an accelerator resource's bytes (the form of win/ResourceFormat.h); NULL when malformed.
HACCEL LoadAcceleratorsFromBytes(const BYTE* data, std::size_t size);

} // namespace tlv::win
