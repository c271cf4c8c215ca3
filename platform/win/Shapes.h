// Closed shapes outlined with the DC's pen and filled with its brush.
#pragma once

#include "win/Types.h"

// The outline covers left..right-1 and top..bottom-1; with a null pen the filled area is one pixel
// smaller in each direction.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Closes the polygon; the interior follows the DC's polygon fill mode.
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
