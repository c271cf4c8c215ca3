// Rectangle regions and a DC's clip region. Region coordinates are device pixels; the rectangle
// functions on a DC take logical coordinates.
#pragma once

#include "win/Types.h"

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
// Sets hrgnDest to the combination of the sources; returns the region type or ERROR.
int CombineRgn(HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL PtInRegion(HRGN hrgn, int x, int y);
int OffsetRgn(HRGN hrgn, int x, int y);

// Sets the DC's clip region to a copy of hrgn (NULL removes it); returns the region type or ERROR.
int SelectClipRgn(HDC hdc, HRGN hrgn);
// Combines the DC's clip region with hrgn by an RGN_ mode (RGN_COPY with NULL removes the clip).
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
// Copies the DC's clip region into hrgn: 1 when there is one, 0 when the DC is unclipped, -1 on error.
int GetClipRgn(HDC hdc, HRGN hrgn);
// Moves the DC's clip region by logical units.
int OffsetClipRgn(HDC hdc, int x, int y);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// The bounds of what can be drawn, in logical coordinates; returns the region type or ERROR.
int GetClipBox(HDC hdc, LPRECT lprect);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lprect);
