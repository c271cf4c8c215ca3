// Property values between SPropValue and the store file's typed values.
#include "mapi/store/detail/PropConvert.h"

#include "mapi/detail/LittleEndian.h"
#include "mapi/detail/PropTypes.h"
#include "mapi/detail/ValueCopy.h"
#include "mapi/store/detail/StoreDb.h"

#include <cstring>

namespace tlv::mapi::store {

namespace {

// Multi-valued reals share the 8-byte integer layout of the other fixed arrays, so the double's
// bit pattern is kept rather than its rounded value: 1.0 becomes 0x3FF0000000000000, and
// BitsDouble gives back exactly the same number.
std::uint64_t DoubleBits(double d)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double BitsDouble(std::uint64_t b)
{
    double d = 0;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

using mapi::detail::CopyBytesMore;
using mapi::detail::CopyTextMore;
using mapi::detail::FileTimeToTicks;
using mapi::detail::TicksToFileTime;

// The block is linked to parent and is released with it, so callers never free it on its own.
template<typename T> T* More(size_t count, void* parent)
{
    void* p = nullptr;
    // An empty array still gets a block of one element, so a null result means only that memory
    // ran out.
    if (count == 0)
        count = 1;
    if (MAPIAllocateMore(static_cast<ULONG>(count * sizeof(T)), parent, &p) != S_OK)
        return nullptr;
    return static_cast<T*>(p);
}

// The UTF-16 units are copied as they are, which relies on WCHAR having the size of char16_t. The
// extra unit holds the terminator.
WCHAR* CopyWide(std::string_view utf8, void* parent)
{
    std::u16string w = Utf8ToUtf16(utf8);
    WCHAR* p = More<WCHAR>(w.size() + 1, parent);
    if (p) {
        std::memcpy(p, w.data(), w.size() * sizeof(WCHAR));
        p[w.size()] = 0;
    }
    return p;
}

} // namespace

// Reads up to the terminating zero, so s must not be null. The look at s[1] stays inside the
// string, because at the last character it sees the terminator.
std::string Utf16ToUtf8(const WCHAR* s)
{
    std::string out;
    for (; *s; ++s) {
        std::uint32_t c = *s;
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, written below as F0 9F 98 80. The extra step of s skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
            ++s;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD and does not
            // survive a round trip.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // The lead byte holds the top bits and each following byte six more: U+00E9 gives C3
            // A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        std::uint32_t c = 0xFFFD;
        // The high bits of the lead byte give the sequence length: C3 gives 2, E2 gives 3, F0
        // gives 4. A continuation byte such as 82 cannot start a sequence and gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end uses up one byte and yields one U+FFFD,
        // so the loop always moves on. A text ending in E2 82 ends in two of them.
        if (len == 0 || i + len > s.size()) {
            ++i;
        } else {
            // The mask removes the length bits, then each further byte adds six: C3 A9 gives 3,
            // then (3 << 6) | 0x29 = 0xE9.
            c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; k < len; ++k)
                c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            i += len;
        }
        // Code points past the 16-bit range are split into a surrogate pair: 0x1F600 less 0x10000
        // is 0xF600, whose upper ten bits give D83D and lower ten DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// out.tag is set before any check, so out is meaningful only when the result is S_OK. The tag
// keeps the caller's type, even PT_UNICODE whose text is now UTF-8; StoredList and WriteBagChanges
// change that tag afterwards.
SCODE ToStored(const SPropValue& v, DbProp& out)
{
    out.tag = v.ulPropTag;
    const ULONG type = PROP_TYPE(v.ulPropTag);
    std::string bytes;
    // Layout of a fixed-size array: a 4-byte count, then 8 bytes for each element whatever its
    // width in memory. The two longs 1 and 2 take 4 + 16 = 20 bytes. FromStored reads the same
    // layout, so both must change together.
    auto fixedArray = [&](ULONG count, auto get) {
        mapi::detail::PutLittleEndian(bytes, count, 4);
        for (ULONG i = 0; i < count; ++i)
            mapi::detail::PutLittleEndian(bytes, get(i), 8);
        out.value = DbValue::Bytes(std::move(bytes));
        return S_OK;
    };
    const detail::SPropTypeTraits* t = detail::FindFixedType(type);
    // The traits table decides which fixed-size types are kept, with separate flags for single and
    // multiple values. GUIDs are left to the switch, which takes a single one and refuses an array
    // of them.
    if (t && t->kind != detail::ValueKind::Guid && (type & MV_FLAG ? t->fStoredMulti : t->fStored)) {
        if (!(type & MV_FLAG)) {
            out.value = t->kind == detail::ValueKind::Real ? DbValue::RealNumber(t->toReal(&v.Value))
                                                           : DbValue::Integer(t->toInt(&v.Value));
            return S_OK;
        }
        const detail::SMultiValues values = detail::MultiValuesOf(v);
        // A null array is accepted when its count is zero, and is stored as just the 4-byte count.
        if (!values.lpv && values.cValues)
            return MAPI_E_INVALID_PARAMETER;
        return fixedArray(values.cValues, [&](ULONG i) {
            const void* p = detail::Element(values.lpv, *t, i);
            return t->kind == detail::ValueKind::Real ? DoubleBits(t->toReal(p))
                                                      : static_cast<std::uint64_t>(t->toInt(p));
        });
    }
    switch (type) {
    case PT_STRING8:
        if (!v.Value.lpszA)
            return MAPI_E_INVALID_PARAMETER;
        // The length is tested before the text is copied. A value of exactly kMaxPropertyBytes
        // still passes.
        if (std::strlen(v.Value.lpszA) > static_cast<size_t>(kMaxPropertyBytes))
            return MAPI_E_TOO_BIG;
        out.value = DbValue::String(v.Value.lpszA);
        return S_OK;
    case PT_UNICODE:
        if (!v.Value.lpszW)
            return MAPI_E_INVALID_PARAMETER;
        out.value = DbValue::String(Utf16ToUtf8(v.Value.lpszW));
        // The limit applies to the UTF-8 form, whose length is known only after conversion: one
        // UTF-16 unit can take up to three bytes.
        return static_cast<std::int64_t>(out.value.bytes.size()) > kMaxPropertyBytes ? MAPI_E_TOO_BIG : S_OK;
    case PT_BINARY:
        if (!v.Value.bin.lpb && v.Value.bin.cb)
            return MAPI_E_INVALID_PARAMETER;
        if (v.Value.bin.cb > kMaxPropertyBytes)
            return MAPI_E_TOO_BIG;
        out.value
            = DbValue::Bytes(std::string(reinterpret_cast<const char*>(v.Value.bin.lpb), v.Value.bin.cb));
        return S_OK;
    case PT_CLSID:
        if (!v.Value.lpguid)
            return MAPI_E_INVALID_PARAMETER;
        out.value = DbValue::Bytes(std::string(reinterpret_cast<const char*>(v.Value.lpguid), sizeof(GUID)));
        return S_OK;
    case PT_MV_STRING8:
    case PT_MV_BINARY: {
        bool text = type == PT_MV_STRING8;
        ULONG count = text ? v.Value.MVszA.cValues : v.Value.MVbin.cValues;
        if (count && !(text ? static_cast<const void*>(v.Value.MVszA.lppszA) : v.Value.MVbin.lpbin))
            return MAPI_E_INVALID_PARAMETER;
        // Layout of a text or binary array: a 4-byte count, then for each element a 4-byte length
        // and its bytes without terminator. The texts "ab" and "c" take 4 + 6 + 5 = 15 bytes.
        mapi::detail::PutLittleEndian(bytes, count, 4);
        for (ULONG i = 0; i < count; ++i) {
            const char* p = nullptr;
            size_t n = 0;
            if (text) {
                p = v.Value.MVszA.lppszA[i];
                if (!p)
                    return MAPI_E_INVALID_PARAMETER;
                n = std::strlen(p);
            } else {
                p = reinterpret_cast<const char*>(v.Value.MVbin.lpbin[i].lpb);
                n = v.Value.MVbin.lpbin[i].cb;
                if (!p && n)
                    return MAPI_E_INVALID_PARAMETER;
            }
            mapi::detail::PutLittleEndian(bytes, n, 4);
            // An empty binary element may have a null pointer, so append is given an empty literal
            // instead.
            bytes.append(p ? p : "", n);
            // Tested after each element, so an oversized array stops early. The count and length
            // prefixes are part of the measured size.
            if (static_cast<std::int64_t>(bytes.size()) > kMaxPropertyBytes)
                return MAPI_E_TOO_BIG;
        }
        out.value = DbValue::Bytes(std::move(bytes));
        return S_OK;
    }
    default:
        return MAPI_E_INVALID_TYPE;
    }
}

// Only types are compared; the caller must already have matched the identifier. resultTag is set
// even when the answer is false.
bool StoredMatches(const DbProp& prop, ULONG tag, ULONG& resultTag)
{
    ULONG want = PROP_TYPE(tag), have = PROP_TYPE(prop.tag);
    resultTag = prop.tag;
    if (want == PT_UNSPECIFIED || want == have)
        return true;
    bool wantText = want == PT_STRING8 || want == PT_UNICODE;
    bool haveText = have == PT_STRING8 || have == PT_UNICODE;
    if (wantText && haveText) {
        // The stored identifier with the text type asked for: FromStored picks the narrow or wide
        // copy from this tag.
        resultTag = CHANGE_PROP_TYPE(prop.tag, want);
        return true;
    }
    return false;
}

// A damaged value still returns S_OK, with the PT_ERROR tag in out; a failing status means that
// memory ran out. A caller that needs a usable value has to test both, as LoadStoredBag does.
SCODE FromStored(const DbProp& prop, SPropValue& out, void* parent)
{
    out = {};
    out.ulPropTag = prop.tag;
    const ULONG type = PROP_TYPE(prop.tag);
    const DbValue& v = prop.value;
    // May be called after arrays were already allocated: it overwrites the union, and those blocks
    // stay linked to parent until parent is freed.
    auto corrupt = [&] {
        out.ulPropTag = CHANGE_PROP_TYPE(prop.tag, PT_ERROR);
        out.Value.err = MAPI_E_CORRUPT_STORE;
        return S_OK;
    };
    auto isInt = v.kind == DbValue::Kind::Int;
    // A real type also accepts a stored integer, so 3 is read as 3.0. The reverse is refused: a
    // stored real under an integer type is corrupt.
    auto isReal = v.kind == DbValue::Kind::Real || isInt;
    double real = v.kind == DbValue::Kind::Real ? v.d : static_cast<double>(v.i);
    const detail::SPropTypeTraits* t = detail::FindFixedType(type);
    const bool fixed
        = t && t->kind != detail::ValueKind::Guid && (type & MV_FLAG ? t->fStoredMulti : t->fStored);
    if (fixed && !(type & MV_FLAG)) {
        if (t->kind == detail::ValueKind::Real) {
            if (!isReal)
                return corrupt();
            t->fromReal(&out.Value, real);
        } else {
            if (!isInt)
                return corrupt();
            t->fromInt(&out.Value, v.i);
        }
        return S_OK;
    }
    switch (type) {
    case PT_STRING8:
        if (v.kind != DbValue::Kind::Text && v.kind != DbValue::Kind::Blob)
            return corrupt();
        return CopyTextMore(v.bytes, parent, &out.Value.lpszA) == S_OK ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    case PT_UNICODE:
        if (v.kind != DbValue::Kind::Text && v.kind != DbValue::Kind::Blob)
            return corrupt();
        out.Value.lpszW = CopyWide(v.bytes, parent);
        return out.Value.lpszW ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    case PT_BINARY: {
        if (v.kind != DbValue::Kind::Blob && v.kind != DbValue::Kind::Text)
            return corrupt();
        if (CopyBytesMore(v.bytes.data(), v.bytes.size(), parent, out.Value.bin) != S_OK)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        return S_OK;
    }
    case PT_CLSID:
        if (v.kind != DbValue::Kind::Blob || v.bytes.size() != sizeof(GUID))
            return corrupt();
        out.Value.lpguid = More<GUID>(1, parent);
        if (!out.Value.lpguid)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        std::memcpy(out.Value.lpguid, v.bytes.data(), sizeof(GUID));
        return S_OK;
    default:
        break;
    }
    // From here on only arrays remain, and they are kept as blobs. A single value of a type not
    // handled above ends here as corrupt.
    if (!(type & MV_FLAG) || v.kind != DbValue::Kind::Blob)
        return corrupt();
    mapi::detail::LittleEndianReader c { std::string_view(v.bytes) };
    ULONG count = static_cast<ULONG>(c.Get(4));
    // Each element takes at least four bytes, so a count above the blob's size cannot be right.
    // Testing it first keeps a damaged count from asking for a huge allocation.
    if (!c.ok() || count > v.bytes.size())
        return corrupt();
    if (fixed) {
        // Elements take t->cb bytes in memory but 8 in the blob, so they are converted one by one
        // rather than copied as a block.
        void* array = More<std::uint8_t>(count * t->cb, parent);
        if (!array)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        detail::SetMultiValues(out, count, array);
        for (ULONG i = 0; i < count; ++i) {
            std::uint64_t x = c.Get(8);
            if (t->kind == detail::ValueKind::Real)
                t->fromReal(detail::Element(array, *t, i), BitsDouble(x));
            else
                t->fromInt(detail::Element(array, *t, i), static_cast<std::int64_t>(x));
        }
        // Bytes left over after the last element mean that the count and the data disagree, which
        // makes the whole value corrupt.
        return c.AtEnd() ? S_OK : corrupt();
    }
    switch (type) {
    case PT_MV_STRING8:
    case PT_MV_BINARY: {
        bool text = type == PT_MV_STRING8;
        if (text) {
            out.Value.MVszA.cValues = count;
            out.Value.MVszA.lppszA = More<LPSTR>(count, parent);
            if (!out.Value.MVszA.lppszA)
                return MAPI_E_NOT_ENOUGH_MEMORY;
        } else {
            out.Value.MVbin.cValues = count;
            out.Value.MVbin.lpbin = More<SBinary>(count, parent);
            if (!out.Value.MVbin.lpbin)
                return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        for (ULONG i = 0; i < count; ++i) {
            size_t n = static_cast<size_t>(c.Get(4));
            const char* p = c.Take(n);
            // Tested before p is used, since the length just read may run past the end of the
            // blob.
            if (!c.ok())
                return corrupt();
            if (text) {
                if (CopyTextMore(std::string_view(p, n), parent, &out.Value.MVszA.lppszA[i]) != S_OK)
                    return MAPI_E_NOT_ENOUGH_MEMORY;
            } else {
                if (CopyBytesMore(p, n, parent, out.Value.MVbin.lpbin[i]) != S_OK)
                    return MAPI_E_NOT_ENOUGH_MEMORY;
            }
        }
        return c.AtEnd() ? S_OK : corrupt();
    }
    default:
        return corrupt();
    }
}

DbPropList StoredList(const mapi::PropBag& bag)
{
    DbPropList out;
    for (ULONG t : bag.Tags()) {
        const SPropValue* v = bag.Find(t);
        DbProp p;
        if (!v || ToStored(*v, p) != S_OK)
            continue;
        // ToStored has already turned the text into UTF-8, so only the tag changes. Text then has
        // one type in the file however the caller set it.
        if (PROP_TYPE(p.tag) == PT_UNICODE)
            p.tag = CHANGE_PROP_TYPE(p.tag, PT_STRING8);
        out.push_back(std::move(p));
    }
    return out;
}

HRESULT LoadStoredBag(mapi::PropBag& bag, const DbPropList& props, bool fReplace)
{
    void* block = nullptr;
    // One block holds the value array and is also the parent of all data FromStored allocates, so
    // a single free releases everything. The extra element keeps the size above zero for an empty
    // list.
    if (MAPIAllocateBuffer(static_cast<ULONG>(sizeof(SPropValue) * (props.size() + 1)), &block) != S_OK)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    auto* values = static_cast<SPropValue*>(block);
    ULONG n = 0;
    for (const DbProp& p : props) {
        // n moves on only after a good value, so the slot of a rejected one is reused by the next.
        if (FromStored(p, values[n], block) == S_OK && PROP_TYPE(values[n].ulPropTag) != PT_ERROR)
            ++n;
    }
    // Cleared only once the allocation has succeeded, so running out of memory there leaves the
    // bag as it was.
    if (fReplace)
        bag.Clear();
    HRESULT hr = bag.Load(n, values);
    MAPIFreeBuffer(block);
    return hr;
}

void FillFromStored(const DbPropList& props, ULONG tag, void* parent, SPropValue& out)
{
    const DbProp* p = FindProp(props, tag);
    ULONG resultTag = 0;
    if (!p || !StoredMatches(*p, tag, resultTag)) {
        out = {};
        out.ulPropTag = CHANGE_PROP_TYPE(tag, PT_ERROR);
        out.Value.err = MAPI_E_NOT_FOUND;
        return;
    }
    // The value is read under resultTag rather than its stored tag, so text kept as PT_STRING8
    // comes out wide when tag asks for PT_UNICODE.
    FromStored({ resultTag, p->value }, out, parent);
}

} // namespace tlv::mapi::store
