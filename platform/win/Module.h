// The program's own file: GetModuleFileName, from which a program finds the files installed
// beside it.
#pragma once

#include "win/Types.h"

// hModule NULL: the full path of the running program, copied into lpFilename (nSize bytes, with
// the NUL). Returns the bytes copied without the NUL; nSize when the path was cut, with
// ERROR_INSUFFICIENT_BUFFER; 0 on failure. Other modules are not known: 0, ERROR_INVALID_HANDLE.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
