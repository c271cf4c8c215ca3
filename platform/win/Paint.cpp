// Painting of layer windows: each window keeps its client pixels in a surface image; window DCs
// draw on it, WM_PAINT fills the update region, the widget's paint event shows the surface.
#include "win/Paint.h"

#include "win/Clip.h"
#include "win/Coordinates.h"
#include "win/Ctl3d.h"
#include "win/Dialog.h"
#include "win/Fill.h"
#include "win/GdiObjects.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/GdiObject_p.h"
#include "win/detail/Paint_p.h"
#include "win/detail/Pixels_p.h"
#include "win/detail/SurfaceDC_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>

namespace tlv::win::detail {
namespace {

// Drawing takes two steps: a DC from BeginPaint or GetDC changes the window's surface image, then
// Show asks the widget to repaint and PaintWindow copies the surface to it. The update region,
// kept in client coordinates, says what is still to be drawn; the invalidate and validate calls
// change it, and WM_PAINT is sent from PaintWindow or, without waiting for the toolkit, from
// UpdateWindow. A procedure may destroy its window, so handles are looked up again after a message
// was sent. Only one window can be locked at a time, and the lock covers its children.
HWND lockedWindow = nullptr;
HWND paintingWidget = nullptr; // WM_PAINT from the widget's own paint event: it shows the surface next

bool IsLocked(const Window& w)
{
    return lockedWindow && (w.handle == lockedWindow || IsChild(lockedWindow, w.handle));
}

QRect ClientArea(const Window& w)
{
    return QRect(QPoint(0, 0), LogicalSize(w.surface));
}

// Image pixels per logical pixel on the screen the window shows on.
double ScreenRatio(const Window& w)
{
    return std::max(1.0, w.widget ? w.widget->devicePixelRatioF() : 1.0);
}

// Shows client-area changes: the widget paints the surface where the client area lies.
void Show(Window& w, const QRegion& clientRegion)
{
    // The window painting from its own paint event is left out: its surface is copied right after
    // WM_PAINT, and another update would bring on one more paint event.
    if (w.widget && !clientRegion.isEmpty() && w.handle != paintingWidget)
        w.widget->update(clientRegion.translated(ClientRectInWidget(w).topLeft()));
}

// Adds part of the client area to the update region (marked for erasing when erase is set) and
// shows it; nothing for an empty part.
void AddToUpdate(Window& w, const QRegion& clientRegion, BOOL erase)
{
    if (clientRegion.isEmpty())
        return;
    w.updateRegion += clientRegion;
    // Only ever set here: invalidating again without erase does not cancel an erase already asked
    // for. The flag holds for the whole region, not for the part just added.
    if (erase)
        w.erasePending = true;
    Show(w, clientRegion);
}

// Takes part out of the update region; once it is empty, no erase is pending either.
void RemoveFromUpdate(Window& w, const QRegion& region)
{
    w.updateRegion -= region;
    if (w.updateRegion.isEmpty())
        w.erasePending = false;
}

// A child's one-pixel border drawn sunken: by Ctl3dSubclassCtl, or for a control of a dialog
// while the 3-D controls subclass dialogs automatically.
bool SunkenBorder(const Window& w)
{
    if (!(w.style & WS_CHILD) || !(w.style & WS_BORDER) || (w.style & WS_DLGFRAME))
        return false;
    if (w.threeD)
        return true;
    const Window* parent = Lookup(w.parent);
    return Ctl3dAutoSubclassing() && parent && parent->cls && parent->cls->name == WC_DIALOG;
}

void DrawFrame(Window& w, QPainter& p)
{
    int f = FrameWidth(w);
    QRect all = w.widget->rect();
    const QPalette& pal = w.widget->palette();
    if (f == 1 && SunkenBorder(w)) {
        p.fillRect(QRect(0, 0, all.width(), 1), pal.color(QPalette::Dark));
        p.fillRect(QRect(0, 0, 1, all.height()), pal.color(QPalette::Dark));
        p.fillRect(QRect(0, all.height() - 1, all.width(), 1), pal.color(QPalette::Light));
        p.fillRect(QRect(all.width() - 1, 1, 1, all.height() - 1), pal.color(QPalette::Light));
        f = 0;
    }
    for (int i = 0; i < f; ++i) {
        QRect r = all.adjusted(i, i, -i, -i);
        bool sunken = ((w.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) && i >= f - 2);
        p.setPen(sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::WindowText));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunken ? pal.color(QPalette::Light) : pal.color(QPalette::WindowText));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if ((w.style & WS_VSCROLL) && (w.style & WS_HSCROLL)) {
        QRect client = ClientRectInWidget(w);
        QRect inner = all.adjusted(f, f, -f, -f);
        p.fillRect(QRect(QPoint(client.right() + 1, client.bottom() + 1), inner.bottomRight()),
            pal.color(QPalette::Button));
    }
}

// A child's erase may leave part of its area alone (a tab control leaves its page area to what lies
// beneath). On the classic system what shows there is its parent's background, because a parent
// without WS_CLIPCHILDREN paints under its children; here each window keeps its own pixels, so the
// part about to be erased starts as the parent's pixels beneath it.
void ShowParentBeneath(Window& w, const QRegion& region)
{
    if (!(w.style & WS_CHILD) || w.frame || w.surface.isNull())
        return;
    const Window* parent = Lookup(w.parent);
    if (!parent || parent->surface.isNull())
        return;
    POINT origin { 0, 0 };
    MapWindowPoints(w.handle, w.parent, &origin, 1);
    QPainter p(&w.surface);
    p.setClipRegion(region);
    p.drawImage(QPoint(-origin.x, -origin.y), parent->surface);
}

// Every descendant of parent, listed before any is touched.
void AddDescendants(HWND parent, std::vector<HWND>& out)
{
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM l) {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
}

} // namespace

void ResizeSurface(Window& w, QSize clientSize)
{
    // The surface has the screen's pixels per logical unit, so that drawing is sharp on high-density
    // screens while the program's coordinates stay logical.
    clientSize = clientSize.expandedTo(QSize(0, 0));
    const double ratio = ScreenRatio(w);
    const bool sameRatio = PixelRatio(w.surface) == ratio;
    if (LogicalSize(w.surface) == clientSize && sameRatio && !w.surface.isNull())
        return;
    QImage surface = MakeScaledImage(clientSize, ratio, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QRegion fresh(QRect(QPoint(0, 0), clientSize));
    bool redrawAll = (w.cls && (w.cls->style & (CS_HREDRAW | CS_VREDRAW))) || !sameRatio;
    if (!w.surface.isNull() && !surface.isNull() && !redrawAll) {
        QPainter p(&surface);
        p.drawImage(0, 0, w.surface);
        fresh -= QRect(QPoint(0, 0), LogicalSize(w.surface));
    }
    w.surface = std::move(surface);
    w.updateRegion &= QRect(QPoint(0, 0), clientSize);
    if (!fresh.isEmpty()) {
        w.updateRegion += fresh;
        w.erasePending = true;
        Show(w, fresh);
    }
}

void PaintWindow(Window& w, QWidget& widget, QPaintEvent& e)
{
    HWND h = w.handle;
    // Moved to a screen of another density: the surface is made anew at its ratio and repainted.
    if (PixelRatio(w.surface) != ScreenRatio(w) && !w.surface.isNull())
        ResizeSurface(w, LogicalSize(w.surface));
    if (!w.updateRegion.isEmpty() && !w.inPaint && !IsLocked(w)) {
        HWND saved = paintingWidget;
        paintingWidget = h;
        Send(w, WM_PAINT, 0, 0);
        paintingWidget = saved;
        if (!Lookup(h))
            return;
        // A procedure that leaves the region invalid would be asked again and again; the
        // classic system does so, the layer validates instead so that painting cannot spin.
        w.updateRegion = QRegion();
        w.erasePending = false;
    }
    QPainter p(&widget);
    p.setClipRegion(e.region());
    p.drawImage(ClientRectInWidget(w).topLeft(), w.surface);
    DrawFrame(w, p);
}

void ForgetPaintState(HWND hwnd)
{
    // A lock left on a destroyed window would make LockWindowUpdate refuse other windows.
    if (lockedWindow == hwnd)
        lockedWindow = nullptr;
}

bool EraseWithClassBrush(Window& w, HDC hdc)
{
    // False tells the caller that nothing was erased, as when the class has no background brush.
    if (!w.cls || !w.cls->background || !hdc)
        return false;
    RECT box;
    GetClipBox(hdc, &box);
    FillRect(hdc, &box, w.cls->background);
    return true;
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    Window* w = Lookup(hWnd);
    if (!w || !lpPaint)
        return nullptr;
    QRegion region = w->updateRegion & ClientArea(*w);
    bool erase = w->erasePending;
    w->updateRegion = QRegion();
    w->erasePending = false;
    *lpPaint = PAINTSTRUCT {};
    lpPaint->hdc = CreateSurfaceDC(&w->surface, region, hWnd);
    lpPaint->rcPaint = region.isEmpty() ? RECT { 0, 0, 0, 0 } : ToRECT(region.boundingRect());
    w->inPaint = true;
    if (erase && !region.isEmpty()) {
        ShowParentBeneath(*w, region);
        lpPaint->fErase = Send(*w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) ? FALSE : TRUE;
    }
    if (Lookup(hWnd))
        Show(*w, region);
    return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (lpPaint && lpPaint->hdc)
        DestroySurfaceDC(lpPaint->hdc);
    // Every BeginPaint needs this call: as long as inPaint is set, the window gets no further
    // WM_PAINT.
    if (Window* w = Lookup(hWnd))
        w->inPaint = false;
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    if (!hWnd) {
        // The screen DC: for measuring and device capabilities (so it has the screen's size);
        // drawing on it shows nowhere.
        static QImage screen = [] {
            // Runs at the first call only; the image keeps that size and is shared by the screen
            // DCs.
            QScreen* primary = QGuiApplication::primaryScreen();
            QImage image(primary ? primary->size() : QSize(1024, 768), QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        }();
        return CreateSurfaceDC(&screen, QRegion(screen.rect()), nullptr);
    }
    Window* w = Lookup(hWnd);
    if (!w)
        return nullptr;
    // Drawing outside WM_PAINT shows at once, as it does on the classic system.
    Show(*w, ClientArea(*w));
    // Covers the whole client area, not just the update region, and leaves that region unchanged.
    return CreateSurfaceDC(&w->surface, QRegion(ClientArea(*w)), hWnd);
}

// FIXME: the non-client area is drawn by the layer and the toolkit; this DC covers the client area.
HDC GetWindowDC(HWND hWnd)
{
    return GetDC(hWnd);
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    if (!hDC)
        return 0;
    // What was drawn is not tracked, so the whole client area is shown again. This covers drawing
    // done after the repaint that GetDC asked for.
    DestroySurfaceDC(hDC);
    if (Window* w = Lookup(hWnd))
        Show(*w, ClientArea(*w));
    return 1;
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase)
{
    if (!hWnd) {
        // Every window, as after a change of system colours.
        std::vector<HWND> all;
        for (HWND top : TopLevelWindows()) {
            all.push_back(top);
            AddDescendants(top, all);
        }
        for (HWND h : all)
            InvalidateRect(h, nullptr, bErase);
        return TRUE;
    }
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    AddToUpdate(*w, lpRect ? ToQRect(*lpRect) & ClientArea(*w) : ClientArea(*w), bErase);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT lpRect)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    // Without a rectangle the region is subtracted from itself, which empties it and clears the
    // pending erase.
    RemoveFromUpdate(*w, lpRect ? QRegion(ToQRect(*lpRect)) : w->updateRegion);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    if (!hRgn)
        return InvalidateRect(hWnd, nullptr, bErase);
    auto* region = LookupAs<RegionObject>(hRgn);
    if (!region)
        return FALSE;
    AddToUpdate(*w, region->region & ClientArea(*w), bErase);
    return TRUE;
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    if (!hRgn)
        return ValidateRect(hWnd, nullptr);
    auto* region = LookupAs<RegionObject>(hRgn);
    if (!region)
        return FALSE;
    RemoveFromUpdate(*w, region->region);
    return TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL)
{
    Window* w = Lookup(hWnd);
    auto* region = LookupAs<RegionObject>(hRgn);
    if (!w || !region)
        return ERROR;
    // Overwrites the caller's region with a copy; the window's own stays invalid.
    region->region = w->updateRegion & ClientArea(*w);
    if (region->region.isEmpty())
        return NULLREGION;
    // An L-shaped area needs two rectangles and so counts as complex.
    return region->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    QRegion region = w->updateRegion & ClientArea(*w);
    if (lpRect)
        *lpRect = region.isEmpty() ? RECT { 0, 0, 0, 0 } : ToRECT(region.boundingRect());
    return region.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    if (!w->updateRegion.isEmpty() && !w->inPaint && !IsLocked(*w) && IsWindowVisible(hWnd)) {
        // Saved first, because BeginPaint empties the region and the same part must be shown
        // afterwards.
        QRegion region = w->updateRegion;
        Send(*w, WM_PAINT, 0, 0);
        if (Window* still = Lookup(hWnd)) {
            // Validates even when the handler did not, as PaintWindow does.
            still->updateRegion = QRegion();
            still->erasePending = false;
            Show(*still, region);
        }
    }
    return TRUE;
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    QRect client = ClientArea(*w);
    QRect area = lpRect ? ToQRect(*lpRect) & client : client;
    QRect clip = (lpClipRect ? ToQRect(*lpClipRect) & client : client) & area;
    QPoint d(XAmount, YAmount);
    QRect moved = area.translated(d) & clip;
    if (!moved.isEmpty()) {
        const double ratio = PixelRatio(w->surface);
        QImage copy = w->surface.copy(ToImagePixels(moved.translated(-d), ratio));
        copy.setDevicePixelRatio(ratio);
        QPainter p(&w->surface);
        p.drawImage(moved.topLeft(), copy);
    }
    // Pending invalid parts travel with the pixels; what the move uncovered becomes invalid.
    QRegion inside = w->updateRegion & area;
    w->updateRegion = (w->updateRegion - area) + (inside.translated(d) & clip);
    QRegion uncovered = QRegion(clip) - moved;
    if (!uncovered.isEmpty()) {
        w->updateRegion += uncovered;
        w->erasePending = true;
    }
    Show(*w, clip);
    if (!lpRect) {
        for (HWND child : std::vector<HWND>(w->children)) {
            RECT rc;
            if (Window* c = Lookup(child)) {
                rc = ToRECT(WindowRectInParent(*c));
                SetWindowPos(child, nullptr, rc.left + XAmount, rc.top + YAmount, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND hWndLock)
{
    if (hWndLock) {
        Window* w = Lookup(hWndLock);
        // A second window is refused while another holds the lock; locking the same one again is
        // fine.
        if (!w || (lockedWindow && lockedWindow != hWndLock))
            return FALSE;
        lockedWindow = hWndLock;
        if (w->widget)
            w->widget->setUpdatesEnabled(false);
        return TRUE;
    }
    HWND old = lockedWindow;
    lockedWindow = nullptr;
    if (Window* w = Lookup(old)) {
        if (w->widget)
            w->widget->setUpdatesEnabled(true);
        // WM_PAINT was held back during the lock, so the whole window is drawn anew.
        InvalidateRect(old, nullptr, TRUE);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    if (!Lookup(hWnd))
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (hrgnUpdate)
            InvalidateRgn(hWnd, hrgnUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
        else
            InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
    } else if (flags & RDW_VALIDATE) {
        if (hrgnUpdate)
            ValidateRgn(hWnd, hrgnUpdate);
        else
            ValidateRect(hWnd, lprcUpdate);
    }
    if (flags & RDW_ALLCHILDREN) {
        for (HWND child : std::vector<HWND>(Lookup(hWnd)->children)) {
            // Each child's own client area: the parent's rectangle does not map onto it.
            RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hWnd);
        if (flags & RDW_ALLCHILDREN) {
            std::vector<HWND> all;
            AddDescendants(hWnd, all);
            for (HWND h : all)
                UpdateWindow(h);
        }
    }
    return TRUE;
}
