// Out-of-line anchor of the OLE layer's library; the layer is otherwise declarations only.
#include "ole/Ole.h"

static_assert(sizeof(ULONG) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4, "32-bit Windows widths");
static_assert(sizeof(WORD) == 2 && sizeof(BYTE) == 1, "32-bit Windows widths");
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(FILETIME) == 8, "64-bit quantities");
