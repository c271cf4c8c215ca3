// One-off entry identifiers: an address that lives in no container, carried entirely inside its
// entry identifier (display name, address type, address). Parsing checks every length, so a
// damaged identifier is refused and never read past its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tlv::mapi::abook {

struct SOneOff {
    std::string strDisplayName;
    std::string strAddrType;
    std::string strAddress;
    bool operator==(const SOneOff&) const = default;
};

// The provider identifier written after the 4 flag bytes of every one-off identifier.
inline constexpr std::array<std::uint8_t, 16> kOneOffUid
    = { 0x54, 0x4C, 0x56, 0x4F, 0x4E, 0x45, 0x4F, 0x46, 0x46, 0x9A, 0x3C, 0x11, 0xE9, 0x0B, 0x5D, 0x27 };

// Limits of the fields; longer values are refused when encoding and when parsing.
inline constexpr std::size_t kOneOffMaxName = 1024;
inline constexpr std::size_t kOneOffMaxType = 32;
inline constexpr std::size_t kOneOffMaxAddress = 1024;

// Layout: 4 flag bytes (0), the 16 bytes of kOneOffUid, a 16-bit version (1) and a 16-bit
// reserved word (0), then display name, address type and address, each a 16-bit length followed
// by that many bytes of UTF-8 without terminator. All numbers little-endian.
//
// Encodes o; gives false (and leaves out empty) when a field is too long, the type is not a valid
// address type, the address is empty, or a text holds a NUL byte or invalid UTF-8. The address
// itself is not checked here against its type: callers do that where users type addresses.
bool EncodeOneOffEntryId(const SOneOff& o, std::vector<std::uint8_t>& out);

// Whether the identifier carries the one-off provider identifier (it may still be malformed).
bool IsOneOffEntryId(const std::uint8_t* pb, std::size_t cb);

// Parses an identifier made by EncodeOneOffEntryId; false for anything else: wrong provider,
// short or long buffer, lengths running past the end or not using it all, unknown version,
// non-zero reserved word, empty type or address, NUL bytes, invalid UTF-8. The flag bytes are
// not checked (identifiers differ in them only by how long they stay valid).
bool DecodeOneOffEntryId(const std::uint8_t* pb, std::size_t cb, SOneOff& out);

// Whether the bytes are well-formed UTF-8 without NUL bytes.
bool IsCleanUtf8(const std::string& s);

} // namespace tlv::mapi::abook
