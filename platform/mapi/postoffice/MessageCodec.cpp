// Encoding and checked decoding of whole messages in the post office's byte form.
#include "mapi/postoffice/MessageCodec.h"

#include "mapi/detail/PropTypes.h"
#include "mapi/detail/RenumberedTags.h"
#include "ole/EnumTable.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace tlv::mapi::postoffice {

const char* DecodeErrorName(DecodeError e)
{
    static constexpr const char* kNames[]
        = { "none", "truncated", "not a queued message", "written by a newer version", "bad header",
              "unknown property type", "bad value", "duplicate property", "embedded messages nested too deep",
              "bad content reference", "trailing bytes", "out of memory" };
    return EnumTableEntry<DecodeError::OutOfMemory>(kNames, e, "unknown");
}

namespace {

constexpr BYTE kMagic[4] = { 'T', 'L', 'V', 'M' };
constexpr size_t kHeaderSize = 12;
// What follows an attachment's props.
constexpr BYTE kAttachPlain = 0, kAttachEmbedded = 1, kAttachContent = 2;

bool IsAttachDataTag(ULONG tag)
{
    return PROP_ID(tag) == PROP_ID(PR_ATTACH_DATA_BIN);
}

bool HasContent(const SMessageImage& m)
{
    bool found = false;
    ForEachContent(m, [&found](const SContentRef&) { found = true; });
    return found;
}

// Whether a property set of the message has an identifier that versions before 3 numbered
// otherwise, so that an older reader would misread it.
bool HasRenumberedId(const SMessageImage& m)
{
    auto inBag = [](const tlv::mapi::PropBag& bag) {
        for (ULONG tag : bag.Tags())
            if (::tlv::mapi::detail::IsRenumberedId(PROP_ID(tag)))
                return true;
        return false;
    };
    if (inBag(m.props))
        return true;
    for (const auto& r : m.recipients)
        if (inBag(r))
            return true;
    for (const auto& a : m.attachments)
        if (inBag(a.props) || (a.embedded && HasRenumberedId(*a.embedded)))
            return true;
    return false;
}

// A property set read from a version before 3, brought to the standard numbering.
HRESULT RenumberOldTags(tlv::mapi::PropBag& bag)
{
    for (const auto& r : ::tlv::mapi::detail::kRenumberedIds) {
        const SPropValue* old = bag.Find(PROP_TAG(PT_UNSPECIFIED, r.oldId));
        if (!old)
            continue;
        SPropValue v = *old;
        v.ulPropTag = ::tlv::mapi::detail::RenumberedTag(v.ulPropTag);
        if (HRESULT hr = bag.Set(v); FAILED(hr)) // replaces a value kept under the new number
            return hr;
        bag.Delete(PROP_TAG(PT_UNSPECIFIED, r.oldId));
    }
    return S_OK;
}

// Byte count of one element of a fixed-size type; 0 for variable-size and unknown types.
// Bytes of one fixed-size value of a single-valued type; 0 for the others.
size_t FixedSize(ULONG type)
{
    const tlv::mapi::detail::SPropTypeTraits* t = tlv::mapi::detail::FindFixedType(type);
    return t ? t->cb : 0;
}

// Every type the subsystem knows is carried, multi-valued where it keeps that form.
bool IsCarriedType(ULONG type)
{
    if (type & MV_INSTANCE)
        return false;
    const tlv::mapi::detail::SPropTypeTraits* t = tlv::mapi::detail::FindPropType(type);
    if (type & MV_FLAG)
        return t && t->fMulti;
    return t || type == PT_NULL;
}

class Writer {
public:
    std::vector<BYTE> out;

    // An unsigned number in sizeof(T) bytes, least significant first.
    template<typename T> void LittleEndian(T v)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            out.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    void U8(BYTE v) { out.push_back(v); }
    void U16(WORD v) { LittleEndian(v); }
    void U32(ULONG v) { LittleEndian(v); }
    void U64(ULONGLONG v) { LittleEndian(v); }
    void Bytes(const void* pv, size_t cb)
    {
        const BYTE* pb = static_cast<const BYTE*>(pv);
        out.insert(out.end(), pb, pb + cb);
    }

    // The number of type T stored at pv.
    template<typename T> void NumberAt(const void* pv)
    {
        T v;
        std::memcpy(&v, pv, sizeof v);
        LittleEndian(v);
    }

    // One element of type (a single-valued type) from the bytes at pv, laid out as in _PV.
    void Element(ULONG type, const void* pv)
    {
        switch (type) {
        case PT_I2:
            NumberAt<WORD>(pv);
            break;
        case PT_BOOLEAN: {
            unsigned short b;
            std::memcpy(&b, pv, sizeof b);
            U16(b ? 1 : 0);
            break;
        }
        case PT_LONG:
        case PT_R4:
        case PT_ERROR:
            NumberAt<ULONG>(pv);
            break;
        case PT_DOUBLE:
        case PT_APPTIME:
        case PT_CURRENCY:
        case PT_I8:
        case PT_SYSTIME:
            NumberAt<ULONGLONG>(pv);
            break;
        case PT_CLSID:
            Bytes(pv, 16);
            break;
        case PT_STRING8: {
            const char* psz = *static_cast<const char* const*>(pv);
            size_t n = psz ? std::strlen(psz) : 0;
            U32(static_cast<ULONG>(n));
            Bytes(psz, n);
            break;
        }
        case PT_UNICODE: {
            const WCHAR* psz = *static_cast<const WCHAR* const*>(pv);
            size_t n = 0;
            while (psz && psz[n])
                ++n;
            U32(static_cast<ULONG>(n));
            for (size_t i = 0; i < n; ++i)
                U16(static_cast<WORD>(psz[i]));
            break;
        }
        case PT_BINARY: {
            const SBinary* bin = static_cast<const SBinary*>(pv);
            U32(bin->cb);
            Bytes(bin->lpb, bin->cb);
            break;
        }
        }
    }

    void Value(const SPropValue& v)
    {
        ULONG type = PROP_TYPE(v.ulPropTag);
        U32(v.ulPropTag);
        if (type == PT_NULL)
            return;
        if (type == PT_CLSID) {
            static const GUID zero {};
            Element(type, v.Value.lpguid ? v.Value.lpguid : &zero);
            return;
        }
        if (!(type & MV_FLAG)) {
            Element(type, &v.Value);
            return;
        }
        ULONG base = type & ~MV_FLAG;
        const tlv::mapi::detail::SPropTypeTraits* t = tlv::mapi::detail::FindPropType(base);
        const tlv::mapi::detail::SMultiValues values = tlv::mapi::detail::MultiValuesOf(v);
        U32(values.cValues);
        if (!t || !t->fMulti)
            return;
        for (ULONG i = 0; i < values.cValues; ++i)
            Element(base, tlv::mapi::detail::Element(values.lpv, *t, i));
    }

    void Props(const tlv::mapi::PropBag& bag, bool fWithoutData = false)
    {
        std::vector<const SPropValue*> carried;
        for (ULONG tag : bag.Tags()) {
            const SPropValue* p = bag.Find(tag);
            ULONG type = PROP_TYPE(tag);
            if (p && type != PT_ERROR && IsCarriedType(type) && !(fWithoutData && IsAttachDataTag(tag)))
                carried.push_back(p);
        }
        U32(static_cast<ULONG>(carried.size()));
        for (const SPropValue* p : carried)
            Value(*p);
    }

    void Message(const SMessageImage& m)
    {
        Props(m.props);
        U32(static_cast<ULONG>(m.recipients.size()));
        for (const tlv::mapi::PropBag& r : m.recipients)
            Props(r);
        U32(static_cast<ULONG>(m.attachments.size()));
        for (const SAttachmentImage& a : m.attachments) {
            if (a.embedded) {
                Props(a.props);
                U8(kAttachEmbedded);
                Message(*a.embedded);
            } else if (a.content) {
                Props(a.props, true);
                U8(kAttachContent);
                U64(a.content->cb);
                U8(static_cast<BYTE>(a.content->name.size()));
                Bytes(a.content->name.data(), a.content->name.size());
            } else {
                Props(a.props);
                U8(kAttachPlain);
            }
        }
    }
};

class Reader {
public:
    Reader(const BYTE* pb, size_t cb)
        : m_pb(pb)
        , m_cb(cb)
    {
    }

    size_t Left() const { return m_cb - m_pos; }
    DecodeError error = DecodeError::None;

    bool Need(size_t n)
    {
        if (Left() < n) {
            error = DecodeError::Truncated;
            return false;
        }
        return true;
    }
    // An unsigned number in sizeof(T) bytes, least significant first.
    template<typename T> bool LittleEndian(T& v)
    {
        if (!Need(sizeof(T)))
            return false;
        T x = 0;
        for (size_t i = sizeof(T); i-- > 0;)
            x = static_cast<T>((x << 8) | m_pb[m_pos + i]);
        v = x;
        m_pos += sizeof(T);
        return true;
    }
    bool U8(BYTE& v) { return LittleEndian(v); }
    bool U16(WORD& v) { return LittleEndian(v); }
    bool U32(ULONG& v) { return LittleEndian(v); }
    bool U64(ULONGLONG& v) { return LittleEndian(v); }
    const BYTE* Take(size_t n)
    {
        if (!Need(n))
            return nullptr;
        const BYTE* p = m_pb + m_pos;
        m_pos += n;
        return p;
    }
    // A count of bytes and the n bytes that follow it; null when the data ends first.
    const BYTE* CountedBytes(ULONG& n) { return Count(n, 1) ? Take(n) : nullptr; }
    // A count of elements each at least cbMin bytes long, checked against the bytes left.
    bool Count(ULONG& c, size_t cbMin)
    {
        if (!U32(c))
            return false;
        if (cbMin && c > Left() / cbMin) {
            error = DecodeError::Truncated;
            return false;
        }
        return true;
    }
    bool Fail(DecodeError e)
    {
        error = e;
        return false;
    }

private:
    const BYTE* m_pb;
    size_t m_cb;
    size_t m_pos = 0;
};

// Storage for one decoded value's data until the bag has copied it.
struct ValueData {
    std::vector<std::string> strings;
    std::vector<std::u16string> wstrings;
    // These point into strings, as pwstrs does into wstrings, so they are collected only once
    // those vectors have their final size and contents.
    std::vector<LPSTR> pstrs;
    std::vector<LPWSTR> pwstrs;
    std::vector<SBinary> bins;
    std::vector<BYTE> fixed; // the elements of a fixed-size multi-valued array
    GUID guid {};
};

class Decoder {
public:
    Decoder(Reader& r, WORD version)
        : m_r(r)
        , m_version(version)
    {
    }

    // One number read by read into pv.
    template<typename T> bool Number(bool (Reader::*read)(T&), void* pv)
    {
        T v;
        if (!(m_r.*read)(v))
            return false;
        std::memcpy(pv, &v, sizeof v);
        return true;
    }

    // One fixed-size element into pv (laid out as in _PV).
    bool Fixed(ULONG type, void* pv)
    {
        switch (FixedSize(type)) {
        case 2: {
            WORD w;
            if (!m_r.U16(w))
                return false;
            if (type == PT_BOOLEAN && w > 1)
                return m_r.Fail(DecodeError::BadValue);
            std::memcpy(pv, &w, 2);
            return true;
        }
        case 4:
            return Number(&Reader::U32, pv);
        case 8:
            return Number(&Reader::U64, pv);
        case 16: {
            const BYTE* p = m_r.Take(16);
            if (!p)
                return false;
            std::memcpy(pv, p, 16);
            return true;
        }
        }
        return m_r.Fail(DecodeError::BadType);
    }

    bool String8(std::string& s)
    {
        ULONG n;
        const BYTE* p = m_r.CountedBytes(n);
        if (!p)
            return false;
        if (std::memchr(p, 0, n))
            return m_r.Fail(DecodeError::BadValue);
        s.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }

    bool Unicode(std::u16string& s)
    {
        ULONG n;
        // n counts 16-bit units, so each needs 2 bytes; the check also bounds the reserve below.
        if (!m_r.Count(n, 2))
            return false;
        s.clear();
        s.reserve(n);
        for (ULONG i = 0; i < n; ++i) {
            WORD w;
            if (!m_r.U16(w))
                return false;
            if (w == 0)
                return m_r.Fail(DecodeError::BadValue);
            s.push_back(static_cast<char16_t>(w));
        }
        return true;
    }

    bool Binary(SBinary& bin)
    {
        ULONG n;
        const BYTE* p = m_r.CountedBytes(n);
        if (!p)
            return false;
        bin.cb = n;
        bin.lpb = const_cast<LPBYTE>(p);
        return true;
    }

    // The c elements of a multi-valued property, each read by read.
    template<class Item> bool Items(std::vector<Item>& items, ULONG c, bool (Decoder::*read)(Item&))
    {
        items.resize(c);
        for (auto& item : items)
            if (!(this->*read)(item))
                return false;
        return true;
    }

    // The array of pointers to the texts that a multi-valued string property points at.
    template<class Text, class Char> static Char** Pointers(std::vector<Text>& texts, std::vector<Char*>& out)
    {
        for (auto& text : texts)
            out.push_back(text.data());
        return out.data();
    }

    bool Value(tlv::mapi::PropBag& bag, std::set<ULONG>& seen)
    {
        ULONG tag;
        if (!m_r.U32(tag))
            return false;
        ULONG type = PROP_TYPE(tag);
        if (type == PT_ERROR || !IsCarriedType(type))
            return m_r.Fail(DecodeError::BadType);
        if (!seen.insert(PROP_ID(tag)).second)
            return m_r.Fail(DecodeError::DuplicateProperty);
        SPropValue v {};
        v.ulPropTag = tag;
        ValueData data;
        ULONG base = type & ~MV_FLAG;
        if (type == PT_NULL) {
        } else if (!(type & MV_FLAG)) {
            if (base == PT_STRING8) {
                data.strings.emplace_back();
                if (!String8(data.strings.back()))
                    return false;
                v.Value.lpszA = data.strings.back().data();
            } else if (base == PT_UNICODE) {
                data.wstrings.emplace_back();
                if (!Unicode(data.wstrings.back()))
                    return false;
                v.Value.lpszW = data.wstrings.back().data();
            } else if (base == PT_BINARY) {
                if (!Binary(v.Value.bin))
                    return false;
            } else if (base == PT_CLSID) {
                if (!Fixed(base, &data.guid))
                    return false;
                v.Value.lpguid = &data.guid;
            } else if (!Fixed(base, &v.Value)) {
                return false;
            }
        } else {
            size_t cbMin = FixedSize(base) ? FixedSize(base) : 4;
            ULONG c;
            if (!m_r.Count(c, cbMin))
                return false;
            v.Value.MVl.cValues = c;
            if (base == PT_STRING8) {
                if (!Items(data.strings, c, &Decoder::String8))
                    return false;
                v.Value.MVszA.lppszA = Pointers(data.strings, data.pstrs);
            } else if (base == PT_UNICODE) {
                if (!Items(data.wstrings, c, &Decoder::Unicode))
                    return false;
                v.Value.MVszW.lppszW = Pointers(data.wstrings, data.pwstrs);
            } else if (base == PT_BINARY) {
                if (!Items(data.bins, c, &Decoder::Binary))
                    return false;
                v.Value.MVbin.lpbin = data.bins.data();
            } else {
                size_t cb = FixedSize(base);
                data.fixed.resize(cb * c + 1);
                for (ULONG i = 0; i < c; ++i)
                    if (!Fixed(base, data.fixed.data() + cb * i))
                        return false;
                // Every fixed-size array shares the layout { ULONG cValues; T* p; }.
                v.Value.MVl.lpl = reinterpret_cast<LONG*>(data.fixed.data());
            }
        }
        if (FAILED(bag.Set(v)))
            return m_r.Fail(DecodeError::OutOfMemory);
        return true;
    }

    bool Props(tlv::mapi::PropBag& bag)
    {
        ULONG c;
        if (!m_r.Count(c, 4))
            return false;
        std::set<ULONG> seen;
        for (ULONG i = 0; i < c; ++i)
            if (!Value(bag, seen))
                return false;
        if (m_version < kStandardTagsVersion && FAILED(RenumberOldTags(bag)))
            return m_r.Fail(DecodeError::OutOfMemory);
        bag.ClearChanges();
        return true;
    }

    bool Message(SMessageImage& m, int depth)
    {
        if (depth > kMaxEmbeddingDepth)
            return m_r.Fail(DecodeError::TooDeep);
        if (!Props(m.props))
            return false;
        ULONG c;
        if (!m_r.Count(c, 4))
            return false;
        m.recipients.resize(c);
        for (ULONG i = 0; i < c; ++i)
            if (!Props(m.recipients[i]))
                return false;
        if (!m_r.Count(c, 5))
            return false;
        m.attachments.resize(c);
        for (ULONG i = 0; i < c; ++i) {
            SAttachmentImage& a = m.attachments[i];
            if (!Props(a.props))
                return false;
            BYTE kind;
            if (!m_r.U8(kind))
                return false;
            if (kind == kAttachEmbedded) {
                a.embedded = std::make_unique<SMessageImage>();
                if (!Message(*a.embedded, depth + 1))
                    return false;
            } else if (kind == kAttachContent && m_version >= 2) {
                if (!Content(a))
                    return false;
            } else if (kind != kAttachPlain) {
                return m_r.Fail(DecodeError::BadValue);
            }
        }
        return true;
    }

    bool Content(SAttachmentImage& a)
    {
        SContentRef ref;
        BYTE cbName;
        if (!m_r.U64(ref.cb) || !m_r.U8(cbName))
            return false;
        const BYTE* p = m_r.Take(cbName);
        if (!p)
            return false;
        ref.name.assign(reinterpret_cast<const char*>(p), cbName);
        // Sizes stay within a file offset; a name stands for one attachment's data only.
        if (ref.cb > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max())
            || !IsValidContentName(ref.name) || !m_names.insert(ref.name).second)
            return m_r.Fail(DecodeError::BadReference);
        for (ULONG tag : a.props.Tags())
            if (IsAttachDataTag(tag))
                return m_r.Fail(DecodeError::BadReference);
        a.content = std::move(ref);
        return true;
    }

private:
    Reader& m_r;
    WORD m_version;
    std::set<std::string> m_names; // content names seen so far
};

} // namespace

std::vector<BYTE> EncodeMessage(const SMessageImage& message)
{
    Writer body;
    body.Message(message);
    if (body.out.size() > std::numeric_limits<ULONG>::max())
        return {};
    Writer w;
    w.Bytes(kMagic, 4);
    w.U16(HasRenumberedId(message) ? kStandardTagsVersion : HasContent(message) ? 2 : 1);
    w.U16(0);
    w.U32(static_cast<ULONG>(body.out.size()));
    w.Bytes(body.out.data(), body.out.size());
    return std::move(w.out);
}

DecodeError DecodeMessage(const BYTE* pb, size_t cb, SMessageImage& message)
{
    message = SMessageImage {};
    if (!pb || cb == 0)
        return DecodeError::Truncated;
    if (cb < kHeaderSize) {
        size_t n = cb < 4 ? cb : 4;
        return std::memcmp(pb, kMagic, n) == 0 ? DecodeError::Truncated : DecodeError::BadMagic;
    }
    if (std::memcmp(pb, kMagic, 4) != 0)
        return DecodeError::BadMagic;
    Reader header(pb + 4, cb - 4);
    WORD version, reserved;
    ULONG cbBody;
    if (!header.U16(version) || !header.U16(reserved) || !header.U32(cbBody))
        return DecodeError::Truncated;
    if (version > kMessageCodecVersion)
        return DecodeError::NewerVersion;
    if (version == 0 || reserved != 0)
        return DecodeError::BadHeader;
    if (cbBody > cb - kHeaderSize)
        return DecodeError::Truncated;
    if (cbBody < cb - kHeaderSize)
        return DecodeError::TrailingBytes;
    Reader r(pb + kHeaderSize, cbBody);
    Decoder d(r, version);
    SMessageImage decoded;
    if (!d.Message(decoded, 0)) {
        return r.error == DecodeError::None ? DecodeError::Truncated : r.error;
    }
    if (r.Left() != 0)
        return DecodeError::TrailingBytes;
    message = std::move(decoded);
    return DecodeError::None;
}

} // namespace tlv::mapi::postoffice
