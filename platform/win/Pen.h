// Pens: line styles, widths and colours, and their LOGPEN description.
#pragma once

#include "win/Types.h"

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // only x is used, in logical units; 0 draws one device pixel
    COLORREF lopnColor;
};
using LPLOGPEN = LOGPEN*;

HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
