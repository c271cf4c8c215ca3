// Rectangle regions and the DC's clip region, kept in device pixels.
#include "win/Clip.h"

#include "win/GdiObjects.h"

#include "win/detail/DeviceContext_p.h"
#include "win/detail/GdiObject_p.h"
#include <cmath>

using namespace tlv::win::detail;

namespace {

// The empty test comes first because an empty region has no rectangles and would otherwise be
// reported as complex.
int RegionType(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Takes corners in either order and turns the exclusive right and bottom edges into QRect's
// inclusive ones. Corners (10, 10) and (0, 5) give left 0, top 5, right 9, bottom 9, which is 10
// by 5 pixels. Equal x or y values give an empty rectangle.
QRect NormalRect(int x1, int y1, int x2, int y2)
{
    return QRect(
        QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

// The starting region for the calls that combine. A DC without a clip of its own starts from the
// system clip, so the result stored afterwards contains the system clip as it was at that moment.
QRegion CurrentClip(DeviceContext& dc)
{
    return dc.state.clip ? *dc.state.clip : dc.SystemClip();
}

} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    auto region = std::make_unique<RegionObject>();
    region->region = QRegion(NormalRect(x1, y1, x2, y2));
    return static_cast<HRGN>(RegisterObject(std::move(region)));
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

int CombineRgn(HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    auto* dest = LookupAs<RegionObject>(hrgnDest);
    auto* a = LookupAs<RegionObject>(hrgnSrc1);
    auto* b = LookupAs<RegionObject>(hrgnSrc2);
    // The second source may be missing for RGN_COPY only, since that branch never reads b.
    if (!dest || !a || (iMode != RGN_COPY && !b))
        return ERROR;
    // Each operator builds a new region before the assignment, so hrgnDest may also be one of the
    // sources. An unknown mode leaves the destination as it was.
    switch (iMode) {
    case RGN_AND:
        dest->region = a->region & b->region;
        break;
    case RGN_OR:
        dest->region = a->region | b->region;
        break;
    case RGN_XOR:
        dest->region = a->region ^ b->region;
        break;
    case RGN_DIFF:
        dest->region = a->region - b->region;
        break;
    case RGN_COPY:
        dest->region = a->region;
        break;
    default:
        return ERROR;
    }
    return RegionType(dest->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    auto* region = LookupAs<RegionObject>(hrgn);
    if (!region || !lprc)
        return ERROR;
    // QRect's right and bottom are the last pixels inside, so one is added to get RECT's exclusive
    // edges. An empty region gives all zeros.
    const QRect r = region->region.boundingRect();
    *lprc = r.isEmpty() ? RECT { 0, 0, 0, 0 } : RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    return RegionType(region->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    auto* region = LookupAs<RegionObject>(hrgn);
    return region && region->region.contains(QPoint(x, y));
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
    auto* region = LookupAs<RegionObject>(hrgn);
    if (!region)
        return ERROR;
    region->region.translate(x, y);
    return RegionType(region->region);
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // Without a clip of its own the DC is limited by the system clip alone, so that region's type
    // is the answer.
    if (!hrgn) {
        dc->state.clip.reset();
        return RegionType(dc->SystemClip());
    }
    auto* region = LookupAs<RegionObject>(hrgn);
    if (!region)
        return ERROR;
    // This stores a copy: the caller keeps hrgn, and later changes to it do not reach the DC.
    dc->state.clip = region->region;
    return RegionType(dc->EffectiveClip());
}

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // RGN_COPY is handled before the lookup because it is the one mode that accepts a null region.
    if (mode == RGN_COPY)
        return SelectClipRgn(hdc, hrgn);
    auto* region = LookupAs<RegionObject>(hrgn);
    if (!region)
        return ERROR;
    const QRegion current = CurrentClip(*dc);
    switch (mode) {
    case RGN_AND:
        dc->state.clip = current & region->region;
        break;
    case RGN_OR:
        dc->state.clip = current | region->region;
        break;
    case RGN_XOR:
        dc->state.clip = current ^ region->region;
        break;
    case RGN_DIFF:
        dc->state.clip = current - region->region;
        break;
    default:
        return ERROR;
    }
    return RegionType(dc->EffectiveClip());
}

int GetClipRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = LookupDC(hdc);
    auto* region = LookupAs<RegionObject>(hrgn);
    if (!dc || !region)
        return -1;
    // With no clip set, hrgn keeps its previous contents.
    if (!dc->state.clip)
        return 0;
    region->region = *dc->state.clip;
    return 1;
}

int OffsetClipRgn(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // The stored clip is in device pixels, so the logical distance is scaled and rounded first: 3
    // units at a scale of 1.5 are 4.5, which moves it by 5 pixels. A DC without its own clip has
    // nothing to move.
    if (dc->state.clip) {
        const double dx = x * dc->ScaleX();
        const double dy = y * dc->ScaleY();
        dc->state.clip->translate(int(std::lround(dx)), int(std::lround(dy)));
    }
    return RegionType(dc->EffectiveClip());
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // The rectangle is converted to device pixels before it meets the stored clip, so a later
    // change of mapping does not move the clip.
    dc->state.clip = CurrentClip(*dc) & dc->ToDeviceRect(RECT { left, top, right, bottom });
    return RegionType(dc->EffectiveClip());
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // On a DC without its own clip this leaves the system clip with a hole where the rectangle
    // was.
    dc->state.clip = CurrentClip(*dc) - dc->ToDeviceRect(RECT { left, top, right, bottom });
    return RegionType(dc->EffectiveClip());
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lprect)
        return ERROR;
    const QRegion clip = dc->EffectiveClip();
    const QRect box = clip.boundingRect();
    // When nothing can be drawn, the result is a rectangle of no size at the logical position of
    // device point (0, 0).
    if (box.isEmpty()) {
        const POINT origin = dc->ToLogical(POINT { 0, 0 });
        *lprect = RECT { origin.x, origin.y, origin.x, origin.y };
    } else {
        *lprect = dc->ToLogicalRect(box);
    }
    return RegionType(clip);
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    const POINT d = dc->ToDevice(POINT { x, y });
    return dc->EffectiveClip().contains(QPoint(d.x, d.y));
}

BOOL RectVisible(HDC hdc, const RECT* lprect)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lprect)
        return FALSE;
    // Any overlap counts; the rectangle need not lie wholly inside the clip.
    return dc->EffectiveClip().intersects(dc->ToDeviceRect(*lprect));
}
