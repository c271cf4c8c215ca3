// Device contexts over a paint device and an active painter (printers, previews).
#include "win/detail/PainterDC_p.h"

#include "win/detail/DeviceContext_p.h"

#include <QPaintDevice>
#include <QPainter>

namespace tlv::win::detail {

HDC CreatePainterDC(QPaintDevice* device, QPainter* painter)
{
    if (!device || !painter || !painter->isActive())
        return nullptr;
    DeviceContext* dc = NewDC(DeviceContext::Target::Painter, device->logicalDpiX(), device->logicalDpiY());
    dc->SetPaintDevice(device, painter);
    return dc->Handle();
}

void DestroyPainterDC(HDC hdc)
{
    DestroyDCOfKind(hdc, DeviceContext::Target::Painter);
}

} // namespace tlv::win::detail
