// A DC's drawing attributes: text and background colours, background mode, text alignment and the
// brush origin.
#pragma once

#include "win/Types.h"

#define TRANSPARENT 1
#define OPAQUE 2

#define CLR_INVALID 0xFFFFFFFF

// SetTextAlign flags: one horizontal and one vertical choice, and whether the current position is used.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR 0xFFFFFFFF

COLORREF SetTextColor(HDC hdc, COLORREF color); // returns the previous colour, CLR_INVALID on failure
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode); // returns the previous mode, 0 on failure
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align); // returns the previous alignment, GDI_ERROR on failure
UINT GetTextAlign(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
