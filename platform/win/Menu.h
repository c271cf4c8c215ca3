// Menus: HMENU handles over a plain tree of items (text, command id, state flags, submenus), built by
// hand or from a menu resource. Showing a menu bar or a pop-up menu is the window side's work.
#pragma once

#include "win/Types.h"

#define MF_INSERT 0x00000000
#define MF_CHANGE 0x00000080
#define MF_APPEND 0x00000100
#define MF_DELETE 0x00000200
#define MF_REMOVE 0x00001000
#define MF_BYCOMMAND 0x00000000
#define MF_BYPOSITION 0x00000400
#define MF_SEPARATOR 0x00000800
#define MF_ENABLED 0x00000000
#define MF_GRAYED 0x00000001
#define MF_DISABLED 0x00000002
#define MF_UNCHECKED 0x00000000
#define MF_CHECKED 0x00000008
#define MF_USECHECKBITMAPS 0x00000200
#define MF_STRING 0x00000000
#define MF_BITMAP 0x00000004
#define MF_OWNERDRAW 0x00000100
#define MF_POPUP 0x00000010
#define MF_MENUBARBREAK 0x00000020
#define MF_MENUBREAK 0x00000040
#define MF_UNHILITE 0x00000000
#define MF_HILITE 0x00000080
#define MF_DEFAULT 0x00001000
#define MF_HELP 0x00004000
#define MF_RIGHTJUSTIFY 0x00004000
#define MF_END 0x00000080

HMENU CreateMenu();
HMENU CreatePopupMenu();

// Destroys the menu and every submenu it holds. FALSE for a handle that is not a live menu.
BOOL DestroyMenu(HMENU hMenu);

BOOL IsMenu(HMENU hMenu);

// Adds an item at the end: a string (lpNewItem is its text), a separator, or with MF_POPUP a submenu
// (uIDNewItem is the HMENU, now owned by hMenu).
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);

// Inserts an item before the item uPosition (by command or, with MF_BYPOSITION, by position; a position
// past the end appends).
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);

// Replaces the item uPosition with the one described; a submenu it held that is not kept is destroyed.
BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);

// Removes an item; DeleteMenu also destroys its submenu, RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// The number of items, -1 for an invalid handle.
int GetMenuItemCount(HMENU hMenu);

// The submenu at position nPos, NULL when that item opens none.
HMENU GetSubMenu(HMENU hMenu, int nPos);

// The command id of the item at nPos: 0xFFFFFFFF for a submenu or a missing item, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);

// Copies the item's text (at most cchMax - 1 bytes and a terminator) and returns the bytes copied; with a
// null buffer returns the text's length. 0 when there is no such item.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);

// The item's state flags (MF_GRAYED, MF_CHECKED, MF_POPUP, ...); for a submenu the item count is in the
// high byte of the low word. 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

// Sets MF_CHECKED or MF_UNCHECKED; returns the previous state, or 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);

// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED; returns the previous state, or -1 when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);

// Builds a menu from menu resource lpMenuName. NULL when the resource is missing or malformed.
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);
