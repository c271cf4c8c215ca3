// The byte encoding of stored property lists.
#include "mapi/store/detail/StoredValue.h"

#include <cstring>

namespace tlv::mapi::store {

// Turns a property list into one byte string and back, and looks up properties by identifier.
// EncodePropList appends numbers through the Put helpers, lowest byte first; DecodePropList takes
// them off in the same order through a Reader that remembers its first failure. The two must
// change together, because encoded lists are kept in the store file. FindProp ignores the type in
// the low 16 bits and returns a pointer into the caller's list, valid only while that list is
// unchanged.
const DbProp* FindProp(const DbPropList& props, std::uint32_t tag)
{
    for (const DbProp& p : props) {
        if ((p.tag >> 16) == (tag >> 16))
            return &p;
    }
    return nullptr;
}

namespace {

void PutU32(std::string& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v)
{
    for (int k = 0; k < 8; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// A cursor over the input whose failure sticks: once ok is false, reads give zero or an empty
// string and pos stays put. That lets a caller make several reads and test ok afterwards.
struct Reader {
    std::span<const std::uint8_t> in;
    size_t pos = 0;
    bool ok = true;

    std::uint64_t Get(int n)
    {
        // Comparing with what remains, instead of adding n to pos, cannot overflow, since pos
        // never passes the end.
        if (!ok || in.size() - pos < static_cast<size_t>(n)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int k = 0; k < n; ++k)
            v |= static_cast<std::uint64_t>(in[pos + k]) << (8 * k);
        pos += n;
        return v;
    }
    std::string Bytes(size_t n)
    {
        if (!ok || in.size() - pos < n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(in.data() + pos), n);
        pos += n;
        return s;
    }
};

} // namespace

// An empty list takes four zero bytes; a list with one integer takes 4 + 4 + 1 + 8 = 17.
std::string EncodePropList(const DbPropList& props)
{
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(props.size()));
    for (const DbProp& p : props) {
        PutU32(out, p.tag);
        out.push_back(static_cast<char>(p.value.kind));
        switch (p.value.kind) {
        case DbValue::Kind::Null:
            break;
        case DbValue::Kind::Int:
            PutU64(out, static_cast<std::uint64_t>(p.value.i));
            break;
        case DbValue::Kind::Real: {
            // The bit pattern is copied, so a real number comes back exactly, with no rounding
            // through text.
            std::uint64_t bits = 0;
            std::memcpy(&bits, &p.value.d, sizeof bits);
            PutU64(out, bits);
            break;
        }
        case DbValue::Kind::Text:
        case DbValue::Kind::Blob:
            PutU32(out, static_cast<std::uint32_t>(p.value.bytes.size()));
            out += p.value.bytes;
            break;
        }
    }
    return out;
}

std::optional<DbPropList> DecodePropList(std::span<const std::uint8_t> bytes)
{
    Reader r { bytes };
    std::uint64_t count = r.Get(4);
    // Each property takes at least five bytes, which bounds a forged count.
    if (!r.ok || count > bytes.size() / 5)
        return std::nullopt;
    DbPropList props;
    props.reserve(count);
    for (std::uint64_t n = 0; n < count && r.ok; ++n) {
        DbProp p;
        p.tag = static_cast<std::uint32_t>(r.Get(4));
        // The numbers below are the values of DbValue::Kind, which is what the encoder writes;
        // renumbering the enum would make stored lists unreadable.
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
            std::string s = r.Bytes(len);
            p.value = kind == 3 ? DbValue::String(std::move(s)) : DbValue::Bytes(std::move(s));
            break;
        }
        default:
            return std::nullopt;
        }
        props.push_back(std::move(p));
    }
    // Bytes left over after the last property make the list malformed, just as a short read does.
    if (!r.ok || r.pos != bytes.size())
        return std::nullopt;
    return props;
}

} // namespace tlv::mapi::store
