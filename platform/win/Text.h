// Text output and measurement with the DC's font, colours, background mode and text alignment.
// Strings are UTF-8; counts are bytes.
#pragma once

#include "win/Types.h"

#define TMPF_FIXED_PITCH 0x01 // set for a variable-pitch font, as the bit has always meant
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

struct TEXTMETRIC {
    LONG tmHeight; // ascent + descent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading; // cell height minus character height
    LONG tmExternalLeading; // space the font suggests between rows
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Draws text at (x, y) placed by the DC's text alignment (or at the current position with
// TA_UPDATECP, which it then advances). ETO_OPAQUE fills *lprc with the background colour first;
// ETO_CLIPPED keeps the text inside *lprc. lpDx, when given, holds the advance of each character in
// logical units, one entry per byte (a multi-byte character advances by the sum of its entries). In
// OPAQUE background mode the text's cell is filled with the background colour. lpString may be NULL
// when c is 0, which fills the rectangle only.
BOOL ExtTextOut(
    HDC hdc, int x, int y, UINT options, const RECT* lprc, LPCSTR lpString, UINT c, const INT* lpDx);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c);

// The width and height in logical units of c bytes of text in the DC's font.
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm);
// The advance widths of the characters first to last (code points), in logical units.
BOOL GetCharWidth(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
// Copies the face name of the DC's font as it was asked for; returns the bytes copied with the NUL.
int GetTextFace(HDC hdc, int c, LPSTR lpName);
