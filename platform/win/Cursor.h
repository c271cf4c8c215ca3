// Mouse cursors: the standard shapes, the current cursor, and confining the pointer.
#pragma once

#include "win/Types.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

// hInstance NULL: one of the standard IDC_ cursors (NULL for an unknown id). With the instance handle:
// a new cursor from the cursor resource lpCursorName (NULL when missing), freed with DestroyCursor.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// Sets the cursor shape of the window under the pointer (NULL hides it); returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR hCursor); // standard cursors are shared and stay valid
// Shows (bShow TRUE) or hides the cursor; returns the display counter, shown while >= 0.
int ShowCursor(BOOL bShow);
// Keeps the pointer inside *lpRect (screen coordinates; NULL frees it). Best effort: some window
// systems do not let a program move the pointer.
BOOL ClipCursor(LPCRECT lpRect);
BOOL GetClipCursor(LPRECT lpRect);
