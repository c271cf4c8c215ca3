// The object behind an HDC: a drawing target (a window's backing image, a memory DC's selected bitmap
// or any paint device with its painter, such as a printer), the DC's current state, its saved states
// and the mapping from logical to device coordinates. Drawing code reaches the target through
// Painter() for toolkit drawing or Image() for per-pixel work, which only image targets have.
// Device units are pixels as the program sees them; an image target may hold several image pixels
// per device unit (PixelRatio), which its painter scales to and per-pixel work converts to.
#pragma once

#include "ole/NonCopyable.h"
#include "win/Types.h"
#include "win/detail/GdiObject_p.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

struct HDC__ { };

namespace tlv::win::detail {

class MonoProxy;

// Everything SaveDC keeps and RestoreDC brings back.
struct DcState {
    ObjectRef font;
    ObjectRef brush;
    ObjectRef pen;
    ObjectRef bitmap; // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = 2; // OPAQUE
    UINT textAlign = 0;
    POINT currentPos { 0, 0 };
    POINT brushOrg { 0, 0 };
    int rop2 = 13; // R2_COPYPEN
    int polyFillMode = 1; // ALTERNATE
    int stretchMode = 1; // BLACKONWHITE; stretching always picks the nearest pixel
    int mapMode = 1; // MM_TEXT
    POINT windowOrg { 0, 0 };
    POINT viewportOrg { 0, 0 };
    SIZE windowExt { 1, 1 };
    SIZE viewportExt { 1, 1 };
    std::optional<QRegion> clip; // the application's clip in device pixels; none: unclipped
};

class DeviceContext : public HDC__, private tlv::NonCopyable {
public:
    enum class Target {
        Surface, // a window's backing image
        Memory, // the bitmap selected into a memory DC
        Painter, // a paint device drawn through a painter the creator owns
    };

    DeviceContext(Target target, int dpiX, int dpiY);
    ~DeviceContext();

    HDC Handle() { return this; }
    Target TargetKind() const { return m_target; }
    bool IsMemory() const { return m_target == Target::Memory; }

    // The image drawn on, or nullptr when the target is not an image.
    QImage* Image();
    bool IsMono() { return Image() && Image()->depth() == 1; }
    // The device fonts are measured on: the image, or the painter's device; nullptr without a target.
    QPaintDevice* PaintDevice();
    // The device's size in device units.
    QSize DeviceSize();
    // Image pixels per device unit: the image's device pixel ratio, 1 for other targets.
    double PixelRatio();
    // The effective clip in image pixels, for per-pixel work on Image().
    QRegion ImageClip();
    // The size GetDeviceCaps reports: the device's, or the screen's for the screen DC and for memory
    // DCs (that of the DC they were made compatible with).
    QSize ReportedSize() { return m_reportedSize.isEmpty() ? DeviceSize() : m_reportedSize; }
    void SetReportedSize(QSize size) { m_reportedSize = size; }
    // A printer's whole sheet and where the printable area (the device) starts on it, in pixels;
    // unset for other devices, which have no margins.
    void SetPhysicalPage(QSize size, QPoint offset)
    {
        m_physicalSize = size;
        m_physicalOffset = offset;
    }
    QSize PhysicalSize() { return m_physicalSize.isEmpty() ? ReportedSize() : m_physicalSize; }
    QPoint PhysicalOffset() const { return m_physicalOffset; }
    int DpiX() const { return m_dpiX; }
    int DpiY() const { return m_dpiY; }

    // The visible part of the device (update region of a window, bitmap bounds) and the application's
    // clip intersected with it, in device pixels.
    QRegion SystemClip();
    QRegion EffectiveClip();

    // Begins drawing on the target: a painter in device pixels, identity transform, clipped to the
    // effective clip. The painter's state is restored when the returned object goes away.
    class PaintScope : private tlv::NonCopyable {
    public:
        explicit PaintScope(DeviceContext& dc);
        ~PaintScope();
        QPainter* operator->() { return m_painter; }
        QPainter& operator*() { return *m_painter; }
        bool IsActive() const { return m_painter != nullptr && m_painter->isActive(); }

    private:
        std::unique_ptr<MonoProxy> m_mono;
        std::optional<QPainter> m_own;
        QPainter* m_painter = nullptr;
    };

    // Logical to device coordinates and back, rounded to whole pixels.
    QPointF ToDeviceF(double x, double y) const;
    POINT ToDevice(POINT p) const;
    POINT ToLogical(POINT p) const;
    // A logical rectangle (right and bottom excluded) as a normalised device rectangle.
    QRect ToDeviceRect(const RECT& r) const;
    RECT ToLogicalRect(const QRect& r) const;
    // Device pixels per logical unit, signed (negative y for modes where y grows upwards).
    double ScaleX() const;
    double ScaleY() const;
    // A logical length along x or y as device pixels, unsigned.
    double LengthToDeviceX(double l) const;
    double LengthToDeviceY(double l) const;

    void SetSurface(QImage* surface, const QRegion& clip, HWND hwnd);
    void SetPaintDevice(QPaintDevice* device, QPainter* painter);
    HWND Window() const { return m_hwnd; }

    DcState state;
    std::vector<DcState> saved;

private:
    Target m_target;
    int m_dpiX;
    int m_dpiY;
    QImage* m_surface = nullptr;
    QRegion m_surfaceClip;
    HWND m_hwnd = nullptr;
    QPaintDevice* m_device = nullptr;
    QPainter* m_painter = nullptr;
    QSize m_reportedSize;
    QSize m_physicalSize;
    QPoint m_physicalOffset;
};

// The primary screen's size and pixels per inch (1024x768 at 96 without a GUI application).
struct ScreenInfo {
    QSize size { 1024, 768 };
    int dpiX = 96;
    int dpiY = 96;
};
ScreenInfo PrimaryScreen();

// The live DC of a handle, or nullptr.
DeviceContext* LookupDC(HDC hdc);

// Makes a DC with the default objects selected and registers it; DestroyDC undoes it.
DeviceContext* NewDC(DeviceContext::Target target, int dpiX, int dpiY);
void DestroyDC(DeviceContext* dc);
// Destroys the DC of hdc when it has the target kind; any other handle is left alone.
void DestroyDCOfKind(HDC hdc, DeviceContext::Target kind);

// Selects the default objects of a fresh DC (white brush, black pen, system font).
void SelectDefaultObjects(DeviceContext& dc);

} // namespace tlv::win::detail
