// Ternary raster operations evaluated per pixel: bits 16-23 of a raster-operation code are the truth
// table of the result for each combination of pattern (P), source (S) and destination (D) bits, indexed
// by P*4 + S*2 + D. Colours are 24-bit 0x00RRGGBB values and the operation applies to every bit.
#pragma once

#include "win/Types.h"

#include <cstdint>

namespace tlv::win::detail {

inline std::uint8_t RopTable(DWORD rop)
{
    return std::uint8_t((rop >> 16) & 0xFF);
}

// Whether the result depends on the source or the pattern at all.
inline bool RopUsesSource(DWORD rop)
{
    const std::uint8_t t = RopTable(rop);
    return ((t >> 2) & 0x33) != (t & 0x33);
}

inline bool RopUsesPattern(DWORD rop)
{
    const std::uint8_t t = RopTable(rop);
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

inline std::uint32_t ApplyRop(std::uint8_t table, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t r = 0;
    switch (table) {
    case 0x00:
        break;
    case 0xFF:
        r = ~0u;
        break;
    case 0xCC:
        r = s;
        break;
    case 0x33:
        r = ~s;
        break;
    case 0xF0:
        r = p;
        break;
    case 0x55:
        r = ~d;
        break;
    case 0x5A:
        r = p ^ d;
        break;
    case 0x66:
        r = s ^ d;
        break;
    case 0x88:
        r = s & d;
        break;
    case 0xEE:
        r = s | d;
        break;
    case 0xC0:
        r = p & s;
        break;
    case 0xE2:
        r = (s & p) | (~s & d);
        break;
    default:
        for (int i = 0; i < 8; ++i) {
            if (table & (1 << i))
                r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
        break;
    }
    return r & 0x00FFFFFF;
}

} // namespace tlv::win::detail
