// Keyboard and mouse state, focus, activation and mouse capture.
#pragma once

#include "win/Types.h"

// High bit (the SHORT is negative) when the key was down as of the message being processed;
// low bit when a toggle key (Caps Lock, Num Lock, Scroll Lock) is on.
SHORT GetKeyState(int nVirtKey);
// High bit when the key is down now.
SHORT GetAsyncKeyState(int vKey);

// Gives the keyboard focus to hWnd (NULL: nobody); sends WM_KILLFOCUS to the old focus window and
// WM_SETFOCUS to the new one. Returns the previous focus window.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// Makes a top-level window the active one; sends WM_ACTIVATE (WA_INACTIVE) to the previous active
// window and WM_ACTIVATE (WA_ACTIVE) to the new one. Returns the previous active window.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);

// Routes all mouse input to hWnd until ReleaseCapture; returns the previous capture window.
// The window losing the capture gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

BOOL GetCursorPos(LPPOINT lpPoint); // out: screen coordinates
BOOL SetCursorPos(int X, int Y);
