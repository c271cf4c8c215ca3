// Window classes: registration by name (case-insensitive, as Win32 compares class names) and lookup.
#pragma once

#include "win/WindowTypes.h"

// Registers a class; returns a nonzero atom, or 0 when the name is empty or already registered.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
// Removes an application class; fails (FALSE) for unknown names and built-in classes.
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);
// Fills *lpWndClass (out) with the registration of the named class; FALSE when unknown.
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASS* lpWndClass);
// Copies the window's class name into lpClassName (out, nMaxCount bytes with the terminator);
// returns the bytes copied without the terminator, 0 for an invalid window.
int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// Class data of a window: GCLP_HCURSOR, GCLP_HBRBACKGROUND, GCLP_WNDPROC, GCL_STYLE.
ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex);
// Changes class data for every window of the class; returns the previous value.
ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
