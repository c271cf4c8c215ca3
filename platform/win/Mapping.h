// Mapping modes and the window and viewport origins and extents that turn logical coordinates into
// device pixels: device = (logical - window origin) * viewport extent / window extent + viewport origin.
#pragma once

#include "win/Types.h"

#define MM_TEXT 1 // one logical unit is one pixel, y grows downwards
#define MM_LOMETRIC 2 // 0.1 mm, y grows upwards
#define MM_HIMETRIC 3 // 0.01 mm
#define MM_LOENGLISH 4 // 0.01 inch
#define MM_HIENGLISH 5 // 0.001 inch
#define MM_TWIPS 6 // 1/1440 inch
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Sets the mode and the extents it implies (the metric modes use the device's pixels per inch);
// returns the previous mode or 0.
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; elsewhere the call is ignored.
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize);

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
