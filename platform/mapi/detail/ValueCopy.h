// Value conversions the providers share when they hand out property values: FILETIME as the
// 64-bit tick count a file keeps, and copies of text and bytes into blocks linked to a parent.
#pragma once

#include "mapi/MapiTypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tlv::mapi::detail {

// The 100-nanosecond ticks a FILETIME holds, as one signed 64-bit number, and back.
std::int64_t FileTimeToTicks(const FILETIME& ft);
FILETIME TicksToFileTime(std::int64_t ticks);

// *out becomes a zero-terminated copy of s in a MAPIAllocateMore block linked to parent (null
// when the block cannot be had, with the allocation's status returned).
SCODE CopyTextMore(std::string_view s, LPVOID parent, LPSTR* out);

// out becomes a copy of cb bytes at pb in a MAPIAllocateMore block linked to parent; an empty
// value still gets a block of one byte, so its pointer is never null on success.
SCODE CopyBytesMore(const void* pb, std::size_t cb, LPVOID parent, SBinary& out);

} // namespace tlv::mapi::detail
