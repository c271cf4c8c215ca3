// The layer's window and class objects behind HWND and class names, and the registry that maps
// handles to them. Private to platform/win.
#pragma once

#include "win/WindowTypes.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <climits>
#include <functional>
#include <string>
#include <vector>

class QScrollBar;

namespace tlv::win::detail {

class WindowWidget;

// A built-in class (edit, button, combo box, ...) supplies the toolkit widget that fills the
// client area of each of its windows; the layer routes that widget's input to the window
// procedure. host is the layer widget to parent it on.
using WidgetFactory = std::function<QWidget*(HWND hwnd, QWidget* host)>;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    ATOM atom = 0;
    bool builtin = false;
    WidgetFactory factory;
};

struct ScrollState {
    int min = 0;
    int max = 100; // the classic default range of a window scroll bar
    int pos = 0;
    bool shown = false;
    bool enabled = true;
    bool dragging = false;
    QScrollBar* bar = nullptr; // owned by the window's widget
};

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    std::string text;
    HWND parent = nullptr; // child windows only
    HWND owner = nullptr; // top-level windows only
    std::vector<HWND> children; // z-order, topmost first
    std::vector<BYTE> extra; // cbWndExtra bytes
    QPointer<WindowWidget> widget;
    QPointer<QWidget> content; // a built-in class's widget filling the client area
    QImage surface; // client pixels at the screen's device pixel ratio
    QRegion updateRegion; // client coordinates
    bool erasePending = false;
    bool inPaint = false;
    ScrollState vscroll;
    ScrollState hscroll;
    QSize sentSize { -1, -1 }; // client size of the last WM_SIZE
    QPoint sentPos { INT_MIN, INT_MIN };
    bool created = false; // WM_CREATE succeeded: geometry changes now send WM_SIZE/WM_MOVE
    bool destroying = false;
    // The menu bar shown for the menu of a top-level window; it sits above the client area.
    QPointer<QWidget> menuBar;
    // A widget of the layer that frames a child window inside its parent (an MDI child's sub-window):
    // the window rectangle is the frame's, and ShowWindow hands its command to showInFrame.
    QPointer<QWidget> frame;
    std::function<void(int nCmdShow)> showInFrame;
    bool threeD = false; // Ctl3dSubclassCtl: the border is drawn sunken
};

// The height the menu bar takes from the top of the window's widget (0 without one).
inline int MenuBarHeight(const Window& w)
{
    return w.menuBar && !w.menuBar->isHidden() ? w.menuBar->height() : 0;
}

// The window behind a handle; NULL for handles never made or already destroyed.
Window* Lookup(HWND hwnd);
// The window a toolkit widget belongs to (its layer widget, a built-in's widget or a scroll bar).
Window* FromWidget(const QWidget* widget);
std::vector<HWND>& TopLevelWindows(); // z-order, topmost first
bool IsTopLevel(const Window& w);

WindowClass* FindClass(LPCSTR name);
// For the built-in classes of the layer: registered for every instance, never unregistered.
ATOM RegisterBuiltinClass(const WNDCLASS& wc, WidgetFactory factory);
// The same for a class that needs no more than a name, class styles and a procedure.
ATOM RegisterBuiltinClass(LPCSTR name, UINT style, WNDPROC proc, WidgetFactory factory);

LRESULT Send(Window& w, UINT msg, WPARAM wParam, LPARAM lParam);

// Geometry, in the window widget's coordinates: the frame the layer draws itself (child borders,
// client edges) and the client rectangle inside it and the scroll bars.
int FrameWidth(const Window& w);
QRect ClientRectInWidget(const Window& w);
// After any change of size, style or scroll bars: lays out scroll bars and the built-in widget,
// resizes the surface and sends WM_SIZE/WM_MOVE when they changed.
void SyncGeometry(Window& w);
// The toolkit's frame around a top-level window (caption, borders); empty for child windows.
QMargins ToolkitFrame(const Window& w);
// The window rectangle: in the parent's client coordinates for children, on the screen otherwise.
QRect WindowRectInParent(const Window& w);
void SetWindowRectInParent(Window& w, const QRect& r);
// Converts between RECT and QRect.
QRect ToQRect(const RECT& r);
RECT ToRECT(const QRect& r);

} // namespace tlv::win::detail
