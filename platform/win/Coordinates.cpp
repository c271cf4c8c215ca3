// Client, window and screen coordinates of layer windows, and finding the window at a point.
#include "win/Coordinates.h"

#include "win/Styles.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QApplication>

using namespace tlv::win::detail;

namespace {

// Screen position of the client area's top-left corner.
bool ClientOrigin(HWND hWnd, QPoint& origin)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget)
        return false;
    // The client area can start inside the widget, so its own corner is mapped and not the
    // widget's.
    origin = w->widget->mapToGlobal(ClientRectInWidget(*w).topLeft());
    return true;
}

} // namespace

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = Lookup(hWnd);
    if (!w || !lpRect)
        return FALSE;
    QRect r = ClientRectInWidget(*w);
    *lpRect = RECT { 0, 0, r.width(), r.height() };
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget || !lpRect)
        return FALSE;
    // A window with a separate frame widget is measured by that frame, so the rectangle covers the
    // whole window and not just its inner widget. Top-level windows take their stored rectangle
    // instead of a mapped one.
    const QWidget* outer = w->frame ? static_cast<QWidget*>(w->frame) : static_cast<QWidget*>(w->widget);
    QRect r
        = IsTopLevel(*w) ? WindowRectInParent(*w) : QRect(outer->mapToGlobal(QPoint(0, 0)), outer->size());
    *lpRect = ToRECT(r);
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    QPoint origin;
    if (!lpPoint || !ClientOrigin(hWnd, origin))
        return FALSE;
    lpPoint->x += origin.x();
    lpPoint->y += origin.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    QPoint origin;
    if (!lpPoint || !ClientOrigin(hWnd, origin))
        return FALSE;
    lpPoint->x -= origin.x();
    lpPoint->y -= origin.y();
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    QPoint from, to;
    // A null window stands for the screen and keeps the default origin of (0, 0). An unknown
    // window ends the call before any point has changed.
    if (hWndFrom && !ClientOrigin(hWndFrom, from))
        return 0;
    if (hWndTo && !ClientOrigin(hWndTo, to))
        return 0;
    // One offset serves all points. From an origin of (100, 50) to one of (30, 70) it is (70,
    // -20), so the point (5, 5) becomes (75, -15).
    QPoint d = from - to;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += d.x();
        lpPoints[i].y += d.y();
    }
    // Negative offsets survive only as 16-bit patterns, so callers must read each word as signed.
    return MAKELONG(static_cast<WORD>(d.x()), static_cast<WORD>(d.y()));
}

HWND WindowFromPoint(POINT Point)
{
    QWidget* widget = QApplication::widgetAt(QPoint(Point.x, Point.y));
    Window* w = FromWidget(widget);
    return w ? w->handle : nullptr;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    Window* w = Lookup(hWndParent);
    if (!w)
        return nullptr;
    RECT rc;
    // The lookup above has succeeded, so this call fills rc.
    GetClientRect(hWndParent, &rc);
    if (Point.x < 0 || Point.y < 0 || Point.x >= rc.right || Point.y >= rc.bottom)
        return nullptr;
    // Only direct children are tried, and where they overlap the first in the list wins. Hidden
    // ones are passed over. A point on no child belongs to the parent itself.
    for (HWND child : w->children) {
        Window* c = Lookup(child);
        if (c && c->widget && !c->widget->isHidden()
            && WindowRectInParent(*c).contains(QPoint(Point.x, Point.y)))
            return child;
    }
    return hWndParent;
}
