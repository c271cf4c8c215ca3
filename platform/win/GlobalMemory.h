// Global memory handles: the movable blocks the clipboard exchanges (GlobalAlloc and its kin).
#pragma once

#include "win/Types.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block of dwBytes (zeroed with GMEM_ZEROINIT); NULL when it cannot be had. The handle stays
// valid until GlobalFree, or until the clipboard that took it over lets it go.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Grows or shrinks a block, keeping its bytes (new bytes zeroed with GMEM_ZEROINIT); NULL on failure.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The block's bytes, counting a lock; NULL for an invalid handle.
LPVOID GlobalLock(HGLOBAL hMem);
// Counts a lock off; TRUE while locks remain.
BOOL GlobalUnlock(HGLOBAL hMem);
// Frees the block: NULL on success, the handle itself when it is invalid.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The size asked for at allocation; 0 for an invalid handle.
SIZE_T GlobalSize(HGLOBAL hMem);
