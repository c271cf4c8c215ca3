// FILETIME ticks and the linked-block copies of text and bytes shared by the providers.
#include "mapi/detail/ValueCopy.h"

#include "mapi/Memory.h"

#include <cstring>

namespace tlv::mapi::detail {

std::int64_t FileTimeToTicks(const FILETIME& ft)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME TicksToFileTime(std::int64_t ticks)
{
    FILETIME ft;
    // Splitting the unsigned bit pattern lets negative ticks round-trip: -1 fills both halves with
    // 0xFFFFFFFF.
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return ft;
}

// The copy is linked to parent and freed with it, so callers must not free it separately. On
// failure *out stays null.
SCODE CopyTextMore(std::string_view s, LPVOID parent, LPSTR* out)
{
    *out = nullptr;
    void* p = nullptr;
    if (SCODE sc = MAPIAllocateMore(static_cast<ULONG>(s.size() + 1), parent, &p); sc != S_OK)
        return sc;
    char* text = static_cast<char*>(p);
    if (!s.empty())
        std::memcpy(text, s.data(), s.size());
    text[s.size()] = '\0';
    *out = text;
    return S_OK;
}

SCODE CopyBytesMore(const void* pb, std::size_t cb, LPVOID parent, SBinary& out)
{
    out.cb = static_cast<ULONG>(cb);
    out.lpb = nullptr;
    void* p = nullptr;
    // Empty input still takes one byte, so lpb is non-null on success even when cb is 0.
    if (SCODE sc = MAPIAllocateMore(static_cast<ULONG>(cb ? cb : 1), parent, &p); sc != S_OK)
        return sc;
    // With cb 0, pb is not read and may be null.
    if (cb)
        std::memcpy(p, pb, cb);
    out.lpb = static_cast<LPBYTE>(p);
    return S_OK;
}

} // namespace tlv::mapi::detail
