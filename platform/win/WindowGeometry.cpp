// Window geometry inside the layer: the frame the layer draws, the client rectangle, and keeping
// scroll bars, surface and WM_SIZE/WM_MOVE in step with the widget.
#include "win/detail/Window_p.h"

#include "win/Messages.h"
#include "win/Styles.h"
#include "win/detail/Paint_p.h"
#include "win/detail/ScrollBar_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QWindow>
#include <algorithm>

namespace tlv::win::detail {

// Width of the border the layer draws inside the widget on each side, or 0 when the toolkit
// supplies the frame. The parts add up: a plain child with WS_BORDER and WS_EX_CLIENTEDGE gets 1 +
// 2 = 3.
int FrameWidth(const Window& w)
{
    // A top-level window with a caption or sizing frame gets its frame from the toolkit.
    if (IsTopLevel(w) && ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME)))
        return 0;
    if (w.frame) // so does a child framed by another toolkit widget (an MDI child)
        return 0;
    int width = 0;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a captioned child gets 3 here, not 3 +
    // 1.
    if (w.style & (WS_BORDER | WS_DLGFRAME))
        width += (w.style & WS_DLGFRAME) ? 3 : 1;
    if (w.style & WS_THICKFRAME)
        width += 3;
    if (w.exStyle & WS_EX_CLIENTEDGE)
        width += 2;
    if (w.exStyle & WS_EX_STATICEDGE)
        width += 1;
    return width;
}

// Works from the style bits alone and moves no scroll bar. A 200 x 100 widget with a frame of 2,
// no menu bar and a 16-pixel vertical bar gives a client area at (2, 2) of 180 x 96.
QRect ClientRectInWidget(const Window& w)
{
    if (!w.widget)
        return {};
    int f = FrameWidth(w);
    QRect r = w.widget->rect().adjusted(f, f + MenuBarHeight(w), -f, -f);
    if (w.style & WS_VSCROLL)
        r.setRight(r.right() - ScrollBarExtent());
    if (w.style & WS_HSCROLL)
        r.setBottom(r.bottom() - ScrollBarExtent());
    // Frame, menu bar and scroll bars may need more room than a small widget has; the size then
    // stops at 0 instead of going negative.
    r.setWidth(std::max(0, r.width()));
    r.setHeight(std::max(0, r.height()));
    return r;
}

// The margins are empty for a child and for a widget without a native window yet; a top-level
// rectangle then equals the bare widget geometry.
QMargins ToolkitFrame(const Window& w)
{
    if (!IsTopLevel(w) || !w.widget || !w.widget->windowHandle())
        return {};
    return w.widget->windowHandle()->frameMargins();
}

// A child is measured from its parent's client origin, a top-level window on the screen with its
// toolkit frame. A child widget at (12, 32) in a parent whose client area starts at (2, 22) is
// reported at (10, 10).
QRect WindowRectInParent(const Window& w)
{
    if (!w.widget)
        return {};
    if (!IsTopLevel(w)) {
        QPoint origin;
        if (Window* parent = Lookup(w.parent))
            origin = ClientRectInWidget(*parent).topLeft();
        // The frame may sit in a widget nested inside the parent window, so its position is mapped
        // up to the parent's widget before the client origin is taken off.
        if (w.frame && w.frame->parentWidget())
            if (Window* parent = Lookup(w.parent); parent && parent->widget)
                return QRect(w.frame->parentWidget()->mapTo(parent->widget, w.frame->pos()), w.frame->size())
                    .translated(-origin);
        return w.widget->geometry().translated(-origin);
    }
    return w.widget->geometry().marginsAdded(ToolkitFrame(w));
}

// The inverse of WindowRectInParent. Callers run SyncGeometry afterwards, because Qt holds back
// move and resize events while a widget is hidden.
void SetWindowRectInParent(Window& w, const QRect& r)
{
    if (!w.widget)
        return;
    if (!IsTopLevel(w)) {
        QPoint origin;
        if (Window* parent = Lookup(w.parent))
            origin = ClientRectInWidget(*parent).topLeft();
        if (w.frame && w.frame->parentWidget())
            if (Window* parent = Lookup(w.parent); parent && parent->widget) {
                QPoint at = w.frame->parentWidget()->mapFrom(parent->widget, r.topLeft() + origin);
                w.frame->setGeometry(QRect(at, QSize(std::max(0, r.width()), std::max(0, r.height()))));
                return;
            }
        w.widget->setGeometry(
            QRect(r.topLeft() + origin, QSize(std::max(0, r.width()), std::max(0, r.height()))));
        return;
    }
    QMargins m = ToolkitFrame(w);
    // For a top-level widget move() places the outer frame but resize() sets the size inside it,
    // so only the size loses the margins: 300 wide with 4 on each side becomes 292.
    w.widget->move(r.topLeft());
    w.widget->resize(
        std::max(0, r.width() - m.left() - m.right()), std::max(0, r.height() - m.top() - m.bottom()));
}

// Lays out first, then reports. sentSize and sentPos hold the last values reported, so calls from
// both toolkit events and SetWindowPos do not repeat a message for an unchanged client area.
void SyncGeometry(Window& w)
{
    if (!w.widget)
        return;
    int f = FrameWidth(w);
    QRect client = LayoutScrollBars(w, w.widget->rect().adjusted(f, f + MenuBarHeight(w), -f, -f));
    if (w.content)
        w.content->setGeometry(client);
    ResizeSurface(w, client.size());
    if (!w.created || w.destroying)
        return;
    HWND h = w.handle;
    if (client.size() != w.sentSize) {
        // Stored before sending, so a nested call made by the WM_SIZE handler does not send the
        // same size again.
        w.sentSize = client.size();
        WPARAM kind = (w.style & WS_MINIMIZE) ? SIZE_MINIMIZED
            : (w.style & WS_MAXIMIZE)         ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED;
        Send(w, WM_SIZE, kind, MAKELPARAM(client.width(), client.height()));
        // The handler may have destroyed the window, and w must not be used then; that is why the
        // handle was copied beforehand.
        if (!Lookup(h))
            return;
    }
    // WM_MOVE carries the origin of the client area, not of the window: on the screen for a
    // top-level window, in the parent's client area for a child.
    QPoint origin = IsTopLevel(w) ? w.widget->mapToGlobal(client.topLeft())
                                  : WindowRectInParent(w).topLeft() + client.topLeft();
    if (origin != w.sentPos) {
        w.sentPos = origin;
        Send(w, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
    }
}

} // namespace tlv::win::detail
