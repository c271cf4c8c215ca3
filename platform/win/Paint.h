// Painting: the update region, WM_PAINT and its device context, window DCs, and scrolling pixels.
#pragma once

#include "win/WindowTypes.h"

// Valid only while handling WM_PAINT; erases the update region through WM_ERASEBKGND when an
// invalidation asked for it, validates the region and returns a DC clipped to it.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A DC on the whole client area (GetDC) or the whole window (GetWindowDC); release it.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
// Adds lpRect (NULL: the client area) to the update region; WM_PAINT follows from the event loop.
BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, LPCRECT lpRect);
// The same with a region (client coordinates; NULL: the client area).
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
// Copies the update region into hRgn (out); returns NULLREGION, SIMPLEREGION or COMPLEXREGION,
// ERROR for an invalid window or region.
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
// TRUE when the update region is not empty; its bounding box goes to *lpRect (out) if given.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND hWnd);
// Moves the client pixels (within lpRect, NULL: all) by dx, dy, clipped to lpClipRect, and
// invalidates only the uncovered part. Child windows move with the pixels when lpRect is NULL.
BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
// Suspends drawing of one window (NULL ends it); only one window may be locked at a time.
BOOL LockWindowUpdate(HWND hWndLock);

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Invalidates or validates hrgnUpdate, or else lprcUpdate (both NULL: the client area) of the window and,
// with RDW_ALLCHILDREN, of its descendants; RDW_UPDATENOW paints at once.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
