// The menu data model behind HMENU, for the parts of the layer that show menus.
#pragma once

#include "win/Menu.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tlv::win {

struct MenuItem {
    UINT flags = 0; // MF_* state and kind bits (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, ...)
    UINT id = 0; // the command id; 0 for separators and submenus
    std::string text; // UTF-8, with & before the mnemonic and \t before the accelerator text
    HMENU submenu = nullptr; // owned by the menu that holds this item
};

// The items of a live menu, or nullptr for a handle that is not one.
const std::vector<MenuItem>* MenuItems(HMENU hMenu);

// Whether hMenu was made by CreatePopupMenu (or is a submenu of a loaded menu).
bool IsPopupMenu(HMENU hMenu);

// Called after any change to a menu's items, with the changed menu, so that a shown menu bar can update.
void SetMenuChangeHook(std::function<void(HMENU)> hook);

// Parses a menu resource's bytes (the form of win/ResourceFormat.h). NULL when malformed.
HMENU LoadMenuFromBytes(const BYTE* data, std::size_t size);

} // namespace tlv::win
