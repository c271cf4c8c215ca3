// A DC's colours, background mode, text alignment and brush origin.
#include "win/DcAttributes.h"

#include "win/detail/DeviceContext_p.h"

#include <utility>

using namespace tlv::win::detail;

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->state.textColor, color & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->state.bkColor, color & 0x00FFFFFF);
}

COLORREF GetBkColor(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.bkMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return GDI_ERROR;
    return std::exchange(dc->state.textAlign, align);
}

UINT GetTextAlign(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.textAlign : GDI_ERROR;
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
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(dc->state.rop2, rop2);
}

int GetROP2(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.rop2 : 0;
}

int SetPolyFillMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return std::exchange(dc->state.polyFillMode, mode);
}

int GetPolyFillMode(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.polyFillMode : 0;
}
