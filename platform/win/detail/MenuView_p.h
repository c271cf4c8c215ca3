// Showing the menu model in toolkit menus: a QMenu bound to an HMENU fills itself from the items each
// time it opens, after telling the owner window, and keeps shown items in step with model changes.
// Shared by the menu bar and by TrackPopupMenu. Private.
#pragma once

#include "win/Menu.h"

#include <functional>

class QMenu;
class QWidget;
class QString;

namespace tlv::win::detail {

using MenuCommand = std::function<void(UINT id)>;

enum class MenuNotify { Owner, None };
// When the menu is filled: each time it is about to show, or now (once, for a menu about to be run).
enum class MenuFill { OnShow, Now };

// Before menu shows (or at once with MenuFill::Now), sends owner WM_INITMENUPOPUP (hMenu,
// MAKELPARAM(position, 0)) unless notify is None, then fills menu from hMenu's items: texts with & mnemonics
// and the \t shortcut text, grayed and checked states, separators, and submenus bound the same way.
// Highlighting an item sends WM_MENUSELECT; choosing one calls onCommand with its id.
void BindMenu(QMenu& menu, HMENU hMenu, HWND owner, UINT position, MenuNotify notify, MenuCommand onCommand,
    MenuFill fill = MenuFill::OnShow);

// Installs the model's change hook: shown bound menus follow changes, and the menu bars are told.
void WatchMenuChanges();

// Takes the toolkit submenu sub out of holder (a menu or a menu bar) and deletes it once control is
// back in the event loop: it may be inside one of its own signals (a WM_INITMENUPOPUP handler that
// changes or redraws the menu holding it).
void DisposeMenu(QWidget& holder, QMenu& sub);

// The toolkit text of a menu item's text: the same & mnemonics; a tab starts the shortcut column.
QString MenuItemText(const char* text);

// Sends owner WM_MENUSELECT for item index of hMenu (flags and id or position from the model).
void SendMenuSelect(HWND owner, HMENU hMenu, int index);

// Sends owner WM_MENUSELECT with 0xFFFF flags and no menu: the menu was closed.
void SendMenuClosed(HWND owner);

} // namespace tlv::win::detail
