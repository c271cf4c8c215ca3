// Sending and posting messages, the application's message queue and the pieces of a message pump.
//
// A class library writes its pump in the classic form:
//     for (;;) {
//         while (!PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE)) if (!OnIdle(count++)) break;
//         if (!GetMessage(&msg, NULL, 0, 0)) break;
//         if (!PreTranslateMessage(&msg)) { TranslateMessage(&msg); DispatchMessage(&msg); }
//     }
// GetMessage and PeekMessage run the toolkit's event loop; while they do, toolkit input becomes
// queued messages, so the pre-translation step sees every input message. Modal loops written the
// same way nest. Input that arrives while a toolkit-run loop is active instead (a pop-up menu,
// a toolkit dialog) is passed to the message filter and dispatched at once, and the idle hook runs
// whenever such a loop waits with the queue empty.
#pragma once

#include "win/WindowTypes.h"

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Calls the window procedure now and returns its result; 0 for an invalid window.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues the message; it is dispatched later from the event loop. hWnd NULL posts a thread
// message that GetMessage returns but DispatchMessage drops. FALSE for an invalid window.
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Makes GetMessage return FALSE with WM_QUIT (wParam = nExitCode) once the queue is empty.
void PostQuitMessage(int nExitCode);
// Waits for the next message for hWnd (NULL: any) within [wMsgFilterMin, wMsgFilterMax] (both 0:
// any); returns FALSE for WM_QUIT, TRUE otherwise.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Processes pending toolkit events without waiting; TRUE and *lpMsg (out) when a message is there.
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Posts WM_CHAR (WM_SYSCHAR) for the text of a WM_KEYDOWN (WM_SYSKEYDOWN); TRUE when it did.
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
// Waits until a message or a toolkit event is there.
BOOL WaitMessage();
// Milliseconds since the layer started, the time stamp of the message GetMessage returned last.
LONG GetMessageTime();
DWORD GetMessagePos(); // screen position of that message: x in the low word, y in the high word

namespace tlv::win {

// Gets the messages dispatched outside GetMessage/PeekMessage before they are dispatched;
// returning TRUE means the filter handled the message. NULL removes the filter.
using MessageFilter = BOOL (*)(MSG* pMsg);
void SetMessageFilter(MessageFilter filter);

// Runs when a toolkit-run event loop is about to wait with the queue empty; lCount counts the
// calls since the last message. Returning FALSE means no more idle work until the next message.
using IdleHook = BOOL (*)(LONG lCount);
void SetIdleHook(IdleHook hook);

} // namespace tlv::win
