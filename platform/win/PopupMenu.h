// Context menus: showing a pop-up menu at a point and running it modally until the user chooses or
// cancels.
#pragma once

#include "win/Menu.h"
#include "win/WindowTypes.h"

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

// Shows the pop-up menu hMenu with its corner at (x, y) in screen coordinates (the corner the
// alignment flags name) and waits. hWnd gets WM_INITMENUPOPUP before the menu (and each submenu) shows
// and WM_MENUSELECT while items are highlighted, unless TPM_NONOTIFY. With TPM_RETURNCMD returns the
// chosen command id (0 when cancelled) and sends nothing; otherwise posts WM_COMMAND (id, 0) to hWnd
// for a chosen item and returns TRUE. FALSE/0 for a handle that is not a menu or an invalid window.
// The mouse buttons (TPM_RIGHTBUTTON) all choose items, as the toolkit's menus do. prcRect is ignored.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
