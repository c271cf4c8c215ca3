// Brushes: solid, hatched and pattern brushes and their LOGBRUSH description.
#pragma once

#include "win/Types.h"

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch; // HS_ style of a hatched brush, the HBITMAP of a pattern brush
};
using LPLOGBRUSH = LOGBRUSH*;

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
// The brush keeps its own copy of the bitmap, so the caller may delete hbm afterwards. A monochrome
// pattern draws its 0 bits in the DC's text colour and its 1 bits in its background colour.
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plb);
