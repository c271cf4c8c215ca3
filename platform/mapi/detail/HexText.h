// Bytes as hexadecimal text, for identifiers written into names, settings and headers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tlv::mapi::detail {

// Two digits per byte, in the bytes' order; fUpper: the digits A to F as capitals.
std::string HexText(std::span<const std::uint8_t> bytes, bool fUpper = false);

} // namespace tlv::mapi::detail
