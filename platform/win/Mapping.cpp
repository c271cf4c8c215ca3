// Mapping modes, origins and extents of a DC.
#include "win/Mapping.h"

#include "win/detail/DcFields_p.h"

using namespace tlv::win::detail;

namespace {

// Logical units per inch of the metric modes, 0 for the others.
int UnitsPerInch(int mode)
{
    // An inch is 25.4 mm, so 0.1 mm units give 254 and 0.01 mm units give 2540. The 0 of the
    // default case also tells SetMapMode that the mode fixes no physical scale.
    switch (mode) {
    case MM_LOMETRIC:
        return 254;
    case MM_HIMETRIC:
        return 2540;
    case MM_LOENGLISH:
        return 100;
    case MM_HIENGLISH:
        return 1000;
    case MM_TWIPS:
        return 1440;
    default:
        return 0;
    }
}

bool Scalable(const DeviceContext& dc)
{
    return dc.state.mapMode == MM_ISOTROPIC || dc.state.mapMode == MM_ANISOTROPIC;
}

// The member pointer picks the window or the viewport extent, so both public setters keep the same
// rules.
template<typename Field> BOOL SetExtent(HDC hdc, Field field, int x, int y, LPSIZE previous)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // Filled before the checks below, so the caller gets the current extent even when the new one
    // is ignored or refused.
    if (previous)
        *previous = dc->state.*field;
    if (!Scalable(*dc))
        return TRUE;
    // A zero extent is refused because each extent is a divisor: the window's on the way to device
    // pixels, the viewport's on the way back.
    if (x == 0 || y == 0)
        return FALSE;
    dc->state.*field = SIZE { x, y };
    return TRUE;
}

template<typename Field> BOOL GetExtent(HDC hdc, Field field, LPSIZE out)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->state.*field;
    return TRUE;
}

} // namespace

// Returns 0 for a bad DC or mode, which no valid mode equals. The origins stay as they were.
int SetMapMode(HDC hdc, int iMode)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || iMode < MM_TEXT || iMode > MM_ANISOTROPIC)
        return 0;
    const int previous = dc->state.mapMode;
    dc->state.mapMode = iMode;
    // At 96 pixels per inch MM_LOENGLISH gets window 100 x 100 and viewport 96 x -96. Relative to
    // the origins, logical (50, 50) becomes 50 * 96 / 100 = 48 pixels right and 50 * -96 / 100 =
    // -48, that is 48 pixels up.
    if (const int units = UnitsPerInch(iMode)) {
        dc->state.windowExt = SIZE { units, units };
        dc->state.viewportExt = SIZE { dc->DpiX(), -dc->DpiY() };
    } else if (iMode == MM_TEXT) {
        dc->state.windowExt = SIZE { 1, 1 };
        dc->state.viewportExt = SIZE { 1, 1 };
    }
    // MM_ISOTROPIC and MM_ANISOTROPIC start from the extents the DC had. FIXME: MM_ISOTROPIC does not
    // yet shrink one extent to keep logical units square.
    return previous;
}

int GetMapMode(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPointField(hdc, &DcState::windowOrg, x, y, lppt, false);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetPointField(hdc, &DcState::windowOrg, lppoint);
}

// Differs from SetWindowOrgEx only in the last argument, which makes x and y a shift of the
// current origin.
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPointField(hdc, &DcState::windowOrg, x, y, lppt, true);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPointField(hdc, &DcState::viewportOrg, x, y, lppt, false);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetPointField(hdc, &DcState::viewportOrg, lppoint);
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetPointField(hdc, &DcState::viewportOrg, x, y, lppt, true);
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExtent(hdc, &DcState::windowExt, x, y, lpsz);
}

BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetExtent(hdc, &DcState::windowExt, lpsize);
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExtent(hdc, &DcState::viewportExt, x, y, lpsz);
}

BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetExtent(hdc, &DcState::viewportExt, lpsize);
}

// Converts the points in place. A count of zero or less succeeds without touching the array, so a
// null pointer is accepted then.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (!lppt && c > 0))
        return FALSE;
    for (int i = 0; i < c; ++i)
        lppt[i] = dc->ToDevice(lppt[i]);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (!lppt && c > 0))
        return FALSE;
    for (int i = 0; i < c; ++i)
        lppt[i] = dc->ToLogical(lppt[i]);
    return TRUE;
}
