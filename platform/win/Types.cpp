// Checks of the windowing layer's type widths.
#include "win/Types.h"

static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*), "pointer-sized parameters");
static_assert(sizeof(COLORREF) == 4 && sizeof(RECT) == 16 && sizeof(POINT) == 8, "32-bit Windows widths");
