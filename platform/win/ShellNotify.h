// Shell_NotifyIcon: the notification-area entry of a window and the balloon notices it shows,
// given to the desktop's notification service (org.freedesktop.Notifications on the session bus).
// A click on a notice comes back to the window as its callback message with NIN_BALLOONUSERCLICK.
#pragma once

#include "win/Messages.h"
#include "win/Types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_INFO 0x00000010

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001

// lParam of the callback message; wParam is the entry's uID.
#define NIN_BALLOONSHOW (WM_USER + 2)
#define NIN_BALLOONHIDE (WM_USER + 3)
#define NIN_BALLOONTIMEOUT (WM_USER + 4)
#define NIN_BALLOONUSERCLICK (WM_USER + 5)

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd; // the window that gets the callback message
    UINT uID; // the window's own number for the entry
    UINT uFlags; // NIF_*: which of the fields below count
    UINT uCallbackMessage;
    HICON hIcon; // not shown: notices carry the program's icon name
    CHAR szTip[128]; // the entry's name: the application name its notices carry
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256]; // the notice's text; an empty one with NIF_INFO takes the notice away
    UINT uTimeout;
    CHAR szInfoTitle[64]; // the notice's title
    DWORD dwInfoFlags;
};
using PNOTIFYICONDATA = NOTIFYICONDATA*;

// NIM_ADD makes the entry (hWnd, uID), NIM_MODIFY changes it, NIM_DELETE removes it and its notice.
// With NIF_INFO and a text the entry's notice is shown (replacing the one it showed before).
// FALSE (GetLastError ERROR_NOT_SUPPORTED) when no session bus or no notification service is
// there; the call never waits for the service. Notices carry the entry's tip (NIF_TIP) as
// their application name, else the toolkit's application name.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);
