// Encoding and length-checked parsing of one-off entry identifiers.
#include "mapi/abook/OneOff.h"

#include "mapi/abook/detail/AddressSyntax.h"
#include "mapi/abook/detail/Words.h"

#include <cstring>

namespace tlv::mapi::abook {

namespace {

// Flags, provider identifier, version and reserved word: 24 bytes before the first text.
constexpr std::size_t kHeader = 4 + 16 + 2 + 2;
constexpr std::uint16_t kVersion = 1;

using detail::GetWord;
using detail::PutWord;

// Reads one counted text at *pos, advancing it; false if it would run past cb or exceed cchMax.
bool GetText(const std::uint8_t* pb, std::size_t cb, std::size_t& pos, std::size_t cchMax, std::string& out)
{
    // pos must not exceed cb, or this unsigned subtraction would wrap. The caller starts at
    // kHeader with at least that many bytes, and the checks here keep it so.
    if (cb - pos < 2)
        return false;
    std::size_t len = GetWord(pb + pos);
    pos += 2;
    if (len > cchMax || cb - pos < len)
        return false;
    out.assign(reinterpret_cast<const char*>(pb + pos), len);
    pos += len;
    return IsCleanUtf8(out);
}

bool FieldsFit(const SOneOff& o)
{
    // Sizes are in bytes, not characters. The limits also keep each length within the 16 bits it
    // is written in. The display name may be empty.
    return o.strDisplayName.size() <= kOneOffMaxName && o.strAddrType.size() <= kOneOffMaxType
        && o.strAddress.size() <= kOneOffMaxAddress && IsValidAddrType(o.strAddrType) && !o.strAddress.empty()
        && IsCleanUtf8(o.strDisplayName) && IsCleanUtf8(o.strAddress);
}

} // namespace

// Decodes each character to its code point to check it. The bytes E2 82 AC give 2, then 0x82, then
// 0x20AC, which is at least 0x800 and so accepted.
bool IsCleanUtf8(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c == 0)
            return false;
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence takes extra + 1 bytes, so one cut off by the end of the text is refused
        // before its missing bytes are read.
        if (n - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are refused.
        static constexpr std::uint32_t kMin[] = { 0, 0x80, 0x800, 0x10000 };
        // kMin is indexed by the number of continuation bytes. C1 81 decodes to 0x41, below 0x80,
        // and is refused as overlong.
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

bool EncodeOneOffEntryId(const SOneOff& o, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!FieldsFit(o))
        return false;
    // The 6 covers three 16-bit lengths. "Ann", "SMTP" and "ann@x" make 24 + 6 + 3 + 4 + 5 = 42
    // bytes.
    out.reserve(kHeader + 6 + o.strDisplayName.size() + o.strAddrType.size() + o.strAddress.size());
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), kOneOffUid.begin(), kOneOffUid.end());
    PutWord(out, kVersion);
    PutWord(out, 0);
    // DecodeOneOffEntryId reads the texts in this same order, and nothing in the bytes names them.
    for (const std::string* ps : { &o.strDisplayName, &o.strAddrType, &o.strAddress }) {
        PutWord(out, static_cast<std::uint16_t>(ps->size()));
        out.insert(out.end(), ps->begin(), ps->end());
    }
    return true;
}

bool IsOneOffEntryId(const std::uint8_t* pb, std::size_t cb)
{
    // 20 bytes are the flags and the provider identifier, all that is looked at here; decoding
    // needs the full header.
    return pb && cb >= 20 && std::memcmp(pb + 4, kOneOffUid.data(), kOneOffUid.size()) == 0;
}

bool DecodeOneOffEntryId(const std::uint8_t* pb, std::size_t cb, SOneOff& out)
{
    if (!IsOneOffEntryId(pb, cb) || cb < kHeader)
        return false;
    if (GetWord(pb + 20) != kVersion || GetWord(pb + 22) != 0)
        return false;
    // Parsed into a local, so out keeps its value when the identifier is refused.
    SOneOff o;
    std::size_t pos = kHeader;
    // pos != cb refuses bytes left over after the address.
    if (!GetText(pb, cb, pos, kOneOffMaxName, o.strDisplayName)
        || !GetText(pb, cb, pos, kOneOffMaxType, o.strAddrType)
        || !GetText(pb, cb, pos, kOneOffMaxAddress, o.strAddress) || pos != cb)
        return false;
    // GetText has checked lengths and UTF-8; these are the remaining rules of FieldsFit.
    if (!IsValidAddrType(o.strAddrType) || o.strAddress.empty())
        return false;
    out = std::move(o);
    return true;
}

} // namespace tlv::mapi::abook
