// The class library's private window messages between frames, views and control bars (layout,
// status-bar prompts, initial update) and the layout block that WM_SIZEPARENT carries.
#pragma once

#include "afx/CmdUI.h"
#include "win/Win32.h"

// lParam AFX_SIZEPARENTPARAMS*: a control bar takes its place from the rectangle left over.
#define WM_SIZEPARENT 0x0361
// wParam a string id (its prompt, the part before '\n') or 0 with lParam the text: the frame
// shows it in its message bar. Returns the previous id.
#define WM_SETMESSAGESTRING 0x0362
// WM_IDLEUPDATECMDUI 0x0363 is in afx/CmdUI.h.
// Sent to the views and controls of a frame before it first shows (OnInitialUpdate).
#define WM_INITIALUPDATE 0x0364
// Sent by the application's F1 handler to the focus window and its parents: TRUE means the
// window showed its own help. lParam 0, or the help context asked for (help mode).
#define WM_COMMANDHELP 0x0365
// Help mode asks the window under a click which help context the point has: lParam the point in
// client coordinates (MAKELPARAM(x, y)); returns the context, 0 when the window has none.
#define WM_HELPHITTEST 0x0366
// Sent by a child that changed size to the frame, which lays its bars out again.
#define WM_RECALCPARENT 0x0368
// Puts the message string back to the one shown before the last WM_SETMESSAGESTRING.
#define WM_POPMESSAGESTRING 0x0375

// Help contexts: a command's topic is HID_BASE_COMMAND + its id, a window's (a frame's) is
// HID_BASE_RESOURCE + the resource id it was loaded from.
#define HID_BASE_COMMAND 0x00010000UL
#define HID_BASE_RESOURCE 0x00020000UL

// The layout that RepositionBars hands from bar to bar. A non-null hDWP asks each bar to move
// itself; null only measures (reposQuery).
struct AFX_SIZEPARENTPARAMS {
    HANDLE hDWP = nullptr;
    RECT rect {}; // in: the area left; out: what remains after this bar
    SIZE sizeTotal {}; // the bars' sizes added up (width: the widest horizontal bar)
    BOOL bStretch = TRUE; // bars stretch across the whole side
};

// Moves hWnd to *lpRect unless it is there already, when the layout applies positions.
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);
