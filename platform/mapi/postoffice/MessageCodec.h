// The post office's byte form of a whole message: a compact, versioned, length-checked encoding of
// property sets (every property type), recipient rows, attachments and embedded messages. Decoding
// checks every count and length against the bytes left and refuses anything it did not write.
#pragma once

#include "mapi/postoffice/MessageImage.h"

#include <cstddef>
#include <vector>

namespace tlv::postoffice {

// Layout (all numbers little-endian):
//   header:  "TLVM", u16 version (1), u16 reserved (0), u32 byte count of the body that follows
//   message: props, u32 recipient count, props per recipient, u32 attachment count, per attachment
//            props then u8 0 (no embedded message) or 1 followed by a message
//   props:   u32 count, then per value u32 tag and the value:
//            I2, BOOLEAN: u16; LONG, R4, ERROR: u32; DOUBLE, APPTIME, CURRENCY, I8, SYSTIME: u64;
//            NULL: nothing; CLSID: 16 bytes; STRING8: u32 length and UTF-8 without terminator;
//            UNICODE: u32 unit count and UTF-16 units; BINARY: u32 length and the bytes;
//            multi-valued types: u32 count and the elements as above.
inline constexpr WORD kMessageCodecVersion = 1;
// Embedded messages nest at most this deep; deeper input is refused.
inline constexpr int kMaxEmbeddingDepth = 8;

enum class DecodeError {
    None,
    Truncated, // a count, length or value runs past the end
    BadMagic, // not a message of this format
    NewerVersion, // written by a later version
    BadHeader, // reserved word set or body length not matching the input
    BadType, // a property type this format does not carry
    BadValue, // a string with a NUL byte, a boolean other than 0 or 1, an embedding flag other than 0 or 1
    DuplicateProperty, // one property identifier twice in one set
    TooDeep, // embedded messages nested deeper than kMaxEmbeddingDepth
    TrailingBytes, // bytes left after the message
    OutOfMemory,
};
const char* DecodeErrorName(DecodeError e);

// Values of types this format does not carry (PT_OBJECT, PT_UNSPECIFIED) and PT_ERROR values are
// left out.
std::vector<BYTE> EncodeMessage(const SMessageImage& message);

// out message: the decoded message (left empty on failure).
DecodeError DecodeMessage(const BYTE* pb, size_t cb, SMessageImage& message);

} // namespace tlv::postoffice
