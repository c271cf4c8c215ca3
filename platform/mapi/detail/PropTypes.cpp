// The per-type table and the access to multi-valued arrays.
#include "mapi/detail/PropTypes.h"

#include "mapi/detail/ValueCopy.h"

#include <array>
#include <cstring>
#include <iterator>

namespace tlv::mapi::detail {

namespace {

// Copies sizeof(T) bytes out instead of casting the pointer, so p needs no alignment for T and no
// object of type T behind it. T must be trivially copyable.
template<typename T> T Read(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The type of v alone decides how many bytes are written, which is why the callers cast first. The
// bytes after them, such as the rest of a value's union, keep what they held.
template<typename T> void Write(void* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Readers and writers of each fixed-size shape.
template<typename T> std::int64_t IntOf(const void* p)
{
    // Widening follows the sign of T: a short of -1 stays -1, while PT_ERROR is read as ULONG so
    // that a code with its top bit set does not turn negative.
    return static_cast<std::int64_t>(Read<T>(p));
}
template<typename T> void SetInt(void* p, std::int64_t v)
{
    // Nothing checks the range: a value too large for T loses its high bits, so 70000 stored as a
    // short becomes 4464.
    Write(p, static_cast<T>(v));
}
std::int64_t BoolOf(const void* p)
{
    // Every nonzero value counts as true and comes back as 1, so 1 and 0xFFFF compare equal in
    // CompareBools.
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

// Uses only the less-than operator. With a NaN on either side both tests fail and the result is 0,
// the same as for equal values.
template<typename T> int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
// The order of two values read as T; booleans by truth, file times as unsigned 64-bit numbers.
template<typename T> int CompareAs(const void* a, const void* b)
{
    return Order(Read<T>(a), Read<T>(b));
}
int CompareBools(const void* a, const void* b)
{
    return Order(BoolOf(a), BoolOf(b));
}
// The cast matters for ticks with the top bit set: as signed numbers they would sort before zero,
// as unsigned ones they sort last.
int CompareTicks(const void* a, const void* b)
{
    return Order(static_cast<std::uint64_t>(TicksOf(a)), static_cast<std::uint64_t>(TicksOf(b)));
}

// The table reads CURRENCY and LARGE_INTEGER through std::int64_t, and Read copies by the size of
// the type it is given, so these sizes must agree.
static_assert(sizeof(CURRENCY) == 8 && sizeof(LARGE_INTEGER) == 8 && sizeof(FILETIME) == 8);

constexpr std::size_t kArrayPointer = offsetof(SShortArray, lpi);
// MultiValuesOf and SetMultiValues use this one offset for whichever array shape the value holds;
// a shape with its pointer elsewhere must stop the build.
static_assert(offsetof(SLongArray, lpl) == kArrayPointer && offsetof(SRealArray, lpflt) == kArrayPointer
    && offsetof(SDoubleArray, lpdbl) == kArrayPointer && offsetof(SCurrencyArray, lpcur) == kArrayPointer
    && offsetof(SAppTimeArray, lpat) == kArrayPointer && offsetof(SDateTimeArray, lpft) == kArrayPointer
    && offsetof(SBinaryArray, lpbin) == kArrayPointer && offsetof(SLPSTRArray, lppszA) == kArrayPointer
    && offsetof(SWStringArray, lppszW) == kArrayPointer && offsetof(SGuidArray, lpguid) == kArrayPointer
    && offsetof(SLargeIntegerArray, lpli) == kArrayPointer);

using K = ValueKind;
// type, kind, cb, multi, stored, stored multi, integer access, real access, order
constexpr SPropTypeTraits kTypes[] = {
    { PT_I2, K::Integer, sizeof(short), true, true, true, IntOf<short>, SetInt<short>, nullptr, nullptr,
        CompareAs<short> },
    { PT_LONG, K::Integer, sizeof(LONG), true, true, true, IntOf<LONG>, SetInt<LONG>, nullptr, nullptr,
        CompareAs<LONG> },
    { PT_R4, K::Real, sizeof(float), true, true, false, nullptr, nullptr, RealOf<float>, SetReal<float>,
        CompareAs<float> },
    { PT_DOUBLE, K::Real, sizeof(double), true, true, true, nullptr, nullptr, RealOf<double>, SetReal<double>,
        CompareAs<double> },
    { PT_CURRENCY, K::Integer, sizeof(CURRENCY), true, true, false, IntOf<std::int64_t>, SetInt<std::int64_t>,
        nullptr, nullptr, CompareAs<std::int64_t> },
    { PT_APPTIME, K::Real, sizeof(double), true, true, false, nullptr, nullptr, RealOf<double>,
        SetReal<double>, CompareAs<double> },
    { PT_ERROR, K::Integer, sizeof(SCODE), false, false, false, IntOf<ULONG>, SetInt<ULONG>, nullptr, nullptr,
        CompareAs<ULONG> },
    { PT_BOOLEAN, K::Integer, sizeof(unsigned short), false, true, false, BoolOf, SetBool, nullptr, nullptr,
        CompareBools },
    { PT_I8, K::Integer, sizeof(LARGE_INTEGER), true, true, true, IntOf<std::int64_t>, SetInt<std::int64_t>,
        nullptr, nullptr, CompareAs<std::int64_t> },
    { PT_STRING8, K::Text8, sizeof(LPSTR), true, true, true, nullptr, nullptr, nullptr, nullptr, nullptr },
    { PT_UNICODE, K::TextW, sizeof(LPWSTR), true, true, false, nullptr, nullptr, nullptr, nullptr, nullptr },
    { PT_SYSTIME, K::Integer, sizeof(FILETIME), true, true, true, TicksOf, SetTicks, nullptr, nullptr,
        CompareTicks },
    { PT_CLSID, K::Guid, sizeof(GUID), true, true, false, nullptr, nullptr, nullptr, nullptr, nullptr },
    { PT_BINARY, K::Binary, sizeof(SBinary), true, true, true, nullptr, nullptr, nullptr, nullptr, nullptr },
};

// The entry of each type code below kCodes, looked up at every comparison of a sort.
constexpr ULONG kCodes = PT_BINARY + 1;
// Built at compile time; -1 marks a code without a row. PT_BINARY has the highest code in the
// table, so a new row with a higher one needs a larger kCodes, or the write below falls outside
// the array and the build fails.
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
    // Only the multi-value bit is dropped: 0x1003 becomes 3, the row of PT_LONG. Any other high
    // bit, such as the identifier of a whole property tag, stays and leads to null.
    const ULONG type = ulPropType & ~ULONG(MV_FLAG);
    // The range test must come first, since it guards the array lookup.
    return type < kCodes && kIndex[type] >= 0 ? &kTypes[kIndex[type]] : nullptr;
}

// The value must be multi-valued, as its type is not checked here. The array is not copied: lpv
// points to the same elements as v.
SMultiValues MultiValuesOf(const SPropValue& v)
{
    SMultiValues mv;
    const auto* base = reinterpret_cast<const std::uint8_t*>(&v.Value);
    std::memcpy(&mv.cValues, base, sizeof(ULONG));
    std::memcpy(&mv.lpv, base + kArrayPointer, sizeof(void*));
    return mv;
}

// Changes only the count and the pointer. The property tag stays as it is, and the array that was
// there before is neither read nor freed.
void SetMultiValues(SPropValue& v, ULONG cValues, void* lpv)
{
    auto* base = reinterpret_cast<std::uint8_t*>(&v.Value);
    std::memcpy(base, &cValues, sizeof(ULONG));
    std::memcpy(base + kArrayPointer, &lpv, sizeof(void*));
}

} // namespace tlv::mapi::detail
