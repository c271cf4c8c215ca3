// What other parts of the layer ask of the menu bar: whether a command's menu item lets its accelerator
// run, and following model changes. Private.
#pragma once

#include "win/WindowTypes.h"

namespace tlv::win::detail {

// For an accelerator of command cmd on hwnd: when the window's menu holds an item with that id, sends
// WM_INITMENU and WM_INITMENUPOPUP for the popups on the way to it (so the owner can update its
// states, as when the menu opens) and returns whether the item is enabled then. True when the menu
// has no such item. False when the window was destroyed meanwhile.
bool MenuAllowsAccelerator(HWND hwnd, UINT cmd);

// Opens the first enabled popup of the window's menu bar, as F10 does. False without a bar.
bool OpenMenuBar(HWND hwnd);

// A menu's items changed: a bar showing that menu is rebuilt soon after.
void MenuBarChanged(HMENU hMenu);

} // namespace tlv::win::detail
