// The multiple-document interface: the built-in "MDICLIENT" class that holds MDI child windows as
// movable, sizable sub-windows, the WM_MDI* messages it answers, the Window menu it keeps, and the
// default procedures of frame and child windows.
#pragma once

#include "win/Menu.h"
#include "win/WindowTypes.h"

// The lpCreateParams of an MDICLIENT window: the popup that lists the children ("&1 title" items
// after a separator, the active one checked) and the command id of the first of those items.
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};
using LPCLIENTCREATESTRUCT = CLIENTCREATESTRUCT*;

// WM_MDICREATE's lParam; the child's WM_CREATE gets a CREATESTRUCT whose lpCreateParams points here.
struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int x; // CW_USEDEFAULT: the client places the child
    int y;
    int cx; // CW_USEDEFAULT: the client sizes the child
    int cy;
    DWORD style; // WS_VISIBLE, WS_MAXIMIZE, WS_MINIMIZE, scroll bars and WS_DISABLED are taken
    LPARAM lParam;
};
using LPMDICREATESTRUCT = MDICREATESTRUCT*;

#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000 // side by side
#define MDITILE_HORIZONTAL 0x0001 // one above another
#define MDITILE_SKIPDISABLED 0x0002

// Messages of the client (wParam, lParam → result):
//   WM_MDICREATE (0, MDICREATESTRUCT*) → the child, NULL when creation failed
//   WM_MDIDESTROY (child, 0); WM_MDIACTIVATE (child, 0); WM_MDIMAXIMIZE (child, 0); WM_MDIRESTORE (child, 0)
//   WM_MDIGETACTIVE (0, BOOL* out: the child is maximized, may be NULL) → the active child or NULL
//   WM_MDINEXT (child or NULL for the active one, 0 next / nonzero previous)
//   WM_MDICASCADE, WM_MDITILE (MDITILE_*), WM_MDIICONARRANGE: arrange the children
//   WM_MDISETMENU (frame menu or NULL to keep, Window menu or NULL to keep) → the previous frame menu;
//   WM_MDIREFRESHMENU → the frame menu. The frame is the client's parent.
// Activation sends the deactivated child, then the activated one, WM_MDIACTIVATE (wParam the
// deactivated child, lParam the activated one), then WM_CHILDACTIVATE to the activated child.

// Creates an MDI child of the client hWndParent, as WM_MDICREATE does.
HWND CreateMDIWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
    int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam);

// The frame's default: WM_COMMAND of a Window-menu child item activates that child, WM_SIZE fits the
// client to the frame's client area, WM_SETFOCUS goes to the client; the rest goes to DefWindowProc.
LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);

// An MDI child's default: WM_CLOSE destroys it through the client, WM_SYSCOMMAND SC_MAXIMIZE,
// SC_MINIMIZE, SC_RESTORE, SC_CLOSE, SC_NEXTWINDOW and SC_PREVWINDOW act on it, WM_SETTEXT updates its
// caption and the Window menu, WM_CHILDACTIVATE and WM_SETFOCUS activate it; the rest goes to
// DefWindowProc.
LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Ctrl+F4 (close), Ctrl+F6 and Ctrl+Shift+F6 (next and previous child) as WM_SYSCOMMAND to the active
// child. TRUE when the key message was one of them.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
