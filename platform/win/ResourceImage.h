// Bitmaps and cursors from the program's resources. LoadCursor (win/Cursor.h) serves resource cursors
// through the same decoding when it is given the instance handle.
#pragma once

#include "win/Types.h"

// A new bitmap from bitmap resource lpBitmapName: monochrome for a 1-bit resource, 32-bit colour
// otherwise. The caller deletes it with DeleteObject. NULL when hInstance is NULL (the system's own
// bitmaps are not provided), or the resource is missing or malformed.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);
