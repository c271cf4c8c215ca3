// Device contexts: the DC object's targets, painting scopes and coordinate mapping, memory DCs, saved
// states and device capabilities.
#include "win/DeviceContext.h"

#include "win/detail/Bitmap_p.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/Pixels_p.h"
#include "win/detail/Printer_p.h"
#include "win/detail/StockObjects_p.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <cmath>
#include <unordered_set>

namespace tlv::win::detail {

namespace {

// Keeps the set of live DCs and gives each one its target, its state and its mapping between
// logical and device coordinates. NewDC enters an object in the set, LookupDC accepts a handle
// only while it is there, and DestroyDC takes it out before deleting it. Drawing code opens a
// PaintScope, which sets up a painter in device coordinates with the DC's clip and brush origin
// and undoes that at its end. SaveDC and RestoreDC copy the whole state, and the bitmap's
// selectedInto link has to follow each such change.
std::unordered_set<const HDC__*>& LiveDCs()
{
    static std::unordered_set<const HDC__*> dcs;
    return dcs;
}

} // namespace

// Paints a monochrome image through a 32-bit copy, as the toolkit cannot paint on 1-bit images, and
// writes the result back matched to black and white.
class MonoProxy {
public:
    // The proxy keeps a plain pointer, so the target image has to outlive it.
    explicit MonoProxy(QImage* target)
        : m_target(target)
        , m_copy(target->convertToFormat(QImage::Format_RGB32))
    {
    }
    // The result reaches the target here and not earlier, so a painter on the copy must have ended
    // first. Each pixel is written, including those the painter did not touch.
    ~MonoProxy()
    {
        for (int y = 0; y < m_copy.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(m_copy.constScanLine(y));
            for (int x = 0; x < m_copy.width(); ++x)
                SetMonoBit(*m_target, x, y, IsLightColour(row[x]));
        }
    }
    QImage* Copy() { return &m_copy; }

private:
    QImage* m_target;
    QImage m_copy;
};

ScreenInfo PrimaryScreen()
{
    ScreenInfo info;
    // Without a GUI application there is no screen to ask, and the ScreenInfo defaults are
    // returned.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            info.size = screen->size();
            info.dpiX = qRound(screen->logicalDotsPerInchX());
            info.dpiY = qRound(screen->logicalDotsPerInchY());
        }
    }
    return info;
}

DeviceContext::DeviceContext(Target target, int dpiX, int dpiY)
    : m_target(target)
    , m_dpiX(dpiX)
    , m_dpiY(dpiY)
{
}

DeviceContext::~DeviceContext() = default;

// For a memory DC this is the image of the bitmap selected at the moment, so the pointer should
// not be kept across a selection or a RestoreDC. Null means that drawing goes through a painter or
// that no bitmap is selected.
QImage* DeviceContext::Image()
{
    switch (m_target) {
    case Target::Surface:
        return m_surface;
    case Target::Memory:
        if (auto* bitmap = state.bitmap.As<BitmapObject>())
            return &bitmap->image;
        return nullptr;
    case Target::Painter:
        return nullptr;
    }
    return nullptr;
}

QPaintDevice* DeviceContext::PaintDevice()
{
    if (QImage* image = Image())
        return image;
    return m_device;
}

QSize DeviceContext::DeviceSize()
{
    if (QImage* image = Image())
        return LogicalSize(*image);
    if (m_device)
        return QSize(m_device->width(), m_device->height());
    return {};
}

// The area the DC may touch in device coordinates, before the application's own clip. A surface's
// clip is cut to the surface, so a region reaching past the image's edge does no harm.
QRegion DeviceContext::SystemClip()
{
    const QSize size = DeviceSize();
    // A device without a size of its own (a picture being recorded) is not clipped by the system.
    if (m_target == Target::Painter && size.isEmpty())
        return QRegion(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
    const QRegion whole(QRect(QPoint(0, 0), size));
    return m_target == Target::Surface ? m_surfaceClip.intersected(whole) : whole;
}

QRegion DeviceContext::EffectiveClip()
{
    QRegion clip = SystemClip();
    // No clip and an empty clip differ: without one the system clip stands, while an empty region
    // leaves nothing to draw on.
    if (state.clip)
        clip &= *state.clip;
    return clip;
}

double DeviceContext::PixelRatio()
{
    QImage* image = Image();
    return image ? detail::PixelRatio(*image) : 1.0;
}

// Image pixels differ from device coordinates when the image has a pixel ratio other than 1; code
// that touches the pixels directly needs this form.
QRegion DeviceContext::ImageClip()
{
    return ToImagePixels(EffectiveClip(), PixelRatio());
}

// The DC borrows the surface and does not delete it; the caller keeps it alive while the DC draws
// on it.
void DeviceContext::SetSurface(QImage* surface, const QRegion& clip, HWND hwnd)
{
    m_surface = surface;
    m_surfaceClip = clip;
    m_hwnd = hwnd;
}

void DeviceContext::SetPaintDevice(QPaintDevice* device, QPainter* painter)
{
    m_device = device;
    m_painter = painter;
}

// When there is nothing to draw on, the constructor returns early, before any save or setup. In
// the painter case m_painter may then be an inactive painter, which the destructor checks for.
DeviceContext::PaintScope::PaintScope(DeviceContext& dc)
{
    if (dc.m_target == Target::Painter) {
        m_painter = dc.m_painter;
        if (!m_painter || !m_painter->isActive())
            return;
        // The painter belongs to someone else, so its state is saved for the destructor to
        // restore. Its transform is reset because callers pass coordinates already mapped by
        // ToDevice.
        m_painter->save();
        m_painter->resetTransform();
    } else {
        QImage* image = dc.Image();
        if (!image || image->isNull())
            return;
        if (image->depth() == 1) {
            m_mono = std::make_unique<MonoProxy>(image);
            image = m_mono->Copy();
        }
        m_own.emplace(image);
        m_painter = &*m_own;
    }
    // A paint device clips to itself; only the application's clip is added there.
    if (dc.m_target != Target::Painter)
        m_painter->setClipRegion(dc.EffectiveClip());
    else if (dc.state.clip)
        m_painter->setClipRegion(*dc.state.clip);
    else
        m_painter->setClipping(false);
    // A borrowed painter may arrive with other settings, so those that drawing relies on are set
    // each time.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setBrushOrigin(QPointF(dc.state.brushOrg.x, dc.state.brushOrg.y));
}

// The order matters: the own painter must end before the proxy goes, because the proxy's
// destructor reads the copy that was painted on.
DeviceContext::PaintScope::~PaintScope()
{
    if (m_own)
        m_own->end();
    else if (m_painter && m_painter->isActive())
        m_painter->restore();
    m_mono.reset();
}

QPointF DeviceContext::ToDeviceF(double x, double y) const
{
    return QPointF((x - state.windowOrg.x) * ScaleX() + state.viewportOrg.x,
        (y - state.windowOrg.y) * ScaleY() + state.viewportOrg.y);
}

POINT DeviceContext::ToDevice(POINT p) const
{
    const QPointF d = ToDeviceF(p.x, p.y);
    return POINT { LONG(std::lround(d.x())), LONG(std::lround(d.y())) };
}

// The inverse of ToDevice: in the same mapping 25 gives (25 - 5) / 2 + 10 = 20. Rounding to whole
// units means that a round trip can be off when the scale is not 1.
POINT DeviceContext::ToLogical(POINT p) const
{
    const double x = (p.x - state.viewportOrg.x) / ScaleX() + state.windowOrg.x;
    const double y = (p.y - state.viewportOrg.y) / ScaleY() + state.windowOrg.y;
    return POINT { LONG(std::lround(x)), LONG(std::lround(y)) };
}

QRect DeviceContext::ToDeviceRect(const RECT& r) const
{
    const POINT a = ToDevice(POINT { r.left, r.top });
    const POINT b = ToDevice(POINT { r.right, r.bottom });
    // A RECT excludes its right and bottom edge while a QRect made from two points includes both,
    // hence the - 1: 0 to 10 at scale 1 becomes pixels 0 to 9. Sorting the corners keeps the
    // result valid when a negative scale flips an axis.
    return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
        QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
}

RECT DeviceContext::ToLogicalRect(const QRect& r) const
{
    const POINT a = ToLogical(POINT { r.left(), r.top() });
    // QRect's right() and bottom() are the last pixels inside, so one is added to get the excluded
    // edge. The corners are not sorted: with a negative scale, left comes out greater than right.
    const POINT b = ToLogical(POINT { r.right() + 1, r.bottom() + 1 });
    return RECT { a.x, a.y, b.x, b.y };
}

// The extents must not be zero: windowExt divides here, and a zero viewportExt would make
// ToLogical divide by zero.
double DeviceContext::ScaleX() const
{
    return double(state.viewportExt.cx) / state.windowExt.cx;
}

double DeviceContext::ScaleY() const
{
    return double(state.viewportExt.cy) / state.windowExt.cy;
}

// A length has no direction, so a flipped axis still gives a positive width.
double DeviceContext::LengthToDeviceX(double l) const
{
    return std::abs(l * ScaleX());
}

double DeviceContext::LengthToDeviceY(double l) const
{
    return std::abs(l * ScaleY());
}

DeviceContext* LookupDC(HDC hdc)
{
    // The handle is compared with the set and not dereferenced, so a stale or foreign one gives
    // null instead of reading freed memory.
    if (!hdc || !LiveDCs().count(hdc))
        return nullptr;
    return static_cast<DeviceContext*>(hdc);
}

// The set holds plain pointers and does not free them; the caller ends the DC through DestroyDC.
DeviceContext* NewDC(DeviceContext::Target target, int dpiX, int dpiY)
{
    auto* dc = new DeviceContext(target, dpiX, dpiY);
    LiveDCs().insert(dc);
    SelectDefaultObjects(*dc);
    return dc;
}

void DestroyDC(DeviceContext* dc)
{
    if (!dc)
        return;
    LiveDCs().erase(dc);
    dc->saved.clear();
    // Unlinks the bitmap so that another DC can select it. The link is cleared only when it names
    // this DC, which leaves a bitmap held elsewhere alone.
    if (auto* bitmap = dc->state.bitmap.As<BitmapObject>(); bitmap && bitmap->selectedInto == dc)
        bitmap->selectedInto = nullptr;
    delete dc;
}

void DestroyDCOfKind(HDC hdc, DeviceContext::Target kind)
{
    DeviceContext* dc = LookupDC(hdc);
    // A handle of another kind is ignored, so a release call meant for window DCs cannot destroy a
    // memory DC.
    if (dc && dc->TargetKind() == kind)
        DestroyDC(dc);
}

void SelectDefaultObjects(DeviceContext& dc)
{
    dc.state.font = ObjectRef(LookupObject(StockObject(SYSTEM_FONT)));
    dc.state.brush = ObjectRef(LookupObject(StockObject(WHITE_BRUSH)));
    dc.state.pen = ObjectRef(LookupObject(StockObject(BLACK_PEN)));
    if (dc.IsMemory())
        dc.state.bitmap = ObjectRef(LookupObject(StockObject(kDefaultBitmap)));
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HDC CreateCompatibleDC(HDC hdc)
{
    const ScreenInfo screen = PrimaryScreen();
    int dpiX = screen.dpiX;
    int dpiY = screen.dpiY;
    QSize size = screen.size;
    if (hdc) {
        DeviceContext* ref = LookupDC(hdc);
        // A handle that is given but not live fails; it does not fall back to the screen as NULL
        // does.
        if (!ref)
            return nullptr;
        dpiX = ref->DpiX();
        dpiY = ref->DpiY();
        size = ref->ReportedSize();
    }
    DeviceContext* dc = NewDC(DeviceContext::Target::Memory, dpiX, dpiY);
    // Its capabilities are those of the device it is compatible with, whatever bitmap it holds.
    dc->SetReportedSize(size);
    return dc->Handle();
}

BOOL DeleteDC(HDC hdc)
{
    // Printer DCs are offered to their own module first, as ending one involves its document.
    // After that only memory DCs are accepted; any other DC is refused.
    if (DeletePrinterDC(hdc))
        return TRUE;
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !dc->IsMemory())
        return FALSE;
    DestroyDC(dc);
    return TRUE;
}

int SaveDC(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || nSavedDC == 0)
        return FALSE;
    const int depth = int(dc->saved.size());
    // A negative number counts back from the top. With three saved states, -1 gives 3 and -3 gives
    // 1, while -4 gives 0 and is refused.
    const int target = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (target < 1 || target > depth)
        return FALSE;
    // Taken before the state is overwritten, since the link of the bitmap being dropped has to be
    // cleared below.
    auto* oldBitmap = dc->state.bitmap.As<BitmapObject>();
    dc->state = dc->saved[size_t(target - 1)];
    // Removes the restored state and those above it: restoring 1 of 3 leaves an empty stack.
    dc->saved.resize(size_t(target - 1));
    // The saved bitmap is selected again; a bitmap selected since then is free for other DCs.
    if (oldBitmap && oldBitmap != dc->state.bitmap.Get() && oldBitmap->selectedInto == dc)
        oldBitmap->selectedInto = nullptr;
    // Stock bitmaps carry no link, because the default one is shared by the memory DCs.
    if (auto* bitmap = dc->state.bitmap.As<BitmapObject>(); bitmap && !bitmap->stock)
        bitmap->selectedInto = dc;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    const QSize size = dc->ReportedSize();
    // A memory DC describes its display, not its bitmap, as on the classic system.
    const bool mono = dc->IsMono() && !dc->IsMemory();
    switch (index) {
    case DRIVERVERSION:
        return 0x0400;
    case TECHNOLOGY:
        return dc->TargetKind() == DeviceContext::Target::Painter ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        // Pixels to millimetres at 25.4 per inch: 1920 pixels at 96 dpi are 508 mm.
        return int(std::lround(size.width() * 25.4 / dc->DpiX()));
    case VERTSIZE:
        return int(std::lround(size.height() * 25.4 / dc->DpiY()));
    case HORZRES:
        return size.width();
    case VERTRES:
        return size.height();
    case PHYSICALWIDTH:
        return dc->PhysicalSize().width();
    case PHYSICALHEIGHT:
        return dc->PhysicalSize().height();
    case PHYSICALOFFSETX:
        return dc->PhysicalOffset().x();
    case PHYSICALOFFSETY:
        return dc->PhysicalOffset().y();
    case BITSPIXEL:
        return mono ? 1 : 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        // A true-colour device reports -1 colours; a monochrome one has two.
        return mono ? 2 : -1;
    case NUMFONTS:
        return 0;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of a 36 by 36 pixel, about 50.9, rounded.
        return 51;
    case LOGPIXELSX:
        return dc->DpiX();
    case LOGPIXELSY:
        return dc->DpiY();
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case SIZEPALETTE:
        return 0;
    default:
        return 0;
    }
}
