// The window hierarchy: parents and owners, children in z-order, and control ids.
#pragma once

#include "win/WindowTypes.h"

// The parent of a child window, the owner of a pop-up window, NULL otherwise.
HWND GetParent(HWND hWnd);
// Moves a window under a new parent (NULL: it becomes top-level); returns the previous parent.
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
// GW_CHILD (topmost child), GW_HWNDFIRST/LAST/NEXT/PREV among siblings, GW_OWNER.
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd); // hWnd is a descendant of hWndParent
// Calls lpEnumFunc for every descendant, each child before its own children, in z-order, until
// it returns FALSE. Windows created or destroyed by the callback do not disturb the walk.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
int GetDlgCtrlID(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem); // the direct child with that id
HWND GetDesktopWindow();
