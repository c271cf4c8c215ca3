// The scroll bars of WS_VSCROLL/WS_HSCROLL windows. The bar sends WM_VSCROLL/WM_HSCROLL to its
// window as the user works it; the window moves the thumb itself with SetScrollPos.
#pragma once

#include "win/Types.h"

// nBar is SB_VERT or SB_HORZ, or SB_CTL for a "ScrollBar" control. An empty range (min == max) hides the bar,
// as a classic bar does.
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw); // returns the previous position
int GetScrollPos(HWND hWnd, int nBar);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow); // SB_BOTH as well; the client area follows
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);
