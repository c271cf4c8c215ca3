// Pens: creation from a style, width and colour.
#include "win/Pen.h"

#include "win/detail/GdiObject_p.h"

using namespace tlv::win::detail;

// Pens are built from a LOGPEN and handed out as registered objects. CreatePen packs its arguments
// into a LOGPEN, raising a negative width to 0, so both calls share one style check.
HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    if (!plpen || (plpen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return nullptr;
    auto pen = std::make_unique<PenObject>();
    pen->pen = *plpen;
    pen->pen.lopnWidth.y = 0;
    pen->pen.lopnColor &= 0x00FFFFFF;
    return static_cast<HPEN>(RegisterObject(std::move(pen)));
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    LOGPEN lp { UINT(iStyle), POINT { cWidth < 0 ? 0 : cWidth, 0 }, color };
    return CreatePenIndirect(&lp);
}
