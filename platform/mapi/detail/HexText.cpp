// Bytes as hexadecimal text.
#include "mapi/detail/HexText.h"

namespace tlv::mapi::detail {

// Turns each byte into two table digits, high four bits first, so byte 0x1F becomes "1f", or "1F"
// with fUpper.
std::string HexText(std::span<const std::uint8_t> bytes, bool fUpper)
{
    const char* digits = fUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace tlv::mapi::detail
