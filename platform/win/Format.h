// wsprintf-style formatting with Windows semantics: "%l" means a 32-bit argument, no floating
// point, at most 1024 bytes of output for wsprintf; Format/FormatV give the same text unbounded.
#pragma once

#include "ole/OleTypes.h"

#include <cstdarg>
#include <string>

// Conversions: %c %d %i %u %x %X %s %% (and %S/%ls, %C/%lc for UTF-16 text, written as UTF-8) with the size
// prefixes h (16-bit) and l (32-bit, as on Windows: a 64-bit argument is cut to its low 32 bits); flags '-'
// (left-align), '0' (zero-pad),
// '#' (0x/0X before non-zero hex); a width; a precision (most characters of a string, fewest
// digits of a number). A null string prints "(null)". An unknown conversion prints its letter.
// out buf: the text and a terminating NUL, at most 1023 characters (never splitting a UTF-8
// sequence); the caller gives room for 1024 bytes. Gives back the characters stored, NUL excluded.
int wvsprintf(LPSTR buf, LPCSTR fmt, va_list args);
int wsprintf(LPSTR buf, LPCSTR fmt, ...);

#define WSPRINTF_LIMIT 1024

// The same with the caller's buffer size in place of the 1024-byte limit: at most cchDest - 1
// characters and a NUL (cchDest < 1 stores nothing and gives back -1).
int wvnsprintf(LPSTR buf, int cchDest, LPCSTR fmt, va_list args);
int wnsprintf(LPSTR buf, int cchDest, LPCSTR fmt, ...);

namespace tlv::win {

// The same formatting as wvsprintf without the output limit.
std::string FormatV(const char* fmt, va_list args);
std::string Format(const char* fmt, ...);

} // namespace tlv::win
