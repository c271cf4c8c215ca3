// Reading and setting one field of a DC's state by handle, for the attribute, mapping and line calls.
#pragma once

#include "win/detail/DeviceContext_p.h"

#include <type_traits>
#include <utility>

namespace tlv::win::detail {

// One attribute of a DC's state, or `invalid` for a handle that is no DC.
template<typename T> T GetField(HDC hdc, T DcState::*field, std::type_identity_t<T> invalid)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.*field : invalid;
}

// Sets one attribute and returns the one before, or `invalid` for a handle that is no DC.
template<typename T>
T ExchangeField(HDC hdc, T DcState::*field, std::type_identity_t<T> value, std::type_identity_t<T> invalid)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? std::exchange(dc->state.*field, value) : invalid;
}

// Sets a point of the state to (x, y), or moves it by (x, y) when offset; previous, when given, gets the
// point before.
inline BOOL SetPointField(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT previous, bool offset)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->state.*field;
    if (previous)
        *previous = p;
    p = offset ? POINT { p.x + x, p.y + y } : POINT { x, y };
    return TRUE;
}

inline BOOL GetPointField(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->state.*field;
    return TRUE;
}

} // namespace tlv::win::detail
