// Device contexts over a window's backing image.
#include "win/detail/SurfaceDC_p.h"

#include "win/detail/DeviceContext_p.h"

#include <QImage>
#include <QRegion>

namespace tlv::win::detail {

// Makes and ends DCs of the surface kind: both creators get one from NewDC with a resolution, bind
// an image to it and return its handle.
HDC CreateSurfaceDC(QImage* surface, const QRegion& clip, HWND hwnd)
{
    if (!surface || surface->isNull())
        return nullptr;
    // Dots per metre to dots per inch: 3780 * 0.0254 is 96.012, so 96.
    const int dpiX = qRound(surface->dotsPerMeterX() * 0.0254);
    const int dpiY = qRound(surface->dotsPerMeterY() * 0.0254);
    DeviceContext* dc = NewDC(DeviceContext::Target::Surface, dpiX > 0 ? dpiX : 96, dpiY > 0 ? dpiY : 96);
    dc->SetSurface(surface, clip, hwnd);
    return dc->Handle();
}

HDC CreateScreenDC()
{
    // Static, so it outlives the screen DCs sharing it.
    static QImage scratch(1, 1, QImage::Format_RGB32);
    const ScreenInfo screen = PrimaryScreen();
    DeviceContext* dc = NewDC(DeviceContext::Target::Surface, screen.dpiX, screen.dpiY);
    dc->SetSurface(&scratch, QRegion(scratch.rect()), nullptr);
    dc->SetReportedSize(screen.size);
    return dc->Handle();
}

void DestroySurfaceDC(HDC hdc)
{
    DestroyDCOfKind(hdc, DeviceContext::Target::Surface);
}

} // namespace tlv::win::detail
