// Timers: WM_TIMER messages through the queue at a window's (or the thread's) request.
#pragma once

#include "win/Types.h"

using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

// Starts (or restarts) timer nIDEvent of hWnd; every uElapse milliseconds a WM_TIMER is queued,
// at most one per timer at a time. With lpTimerFunc the message calls it instead of the window
// procedure. hWnd NULL makes a thread timer with a new id, which is returned. 0 on failure.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
