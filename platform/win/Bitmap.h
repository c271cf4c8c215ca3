// Bitmaps: device-dependent colour bitmaps like a DC's device, monochrome bitmaps from bits, and
// their BITMAP description.
#pragma once

#include "win/Types.h"

struct BITMAP {
    LONG bmType; // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes; // bytes per row, rows padded to 16 bits
    WORD bmPlanes; // 1
    WORD bmBitsPixel; // 1 for monochrome, else 32
    LPVOID bmBits; // the row data given to CreateBitmapIndirect; NULL from GetObject
};
using LPBITMAP = BITMAP*;

// A bitmap like the one selected into hdc: monochrome when that is monochrome (as for a fresh memory
// DC), else 32-bit colour. Its pixels start black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// A bitmap from rows of bits, each row padded to 16 bits (lpBits may be NULL for all black). Planes
// must be 1; 1 bit per pixel gives a monochrome bitmap (MSB first, 1 = white), 24 and 32 bits give
// colour from blue, green, red byte order. NULL for other formats.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBITMAP CreateBitmapIndirect(const BITMAP* pbm);
