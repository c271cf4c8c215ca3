// Temporary files: the folder for them (GetTempPath) and unique names in it (GetTempFileName).
#pragma once

#include "ole/OleTypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

// out lpBuffer: $TMPDIR when it is an absolute path, else "/tmp", always ending in '/'. Gives
// back the characters copied without the NUL, or, when nBufferLength is too small, the size
// needed including the NUL (lpBuffer then untouched).
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);

// out lpTempFileName (MAX_PATH bytes): "<lpPathName>/<prefix><hex>.tmp", with the first three
// characters of lpPrefixString (which may not hold '/') and up to four upper-case hex digits.
// uUnique 0: picks a number whose file does not exist and creates that file, empty and readable
// only by the user, atomically (so two callers never get the same name); uUnique not 0: only
// makes the name from the low 16 bits of uUnique, creating nothing. Gives back the number used,
// or 0 with GetLastError on failure (no such folder, no free number, name longer than MAX_PATH).
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
