// Device contexts over a window's backing image.
#include "win/detail/SurfaceDC_p.h"

#include "win/detail/DeviceContext_p.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>

namespace tlv::win::detail {

HDC CreateSurfaceDC(QImage* surface, const QRegion& clip, HWND hwnd)
{
    if (!surface || surface->isNull())
        return nullptr;
    const int dpiX = qRound(surface->dotsPerMeterX() * 0.0254);
    const int dpiY = qRound(surface->dotsPerMeterY() * 0.0254);
    DeviceContext* dc = NewDC(DeviceContext::Target::Surface, dpiX > 0 ? dpiX : 96, dpiY > 0 ? dpiY : 96);
    dc->SetSurface(surface, clip, hwnd);
    return dc->Handle();
}

HDC CreateScreenDC()
{
    static QImage scratch(1, 1, QImage::Format_RGB32);
    QSize size(1024, 768);
    int dpiX = 96;
    int dpiY = 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            size = screen->size();
            dpiX = qRound(screen->logicalDotsPerInchX());
            dpiY = qRound(screen->logicalDotsPerInchY());
        }
    }
    DeviceContext* dc = NewDC(DeviceContext::Target::Surface, dpiX, dpiY);
    dc->SetSurface(&scratch, QRegion(scratch.rect()), nullptr);
    dc->SetReportedSize(size);
    return dc->Handle();
}

void DestroySurfaceDC(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    if (dc && dc->TargetKind() == DeviceContext::Target::Surface)
        DestroyDC(dc);
}

} // namespace tlv::win::detail
