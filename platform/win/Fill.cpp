// Rectangle fills, frames, inversion and the dotted focus rectangle.
#include "win/Fill.h"

#include "win/detail/Brush_p.h"
#include "win/detail/DeviceContext_p.h"

using namespace tlv::win::detail;

namespace {

// Fills a device rectangle of dc with a brush through the toolkit, within the DC's clip.
bool FillDevice(DeviceContext& dc, const QRect& rect, BrushObject* brush)
{
    if (rect.isEmpty())
        return true;
    DeviceContext::PaintScope painter(dc);
    if (!painter.IsActive())
        return false;
    painter->fillRect(rect, ToolkitBrush(dc, brush));
    return true;
}

} // namespace

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = LookupDC(hdc);
    BrushObject* brush = LookupBrush(hbr);
    if (!dc || !lprc || !brush)
        return 0;
    return FillDevice(*dc, dc->ToDeviceRect(*lprc), brush) ? 1 : 0;
}
