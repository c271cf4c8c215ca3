// Lines with the DC's pen from the current position: MoveToEx, LineTo and Polyline.
#pragma once

#include "win/Types.h"

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
// Draws from the current position to (x, y), without that last point, and moves the position there.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
