// Block transfers between DCs and pattern fills with raster operations. A monochrome source drawn on a
// colour DC takes the destination's background colour for 1 bits and its text colour for 0 bits; a
// colour source drawn on a monochrome DC gives white where it has the source DC's background colour
// and black elsewhere.
#pragma once

#include "win/Types.h"

#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Copies cx by cy logical units from hdcSrc at (x1, y1) to hdcDest at (x, y), combining source,
// destination and the destination's brush by rop. FALSE when a DC is bad or the destination cannot do
// rop (a paint device that is not an image supports only plain copies and fills).
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// As BitBlt, scaling the source rectangle to the destination one (nearest pixel; opposite signs of the
// widths or heights mirror the image).
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
    int wSrc, int hSrc, DWORD rop);
// Combines the destination with the DC's brush; rop must not use a source.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
