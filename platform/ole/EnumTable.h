// A table with one entry per enumerator, in the enumerators' order, in place of a switch that only
// maps each enumerator to a value. The size check keeps the guard the compiler's switch check gave:
// an enumerator added without its entry does not build.
#pragma once

#include <cstddef>
#include <type_traits>

namespace tlv {

// The entry of table for value, the entries standing for the enumerators from 0 up to Last in their
// order; otherwise for a number outside them cast to the enum.
template<auto Last, class T, std::size_t N>
constexpr T EnumTableEntry(const T (&table)[N], decltype(Last) value, std::type_identity_t<T> otherwise)
{
    static_assert(std::is_enum_v<decltype(Last)>);
    static_assert(N == static_cast<std::size_t>(Last) + 1, "one entry per enumerator");
    const auto i = static_cast<std::size_t>(value);
    return i < N ? table[i] : otherwise;
}

} // namespace tlv
