// Filling and framing rectangles with brushes, inverting them, and the focus rectangle.
#pragma once

#include "win/Types.h"

// Fills *lprc (right and bottom edges excluded) with hbr, which may also be a COLOR_ index plus one.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
// Draws a one-pixel border inside *lprc with hbr.
int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
// Inverts every pixel of *lprc.
BOOL InvertRect(HDC hdc, const RECT* lprc);
// Inverts every other pixel of the border of *lprc; a second call with the same rectangle removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* lprc);
