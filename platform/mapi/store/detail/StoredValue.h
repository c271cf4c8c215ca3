// Property values as the store file holds them: a tag and one SQLite-typed value (integer, real,
// text or bytes), and the compact encoding of a whole property list used for recipient rows and
// attachment properties. Conversion to and from the subsystem's SPropValue lives in the provider.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tlv::mapi::store {

struct DbValue {
    enum class Kind : std::uint8_t { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string bytes; // Text: UTF-8; Blob: raw bytes (may hold NUL bytes)

    static DbValue Integer(std::int64_t v)
    {
        DbValue x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static DbValue RealNumber(double v)
    {
        DbValue x;
        x.kind = Kind::Real;
        x.d = v;
        return x;
    }
    static DbValue String(std::string v)
    {
        DbValue x;
        x.kind = Kind::Text;
        x.bytes = std::move(v);
        return x;
    }
    static DbValue Bytes(std::string v)
    {
        DbValue x;
        x.kind = Kind::Blob;
        x.bytes = std::move(v);
        return x;
    }
    bool operator==(const DbValue&) const = default;
};

struct DbProp {
    std::uint32_t tag = 0;
    DbValue value;
    bool operator==(const DbProp&) const = default;
};
using DbPropList = std::vector<DbProp>;

// The first property of the list with this property identifier (high 16 bits), or null.
const DbProp* FindProp(const DbPropList& props, std::uint32_t tag);

// Encodes a property list as bytes: a count, then per property its tag, kind and payload, all
// little-endian. Decoding checks every length and gives nothing for malformed bytes.
std::string EncodePropList(const DbPropList& props);
std::optional<DbPropList> DecodePropList(std::span<const std::uint8_t> bytes);

} // namespace tlv::mapi::store
