// Showing, enabling, moving and stacking windows, and their minimised/maximised placement.
#include "win/Window.h"

#include "win/Input.h"
#include "win/Messages.h"
#include "win/Paint.h"
#include "win/Styles.h"
#include "win/WindowTree.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QScrollBar>
#include <algorithm>

using namespace tlv::win::detail;

namespace {

// Clears both placement bits before setting the new one, so minimised and maximised do not stay
// set together; 0 means restored.
void SetState(Window& w, DWORD bits)
{
    w.style = (w.style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | bits;
}

// The commands after which ShowWindow activates a top-level window. SW_MINIMIZE, SW_SHOWNA and
// SW_SHOWNOACTIVATE are among those that leave activation alone.
bool Activates(int cmd)
{
    return cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE
        || cmd == SW_SHOWDEFAULT || cmd == SW_SHOWMINIMIZED;
}

// Keeps the window scroll bars above child windows after a restacking.
void RaiseScrollBars(Window& parent)
{
    for (ScrollState* s : { &parent.vscroll, &parent.hscroll }) {
        if (s->bar)
            s->bar->raise();
    }
}

// Keeps the sibling list, topmost first, and the widget stacking in the same order. With A, B, C
// in the list, placing C after A gives A, C, B. A handle that is neither HWND_BOTTOM nor another
// sibling puts the window on top.
void Restack(Window& w, HWND after)
{
    std::vector<HWND>* list = &TopLevelWindows();
    Window* parent = Lookup(w.parent);
    if (!IsTopLevel(w) && parent)
        list = &parent->children;
    // Taken out first, so the handle is in the list just once whichever branch puts it back.
    std::erase(*list, w.handle);
    // A framed child (an MDI child) is stacked by its frame among the other frames.
    QWidget* self = w.frame ? static_cast<QWidget*>(w.frame) : static_cast<QWidget*>(w.widget);
    Window* sibling = Lookup(after);
    if (after == HWND_BOTTOM) {
        list->push_back(w.handle);
        self->lower();
    } else if (sibling && sibling != &w && std::find(list->begin(), list->end(), after) != list->end()) {
        list->insert(std::find(list->begin(), list->end(), after) + 1, w.handle);
        // stackUnder() works only between widgets of the same parent, so a framed sibling is
        // represented by its frame too.
        self->stackUnder(
            sibling->frame ? static_cast<QWidget*>(sibling->frame) : static_cast<QWidget*>(sibling->widget));
    } else {
        list->insert(list->begin(), w.handle);
        self->raise();
    }
    if (parent)
        RaiseScrollBars(*parent);
}

} // namespace

// The result tells whether the window was shown before, not whether the call succeeded.
// WM_SHOWWINDOW goes out only when visibility changes. Its handler may destroy the window, hence
// the repeated lookups by handle.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget)
        return FALSE;
    QWidget* widget = w->widget;
    // isHidden() gives the window's own state; isVisible() would also be false for a shown child
    // whose parent is hidden.
    bool wasVisible = !widget->isHidden();
    bool top = IsTopLevel(*w);
    if (nCmdShow == SW_HIDE) {
        if (wasVisible) {
            Send(*w, WM_SHOWWINDOW, FALSE, 0);
            if (Lookup(hWnd))
                widget->hide();
            if (Lookup(hWnd) && w->showInFrame)
                w->showInFrame(SW_HIDE);
        }
        return wasVisible;
    }
    if (!wasVisible) {
        Send(*w, WM_SHOWWINDOW, TRUE, 0);
        if (!Lookup(hWnd))
            return FALSE;
    }
    switch (nCmdShow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        SetState(*w, WS_MINIMIZE);
        // Only a top-level widget is minimised or maximised by the toolkit; a child keeps the
        // state in its style bits and is simply shown.
        top ? widget->showMinimized() : widget->show();
        break;
    case SW_SHOWMAXIMIZED:
        SetState(*w, WS_MAXIMIZE);
        top ? widget->showMaximized() : widget->show();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        SetState(*w, 0);
        top ? widget->showNormal() : widget->show();
        break;
    // The other commands, SW_SHOW and SW_SHOWNA among them, leave the minimised and maximised bits
    // as they are.
    default:
        widget->show();
        break;
    }
    if (w->showInFrame)
        w->showInFrame(nCmdShow);
    if (!Lookup(hWnd))
        return wasVisible;
    SyncGeometry(*w);
    // SyncGeometry may have sent WM_SIZE or WM_MOVE, so the window is looked up once more before
    // it is activated.
    if (top && Activates(nCmdShow) && Lookup(hWnd))
        SetActiveWindow(hWnd);
    return wasVisible;
}

// Returns whether the window was disabled before; FALSE therefore means it was enabled or is
// unknown.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return FALSE;
    bool wasDisabled = w->style & WS_DISABLED;
    // With the window disabled and bEnable FALSE both sides are true: nothing changes and no
    // WM_ENABLE is sent.
    if (wasDisabled == !bEnable)
        return wasDisabled;
    if (bEnable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        // Neither a disabled window nor its descendants may keep the keyboard focus. The style bit
        // is set first, so code run by SetFocus already finds the window disabled.
        if (focus && (focus == hWnd || IsChild(hWnd, focus)))
            SetFocus(nullptr);
    }
    if (w->widget)
        w->widget->setEnabled(bEnable);
    Send(*w, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Unlike the test in ShowWindow this depends on the ancestors: a shown child of a hidden parent
// gives FALSE.
BOOL IsWindowVisible(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    return w && w->widget && w->widget->isVisible();
}

// Looks at the window's own bit only, so a child of a disabled parent can still be reported as
// enabled.
BOOL IsWindowEnabled(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    return w && (w->style & WS_MAXIMIZE);
}

// SWP_NOZORDER makes SetWindowPos ignore the null insert-after handle, so the stacking order
// stays.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, flags);
}

// Starts from the current rectangle and replaces only the parts the flags do not exclude, then
// restacks, synchronises, and shows or hides. Returns TRUE even if a handler destroys the window
// on the way.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget)
        return FALSE;
    QRect r = WindowRectInParent(*w);
    if (!(uFlags & SWP_NOMOVE))
        r.moveTopLeft(QPoint(X, Y));
    if (!(uFlags & SWP_NOSIZE))
        r.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (r != WindowRectInParent(*w))
        SetWindowRectInParent(*w, r);
    if (!(uFlags & SWP_NOZORDER))
        Restack(*w, hWndInsertAfter);
    // Runs for an unchanged rectangle too, because a changed style alone can alter the frame or
    // scroll bars and with them the client size.
    SyncGeometry(*w);
    if (!Lookup(hWnd))
        return TRUE;
    if (uFlags & SWP_FRAMECHANGED) {
        w->widget->update();
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    // SWP_SHOWWINDOW wins if both flags are given; SW_SHOWNA keeps ShowWindow from activating the
    // window.
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

// The zeros are ignored because of the two flags; Restack moves the window to the front of its
// siblings.
BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The minimised and maximised positions are always given as (-1, -1), and minimised wins over
// maximised in showCmd.
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget || !lpwndpl)
        return FALSE;
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = 0;
    lpwndpl->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
        : (w->style & WS_MAXIMIZE)              ? SW_SHOWMAXIMIZED
                                                : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = POINT { -1, -1 };
    lpwndpl->ptMaxPosition = POINT { -1, -1 };
    QRect normal = WindowRectInParent(*w);
    // The present geometry of a minimised or maximised window is not the one it returns to, so the
    // toolkit's normal geometry is used, with the frame added because it leaves that out.
    if (IsTopLevel(*w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->widget->normalGeometry().isValid())
        normal = w->widget->normalGeometry().marginsAdded(ToolkitFrame(*w));
    lpwndpl->rcNormalPosition = ToRECT(normal);
    return TRUE;
}

// Applies the normal rectangle before showCmd, so a maximised window has the right place to return
// to. The flags and the minimised and maximised positions are not read. FALSE also means that the
// window was destroyed before showCmd was applied.
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget || !lpwndpl)
        return FALSE;
    // A shown window is restored first, so that the new rectangle lands on its normal geometry and
    // not on the maximised one.
    if (IsTopLevel(*w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && !w->widget->isHidden()) {
        SetState(*w, 0);
        w->widget->showNormal();
    }
    const RECT& rc = lpwndpl->rcNormalPosition;
    // The toolkit knows the frame round a top-level window only once it is shown; a hidden window to be
    // shown maximized or minimized is shown at its normal place first, so that the normal rectangle
    // counts the frame as the rectangle GetWindowPlacement gave did.
    const UINT cmd = lpwndpl->showCmd;
    const bool minOrMax = cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE
        || cmd == SW_SHOWMINNOACTIVE;
    if (IsTopLevel(*w) && w->widget->isHidden() && minOrMax) {
        SetWindowPos(hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Lookup(hWnd))
            return FALSE;
        ShowWindow(hWnd, SW_SHOWNOACTIVATE);
        if (!Lookup(hWnd))
            return FALSE;
    }
    // After the first showing this repeats the placement with the frame known: for a rectangle 400
    // wide and side margins of 8, the widget becomes 384 wide.
    SetWindowPos(hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Lookup(hWnd))
        return FALSE;
    if (lpwndpl->showCmd == SW_HIDE)
        ShowWindow(hWnd, SW_HIDE);
    else
        ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}
