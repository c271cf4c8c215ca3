// Window geometry and conversions between client, window and screen coordinates.
#pragma once

#include "win/Types.h"

BOOL GetClientRect(HWND hWnd, LPRECT lpRect); // out: 0, 0, client width, client height
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect); // out: the whole window in screen coordinates
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// Converts cPoints points from hWndFrom's client coordinates to hWndTo's (NULL: the screen).
// Returns the horizontal offset in the low word and the vertical one in the high word.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
HWND WindowFromPoint(POINT Point);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point); // Point in hWndParent's client coordinates
