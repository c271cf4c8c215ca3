// A DC's colours, background mode, text alignment and brush origin.
#include "win/DcAttributes.h"

#include "win/detail/DeviceContext_p.h"

#include <type_traits>
#include <utility>

using namespace tlv::win::detail;

namespace {

// One attribute of a DC's state, or `invalid` for a handle that is no DC.
template<typename T> T Get(HDC hdc, T DcState::*field, std::type_identity_t<T> invalid)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.*field : invalid;
}

// Sets one attribute and returns the one before, or `invalid` for a handle that is no DC.
template<typename T>
T Exchange(HDC hdc, T DcState::*field, std::type_identity_t<T> value, std::type_identity_t<T> invalid)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? std::exchange(dc->state.*field, value) : invalid;
}

} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DcState::textColor, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC hdc)
{
    return Get(hdc, &DcState::textColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return Exchange(hdc, &DcState::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC hdc)
{
    return Get(hdc, &DcState::bkColor, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Exchange(hdc, &DcState::bkMode, mode, 0);
}

int GetBkMode(HDC hdc)
{
    return Get(hdc, &DcState::bkMode, 0);
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    return Exchange(hdc, &DcState::textAlign, align, GDI_ERROR);
}

UINT GetTextAlign(HDC hdc)
{
    return Get(hdc, &DcState::textAlign, GDI_ERROR);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.brushOrg;
    dc->state.brushOrg = POINT { x, y };
    return TRUE;
}

int SetROP2(HDC hdc, int rop2)
{
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return Exchange(hdc, &DcState::rop2, rop2, 0);
}

int GetROP2(HDC hdc)
{
    return Get(hdc, &DcState::rop2, 0);
}

int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Exchange(hdc, &DcState::polyFillMode, mode, 0);
}

int GetPolyFillMode(HDC hdc)
{
    return Get(hdc, &DcState::polyFillMode, 0);
}
