// Formatted text in a rectangle: alignment, single or several lines, word breaks, ellipsis and the
// & mnemonic prefix.
#pragma once

#include "win/Types.h"

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// Draws cchText bytes (-1: up to the NUL) in *lprc. "&x" underlines x and "&&" draws one "&" unless
// DT_NOPREFIX. DT_VCENTER and DT_BOTTOM apply to single lines. DT_CALCRECT draws nothing and sets the
// right and bottom of *lprc to fit the text. Returns the height of the text in logical units (with
// DT_VCENTER or DT_BOTTOM, the offset from the top of *lprc to the bottom of the text); 0 on failure.
int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
