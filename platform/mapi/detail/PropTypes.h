// The one table of what each property type is: how its value is held, how many bytes one value
// takes, whether the subsystem keeps it multi-valued and what a store keeps of it, with the
// readers and writers of fixed-size values. Buffer copies, comparisons, restrictions and the
// providers' conversions ask this table instead of switching on the type themselves.
#pragma once

#include "mapi/MapiTypes.h"

#include <cstddef>
#include <cstdint>

namespace tlv::mapi::detail {

// How one value of a type is held.
enum class ValueKind : std::uint8_t {
    Integer, // a fixed-size integer: PT_I2, PT_LONG, PT_BOOLEAN, PT_CURRENCY, PT_SYSTIME (its ticks), PT_I8,
             // PT_ERROR
    Real, // PT_R4, PT_DOUBLE, PT_APPTIME
    Guid, // PT_CLSID: a pointer to 16 bytes
    Text8, // PT_STRING8
    TextW, // PT_UNICODE
    Binary, // PT_BINARY
};

struct SPropTypeTraits {
    ULONG type; // the single-valued type code
    ValueKind kind;
    std::size_t cb; // bytes of one fixed-size value: in the value, or as an element of a multi-valued array
    bool fMulti; // the subsystem copies and compares the multi-valued form
    bool fStored; // a message store keeps the single-valued form
    bool fStoredMulti; // a message store keeps the multi-valued form
    // Integer kinds: the value at p (a value's union, or an array element) as a 64-bit number, and back.
    std::int64_t (*toInt)(const void* p);
    void (*fromInt)(void* p, std::int64_t v);
    // Real kinds, likewise.
    double (*toReal)(const void* p);
    void (*fromReal)(void* p, double v);
    // Integer and Real kinds: the order of two values (-1, 0 or 1), as tables sort them.
    int (*compare)(const void* a, const void* b);
};

// The traits of a type code, single- or multi-valued (MV_FLAG is ignored); null for a code the
// subsystem does not know (PT_NULL, PT_OBJECT, PT_UNSPECIFIED, ...).
const SPropTypeTraits* FindPropType(ULONG ulPropType);

// The traits of a fixed-size type (Integer, Real or Guid kinds), single- or multi-valued; null for
// every other type.
inline const SPropTypeTraits* FindFixedType(ULONG ulPropType)
{
    const SPropTypeTraits* t = FindPropType(ulPropType);
    return t && (t->kind == ValueKind::Integer || t->kind == ValueKind::Real || t->kind == ValueKind::Guid)
        ? t
        : nullptr;
}

// A multi-valued value's count and array, whichever of the SMV shapes it has (they share one
// layout: a count, then a pointer to the elements).
struct SMultiValues {
    ULONG cValues;
    void* lpv;
};
SMultiValues MultiValuesOf(const SPropValue& v);
void SetMultiValues(SPropValue& v, ULONG cValues, void* lpv);

// The element i of a fixed-size multi-valued array.
inline void* Element(void* lpv, const SPropTypeTraits& t, ULONG i)
{
    return static_cast<std::uint8_t*>(lpv) + i * t.cb;
}
inline const void* Element(const void* lpv, const SPropTypeTraits& t, ULONG i)
{
    return static_cast<const std::uint8_t*>(lpv) + i * t.cb;
}

} // namespace tlv::mapi::detail
