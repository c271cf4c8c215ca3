// Windows: creation, destruction, window procedures and subclassing, window data, text, and the
// show, enable, move and placement state.
#pragma once

#include "win/WindowTypes.h"

// Creates a window of a registered class. Child windows (WS_CHILD) need a parent and take
// hMenu as their id; other windows take hWndParent as owner. Sends WM_NCCREATE, WM_CREATE (with a
// CREATESTRUCT whose lpCreateParams is lpParam), WM_SIZE and WM_MOVE, then shows the window when
// WS_VISIBLE is given. Returns NULL for an unknown class, a missing parent, or when WM_NCCREATE
// returns FALSE or WM_CREATE returns -1 (the window is then destroyed again).
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
    int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);

// Destroys owned windows, sends WM_DESTROY (the children still exist), destroys the children the
// same way, and sends WM_NCDESTROY last; the handle is invalid afterwards.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// Window data: GWLP_WNDPROC, GWLP_HINSTANCE, GWLP_HWNDPARENT, GWLP_ID, GWL_STYLE, GWL_EXSTYLE,
// GWLP_USERDATA, or a byte offset >= 0 into the class's cbWndExtra bytes. Set returns the
// previous value; setting GWLP_WNDPROC subclasses the window.
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The default behaviour of every message a window procedure does not handle itself.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Text (UTF-8) through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH. GetWindowText copies at most
// nMaxCount - 1 bytes (never splitting a character) and returns the bytes copied.
BOOL SetWindowText(HWND hWnd, LPCSTR lpString);
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);

// Returns whether the window was visible before; sends WM_SHOWWINDOW when visibility changes.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Returns nonzero when the window was disabled before; sends WM_ENABLE when the state changes.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowVisible(HWND hWnd); // the window and all its ancestors have WS_VISIBLE
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
// Positions are in the parent's client coordinates for child windows, screen coordinates otherwise,
// and give the whole window (frame included).
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
BOOL BringWindowToTop(HWND hWnd);
