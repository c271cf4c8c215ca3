// A DC's colours, background mode, text alignment and brush origin.
#include "win/DcAttributes.h"

#include "win/detail/DcFields_p.h"

using namespace tlv::win::detail;

// Reads and writes single drawing attributes of a DC, naming each by a pointer to its DcState
// member. Setters hand the new value and a failure value to ExchangeField, or a point to
// SetPointField; getters use GetField with the same failure value. Modes with a fixed set of
// values are checked before they reach the state.
COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    // Drops the top byte, so 0x01FF0000 is stored as 0x00FF0000 and a stored colour cannot equal
    // CLR_INVALID.
    return ExchangeField(hdc, &DcState::textColor, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC hdc)
{
    return GetField(hdc, &DcState::textColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return ExchangeField(hdc, &DcState::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC hdc)
{
    return GetField(hdc, &DcState::bkColor, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode)
{
    // Zero is no valid mode, so it can signal a refusal while the state stays unchanged.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return ExchangeField(hdc, &DcState::bkMode, mode, 0);
}

int GetBkMode(HDC hdc)
{
    return GetField(hdc, &DcState::bkMode, 0);
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    return ExchangeField(hdc, &DcState::textAlign, align, GDI_ERROR);
}

UINT GetTextAlign(HDC hdc)
{
    return GetField(hdc, &DcState::textAlign, GDI_ERROR);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPointField(hdc, &DcState::brushOrg, x, y, lppt, false);
}

int SetROP2(HDC hdc, int rop2)
{
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return ExchangeField(hdc, &DcState::rop2, rop2, 0);
}

int GetROP2(HDC hdc)
{
    return GetField(hdc, &DcState::rop2, 0);
}

int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return ExchangeField(hdc, &DcState::polyFillMode, mode, 0);
}

int GetPolyFillMode(HDC hdc)
{
    return GetField(hdc, &DcState::polyFillMode, 0);
}
