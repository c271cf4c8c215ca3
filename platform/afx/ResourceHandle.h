// The module whose resources the class library loads (strings, dialogs, bitmaps).
#pragma once

#include "win/Win32.h"

// Null until the application sets it; the windowing layer's loaders then use the program's own
// resource tables.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
