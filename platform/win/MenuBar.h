// The menu bar of top-level windows: attaching an HMENU to a window and showing it above the client
// area, with WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT and WM_COMMAND sent as the user works it.
#pragma once

#include "win/Menu.h"
#include "win/WindowTypes.h"

// WM_MENUSELECT flags beyond the item state: the item was highlighted with the mouse.
#define MF_MOUSESELECT 0x00008000
#define MF_SYSMENU 0x00002000

// Shows hMenu as the menu bar of the top-level window hWnd (NULL removes the bar); the window's client
// area shrinks by the bar's height. The menu stays the caller's: it is not destroyed with the window.
// Choosing an item posts WM_COMMAND (id, 0); opening a popup sends WM_INITMENUPOPUP (the popup, its
// position) before it shows, so changes the handler makes are shown; the first popup of a session is
// preceded by WM_INITMENU (the bar's menu). Highlighting sends WM_MENUSELECT (id or, for popups, the
// position, with MF_* flags; the menu holding the item); closing sends it with 0xFFFF flags and no menu.
// FALSE for child windows and handles that are not menus.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
HMENU GetMenu(HWND hWnd);

// Rebuilds the shown bar from the menu's items (changes to the bar's own items are also picked up soon
// after they are made; popups are always read afresh when they open).
BOOL DrawMenuBar(HWND hWnd);
