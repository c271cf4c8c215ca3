// The byte encoding of stored property lists.
#include "mapi/store/detail/StoredValue.h"

#include "mapi/detail/LittleEndian.h"

#include <cstring>

namespace tlv::mapi::store {

// Compares the property number only, so the value found may have another type than the tag asked
// for. The pointer leads into props and is valid only while that list is unchanged.
const DbProp* FindProp(const DbPropList& props, std::uint32_t tag)
{
    for (const DbProp& p : props) {
        if ((p.tag >> 16) == (tag >> 16))
            return &p;
    }
    return nullptr;
}

using mapi::detail::LittleEndianReader;
using mapi::detail::PutLittleEndian;

// Writes a count of 4 bytes, then for each property its tag, a kind byte and the value. A list
// with one integer takes 4 + 4 + 1 + 8 = 17 bytes. The kind byte is the number of the enum value,
// and DecodePropList expects 0 to 4, so those numbers are part of the file format.
std::string EncodePropList(const DbPropList& props)
{
    std::string out;
    PutLittleEndian(out, props.size(), 4);
    for (const DbProp& p : props) {
        PutLittleEndian(out, p.tag, 4);
        out.push_back(static_cast<char>(p.value.kind));
        switch (p.value.kind) {
        case DbValue::Kind::Null:
            break;
        case DbValue::Kind::Int:
            PutLittleEndian(out, static_cast<std::uint64_t>(p.value.i), 8);
            break;
        case DbValue::Kind::Real: {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &p.value.d, sizeof bits);
            PutLittleEndian(out, bits, 8);
            break;
        }
        case DbValue::Kind::Text:
        case DbValue::Kind::Blob:
            PutLittleEndian(out, p.value.bytes.size(), 4);
            out += p.value.bytes;
            break;
        }
    }
    return out;
}

std::optional<DbPropList> DecodePropList(std::span<const std::uint8_t> bytes)
{
    LittleEndianReader r { bytes };
    std::uint64_t count = r.Get(4);
    // Each property takes at least five bytes, which bounds a forged count.
    if (!r.ok() || count > bytes.size() / 5)
        return std::nullopt;
    DbPropList props;
    // The count was checked first because memory is reserved from it: 17 bytes allow a count of at
    // most 3.
    props.reserve(count);
    for (std::uint64_t n = 0; n < count && r.ok(); ++n) {
        DbProp p;
        p.tag = static_cast<std::uint32_t>(r.Get(4));
        auto kind = r.Get(1);
        switch (kind) {
        case 0:
            p.value.kind = DbValue::Kind::Null;
            break;
        case 1:
            p.value = DbValue::Integer(static_cast<std::int64_t>(r.Get(8)));
            break;
        case 2: {
            std::uint64_t bits = r.Get(8);
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            p.value = DbValue::RealNumber(d);
            break;
        }
        case 3:
        case 4: {
            auto len = r.Get(4);
            // Take may return null, and a string must not be built from a null pointer with a
            // length.
            const char* b = r.Take(len);
            std::string s = b ? std::string(b, len) : std::string();
            p.value = kind == 3 ? DbValue::String(std::move(s)) : DbValue::Bytes(std::move(s));
            break;
        }
        default:
            return std::nullopt;
        }
        props.push_back(std::move(p));
    }
    // Bytes left over after the last property make the whole list invalid; no partial list is
    // returned.
    if (!r.AtEnd())
        return std::nullopt;
    return props;
}

} // namespace tlv::mapi::store
