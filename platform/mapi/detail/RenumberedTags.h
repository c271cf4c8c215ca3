// Property identifiers that once had a number other than the standard one. Files and queued
// messages written before a correction carry the old number; readers of such bytes map it here.
#pragma once

#include <cstdint>

namespace tlv::mapi::detail {

struct SRenumberedId {
    std::uint16_t oldId;
    std::uint16_t newId;
};

// Every correction so far. A value kept under newId before its correction was a property of no
// name of ours; where both numbers are present, the value kept under the old number (written by
// name) is the one kept.
inline constexpr SRenumberedId kRenumberedIds[] = {
    { 0x3706, 0x0E21 }, // PR_ATTACH_NUM
};

// The tag, type kept, under the standard numbering of a tag written before the corrections.
inline std::uint32_t RenumberedTag(std::uint32_t ulTag)
{
    for (const SRenumberedId& r : kRenumberedIds)
        if ((ulTag >> 16) == r.oldId)
            return (std::uint32_t(r.newId) << 16) | (ulTag & 0xFFFF);
    return ulTag;
}

// Whether bytes of the old numbering with a property of this identifier mean something else under
// the standard numbering (an old number, or the new number of a correction).
inline bool IsRenumberedId(std::uint32_t ulId)
{
    for (const SRenumberedId& r : kRenumberedIds)
        if (ulId == r.oldId || ulId == r.newId)
            return true;
    return false;
}

} // namespace tlv::mapi::detail
