// The 16-bit little-endian words of the address book's identifier encodings.
#pragma once

#include <cstdint>
#include <vector>

namespace tlv::mapi::abook::detail {

inline void PutWord(std::vector<std::uint8_t>& out, std::uint16_t w)
{
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

inline std::uint16_t GetWord(const std::uint8_t* pb)
{
    return static_cast<std::uint16_t>(pb[0] | (pb[1] << 8));
}

} // namespace tlv::mapi::abook::detail
