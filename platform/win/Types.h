// The windowing layer's basic types: message parameters, handles, points, rectangles, sizes and
// colours. Handles are opaque pointers to objects the layer owns.
#pragma once

#include "ole/Ole.h"

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using COLORREF = DWORD;
using LPCOLORREF = COLORREF*;

// Declares a distinct struct that is never defined, so the compiler rejects an HMENU where an HWND
// is expected. HWND, for example, becomes a pointer to HWND__.
#define DECLARE_TLV_HANDLE(name)                                                                             \
    struct name##__;                                                                                         \
    using name = name##__*

DECLARE_TLV_HANDLE(HWND);
DECLARE_TLV_HANDLE(HINSTANCE);
DECLARE_TLV_HANDLE(HMENU);
DECLARE_TLV_HANDLE(HACCEL);
DECLARE_TLV_HANDLE(HCURSOR);
DECLARE_TLV_HANDLE(HICON);
DECLARE_TLV_HANDLE(HDC);
DECLARE_TLV_HANDLE(HRSRC);
DECLARE_TLV_HANDLE(HFILE_);
#undef DECLARE_TLV_HANDLE

// GDI objects share one handle type family so that SelectObject and DeleteObject take any of them.
struct HGDIOBJ__ { };
using HGDIOBJ = HGDIOBJ__*;
// Deriving from HGDIOBJ__ lets these pointers convert to HGDIOBJ implicitly; going back needs an
// explicit cast.
struct HBITMAP__ : HGDIOBJ__ { };
struct HBRUSH__ : HGDIOBJ__ { };
struct HPEN__ : HGDIOBJ__ { };
struct HFONT__ : HGDIOBJ__ { };
struct HRGN__ : HGDIOBJ__ { };
struct HPALETTE__ : HGDIOBJ__ { };
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HPEN = HPEN__*;
using HFONT = HFONT__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;

using HMODULE = HINSTANCE;
using HGLOBAL = void*;
using HANDLE = void*;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

// right and bottom lie just outside the rectangle, so the width is right - left.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINTS {
    SHORT x;
    SHORT y;
};

// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// The DWORD cast keeps the upper half of a 64-bit parameter zero instead of filling it with the
// sign bit.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The short cast restores negative coordinates: a low word of 0xFFFF reads as -1, not 65535.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Carries a 16-bit id in a pointer that must never be dereferenced, so test with IS_INTRESOURCE
// first. A null pointer passes that test too.
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define CALLBACK
#define WINAPI
#define APIENTRY
