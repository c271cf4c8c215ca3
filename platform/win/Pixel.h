// Single pixels of a DC.
#pragma once

#include "win/Types.h"

// Sets a pixel and returns the colour it got (black or white on a monochrome DC); CLR_INVALID
// (0xFFFFFFFF) outside the clip region.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// The colour of a pixel; CLR_INVALID outside the clip region or on a device without pixels.
COLORREF GetPixel(HDC hdc, int x, int y);
