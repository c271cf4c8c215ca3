// The per-type table and the access to multi-valued arrays.
#include "mapi/detail/PropTypes.h"

#include "mapi/detail/ValueCopy.h"

#include <array>
#include <cstring>
#include <iterator>

namespace tlv::mapi::detail {

namespace {

template<typename T> T Read(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template<typename T> void Write(void* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Readers and writers of each fixed-size shape.
template<typename T> std::int64_t IntOf(const void* p)
{
    return static_cast<std::int64_t>(Read<T>(p));
}
template<typename T> void SetInt(void* p, std::int64_t v)
{
    Write(p, static_cast<T>(v));
}
std::int64_t BoolOf(const void* p)
{
    return Read<unsigned short>(p) ? 1 : 0;
}
void SetBool(void* p, std::int64_t v)
{
    Write<unsigned short>(p, v ? 1 : 0);
}
std::int64_t TicksOf(const void* p)
{
    return FileTimeToTicks(Read<FILETIME>(p));
}
void SetTicks(void* p, std::int64_t v)
{
    Write(p, TicksToFileTime(v));
}
template<typename T> double RealOf(const void* p)
{
    return static_cast<double>(Read<T>(p));
}
template<typename T> void SetReal(void* p, double v)
{
    Write(p, static_cast<T>(v));
}

static_assert(sizeof(CURRENCY) == 8 && sizeof(LARGE_INTEGER) == 8 && sizeof(FILETIME) == 8);

constexpr std::size_t kArrayPointer = offsetof(SShortArray, lpi);
static_assert(offsetof(SLongArray, lpl) == kArrayPointer && offsetof(SRealArray, lpflt) == kArrayPointer
    && offsetof(SDoubleArray, lpdbl) == kArrayPointer && offsetof(SCurrencyArray, lpcur) == kArrayPointer
    && offsetof(SAppTimeArray, lpat) == kArrayPointer && offsetof(SDateTimeArray, lpft) == kArrayPointer
    && offsetof(SBinaryArray, lpbin) == kArrayPointer && offsetof(SLPSTRArray, lppszA) == kArrayPointer
    && offsetof(SWStringArray, lppszW) == kArrayPointer && offsetof(SGuidArray, lpguid) == kArrayPointer
    && offsetof(SLargeIntegerArray, lpli) == kArrayPointer);

using K = ValueKind;
// type, kind, cb, multi, stored, stored multi, unsigned order, integer access, real access
constexpr SPropTypeTraits kTypes[] = {
    { PT_I2, K::Integer, sizeof(short), true, true, true, false, IntOf<short>, SetInt<short>, nullptr,
        nullptr },
    { PT_LONG, K::Integer, sizeof(LONG), true, true, true, false, IntOf<LONG>, SetInt<LONG>, nullptr,
        nullptr },
    { PT_R4, K::Real, sizeof(float), true, true, false, false, nullptr, nullptr, RealOf<float>,
        SetReal<float> },
    { PT_DOUBLE, K::Real, sizeof(double), true, true, true, false, nullptr, nullptr, RealOf<double>,
        SetReal<double> },
    { PT_CURRENCY, K::Integer, sizeof(CURRENCY), true, true, false, false, IntOf<std::int64_t>,
        SetInt<std::int64_t>, nullptr, nullptr },
    { PT_APPTIME, K::Real, sizeof(double), true, true, false, false, nullptr, nullptr, RealOf<double>,
        SetReal<double> },
    { PT_ERROR, K::Integer, sizeof(SCODE), false, false, false, false, IntOf<ULONG>, SetInt<ULONG>, nullptr,
        nullptr },
    { PT_BOOLEAN, K::Integer, sizeof(unsigned short), false, true, false, false, BoolOf, SetBool, nullptr,
        nullptr },
    { PT_I8, K::Integer, sizeof(LARGE_INTEGER), true, true, true, false, IntOf<std::int64_t>,
        SetInt<std::int64_t>, nullptr, nullptr },
    { PT_STRING8, K::Text8, sizeof(LPSTR), true, true, true, false, nullptr, nullptr, nullptr, nullptr },
    { PT_UNICODE, K::TextW, sizeof(LPWSTR), true, true, false, false, nullptr, nullptr, nullptr, nullptr },
    { PT_SYSTIME, K::Integer, sizeof(FILETIME), true, true, true, true, TicksOf, SetTicks, nullptr, nullptr },
    { PT_CLSID, K::Guid, sizeof(GUID), true, true, false, false, nullptr, nullptr, nullptr, nullptr },
    { PT_BINARY, K::Binary, sizeof(SBinary), true, true, true, false, nullptr, nullptr, nullptr, nullptr },
};

// The entry of each type code below kCodes, looked up at every comparison of a sort.
constexpr ULONG kCodes = PT_BINARY + 1;
constexpr auto kIndex = [] {
    std::array<std::int8_t, kCodes> index {};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kTypes); ++i)
        index[kTypes[i].type] = static_cast<std::int8_t>(i);
    return index;
}();

} // namespace

const SPropTypeTraits* FindPropType(ULONG ulPropType)
{
    const ULONG type = ulPropType & ~ULONG(MV_FLAG);
    return type < kCodes && kIndex[type] >= 0 ? &kTypes[kIndex[type]] : nullptr;
}

SMultiValues MultiValuesOf(const SPropValue& v)
{
    SMultiValues mv;
    const auto* base = reinterpret_cast<const std::uint8_t*>(&v.Value);
    std::memcpy(&mv.cValues, base, sizeof(ULONG));
    std::memcpy(&mv.lpv, base + kArrayPointer, sizeof(void*));
    return mv;
}

void SetMultiValues(SPropValue& v, ULONG cValues, void* lpv)
{
    auto* base = reinterpret_cast<std::uint8_t*>(&v.Value);
    std::memcpy(base, &cValues, sizeof(ULONG));
    std::memcpy(base + kArrayPointer, &lpv, sizeof(void*));
}

} // namespace tlv::mapi::detail
