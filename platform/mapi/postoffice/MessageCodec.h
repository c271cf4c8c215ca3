// The post office's byte form of a whole message: a compact, versioned, length-checked encoding of
// property sets (every property type), recipient rows, attachments, embedded messages and references
// to attachment data in the content spool. Decoding checks every count and length against the bytes
// left and refuses anything it did not write.
#pragma once

#include "mapi/postoffice/MessageImage.h"

#include <cstddef>
#include <vector>

namespace tlv::mapi::postoffice {

// Layout (all numbers little-endian):
//   header:  "TLVM", u16 version, u16 reserved (0), u32 byte count of the body that follows
//   message: props, u32 recipient count, props per recipient, u32 attachment count, per attachment
//            props then u8 0 (nothing more), 1 followed by an embedded message, or (version 2) 2
//            followed by a content reference: u64 byte count, u8 name length and the spool file's
//            name; the props of such an attachment carry no PR_ATTACH_DATA_BIN
//   props:   u32 count, then per value u32 tag and the value:
//            I2, BOOLEAN: u16; LONG, R4, ERROR: u32; DOUBLE, APPTIME, CURRENCY, I8, SYSTIME: u64;
//            NULL: nothing; CLSID: 16 bytes; STRING8: u32 length and UTF-8 without terminator;
//            UNICODE: u32 unit count and UTF-16 units; BINARY: u32 length and the bytes;
//            multi-valued types: u32 count and the elements as above.
// Version 1 has no content references. Versions 1 and 2 number PR_ATTACH_NUM 0x3706 (see
// mapi/detail/RenumberedTags.h); decoding maps it to the standard number. Each message is written
// in the lowest version that holds it (3 only when it has a property whose number changed), so that
// an older reader of the queue takes what it can read and refuses what it would misread.
inline constexpr WORD kStandardTagsVersion = 3;
inline constexpr WORD kMessageCodecVersion = 3;
// Embedded messages nest at most this deep; deeper input is refused.
inline constexpr int kMaxEmbeddingDepth = 8;

enum class DecodeError {
    None,
    Truncated, // a count, length or value runs past the end
    BadMagic, // not a message of this format
    NewerVersion, // written by a later version
    BadHeader, // reserved word set or body length not matching the input
    BadType, // a property type this format does not carry
    BadValue, // a string with a NUL byte, a boolean other than 0 or 1, an unknown attachment kind
              // (a content reference in version 1)
    DuplicateProperty, // one property identifier twice in one set
    TooDeep, // embedded messages nested deeper than kMaxEmbeddingDepth
    BadReference, // a content reference with a bad name or size, a name twice, or beside
                  // PR_ATTACH_DATA_BIN
    TrailingBytes, // bytes left after the message
    OutOfMemory,
};
const char* DecodeErrorName(DecodeError e);

// Values of types this format does not carry (PT_OBJECT, PT_UNSPECIFIED) and PT_ERROR values are
// left out, and so is PR_ATTACH_DATA_BIN of an attachment whose data is a content reference. Empty
// when the message is too large for the format (a body over 4 GiB).
std::vector<BYTE> EncodeMessage(const SMessageImage& message);

// out message: the decoded message (left empty on failure).
DecodeError DecodeMessage(const BYTE* pb, size_t cb, SMessageImage& message);

} // namespace tlv::mapi::postoffice
