// Resources of the application: finding, loading and locking compiled resources, and strings by id.
// Menus, accelerators, bitmaps and cursors load through their own headers; the instance handle is
// GetModuleHandle(NULL) (win/Application.h).
#pragma once

#include "win/Types.h"

// Resource types (integer resource names).
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)

// Finds resource lpName (an integer name or "#123") of type lpType (RT_* or "#123") in the registered
// tables. hModule is NULL or the program's handle. Returns NULL when there is no such resource.
HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);

// Gives the resource's memory handle (resources stay in memory for the whole run); NULL for NULL.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);

// The first byte of the loaded resource's data, or NULL for a NULL handle. The bytes are read-only.
LPVOID LockResource(HGLOBAL hResData);

// Releasing a resource does nothing: always FALSE, as Win32 returns.
BOOL FreeResource(HGLOBAL hResData);

// The byte count of the resource, 0 for NULL.
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);

// Copies string uID into lpBuffer (at most cchBufferMax - 1 bytes, never cutting a UTF-8 character, then
// a terminator) and returns the bytes copied. A missing string gives 0 and an empty buffer.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
