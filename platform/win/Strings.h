// The lstr* string helpers, OEM/ANSI conversion and CharUpper/CharLower on UTF-8 text. All text
// is UTF-8, so "ANSI" and "OEM" are the same character set.
#pragma once

#include "ole/OleTypes.h"

// NULL pointers give NULL or 0 as on Windows, where these calls trap bad pointers.
LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2);
// Copies at most iMaxLength - 1 bytes and a NUL, never cutting a UTF-8 sequence; iMaxLength < 1
// copies nothing.
LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2);
int lstrlen(LPCSTR lpString);
// Give back -1, 0 or 1. lstrcmp orders by code point (bytes of UTF-8); lstrcmpi orders the
// case-folded texts by code point. Windows orders both by the user's language; the program only
// tests them for equality and for a stable order.
int lstrcmp(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);

// Identity copies (source and target may be the same buffer); give back TRUE.
BOOL OemToAnsi(LPCSTR lpszSrc, LPSTR lpszDst);
BOOL AnsiToOem(LPCSTR lpszSrc, LPSTR lpszDst);
BOOL OemToAnsiBuff(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength);
BOOL AnsiToOemBuff(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength);

// Converts the text in place and gives it back. Each character maps to one character, and only
// when that has a UTF-8 form of the same length, so the text never grows (ß stays ß). A pointer
// whose high bits are zero carries one character in its low byte, converted and given back so.
LPSTR CharUpper(LPSTR lpsz);
LPSTR CharLower(LPSTR lpsz);
