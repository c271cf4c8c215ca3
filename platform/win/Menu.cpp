// The menu data model: live menus in a registry (so stale handles are refused, not followed), items by
// position or by command searched through submenus, and the loader of menu resources.
#include "win/Menu.h"

#include "win/Resource.h"
#include "win/detail/Menu_p.h"
#include "win/ResourceFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

using tlv::win::MenuItem;

struct HMENU__ {
    bool popup = false;
    std::vector<tlv::win::MenuItem> items;
};

namespace {

namespace fmt = tlv::win::resfmt;

// Owns each menu. A handle is the address of the menu object, which stays put while the map grows
// because the map holds it through a unique_ptr.
std::map<HMENU, std::unique_ptr<HMENU__>>& Menus()
{
    static std::map<HMENU, std::unique_ptr<HMENU__>> menus;
    return menus;
}

std::function<void(HMENU)>& Hook()
{
    static std::function<void(HMENU)> hook;
    return hook;
}

// Gets the menu whose own items changed, which may be a submenu of the one the caller named. Call
// it after the change, so that the hook sees the new items.
void Changed(HMENU m)
{
    if (Hook())
        Hook()(m);
}

// Compares the handle with the registry's keys and never dereferences it, so a destroyed or null
// handle gives nullptr. Go through here before using a handle from outside.
HMENU__* Live(HMENU h)
{
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    auto menu = std::make_unique<HMENU__>();
    menu->popup = popup;
    // The address must be taken before the move below empties the pointer.
    HMENU h = menu.get();
    Menus().emplace(h, std::move(menu));
    return h;
}

// Destroys the menu and, depth first, the submenus its items refer to. The change hook is not
// called from here; callers that alter a parent menu do that themselves.
void Destroy(HMENU h)
{
    auto it = Menus().find(h);
    if (it == Menus().end())
        return;
    // The menu leaves the registry before its submenus are visited. A submenu that leads back to
    // it then finds no entry and stops, while the local pointer keeps the items alive for the
    // loop.
    std::unique_ptr<HMENU__> menu = std::move(it->second);
    Menus().erase(it);
    for (const tlv::win::MenuItem& item : menu->items)
        if (item.submenu)
            Destroy(item.submenu);
}

// Where an item lives: its menu and its index there.
struct Place {
    // A plain pointer and an index, good only until the menu is destroyed or its items shift. Look
    // the item up again after such a change.
    HMENU__* menu = nullptr;
    std::size_t index = 0;
};

// Searches depth first in item order: a submenu is searched before the items that follow it, and
// with duplicate ids the first one met wins.
bool FindByCommand(HMENU__* menu, UINT id, Place& out, int depth = 0)
{
    // MakeItem refuses only a menu put directly into itself, so a longer loop of submenus can
    // exist. The limit ends the search there.
    if (depth > 64)
        return false;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const tlv::win::MenuItem& item = menu->items[i];
        // Popup items and separators get no command id from MakeItem, so they must not match a
        // search.
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) {
            out = Place { menu, i };
            return true;
        }
        if (item.submenu)
            if (HMENU__* sub = Live(item.submenu); sub && FindByCommand(sub, id, out, depth + 1))
                return true;
    }
    return false;
}

// By position looks only at the given menu's own items; by command also reaches into its submenus,
// so the menu in out may differ from h.
bool Find(HMENU h, UINT position, UINT flags, Place& out)
{
    HMENU__* menu = Live(h);
    if (!menu)
        return false;
    if (flags & MF_BYPOSITION) {
        if (position >= menu->items.size())
            return false;
        out = Place { menu, position };
        return true;
    }
    return FindByCommand(menu, position, out);
}

// Flags that are stored with the item. MF_BYPOSITION is left out because it only says how to look
// an item up.
constexpr UINT kKeptFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_POPUP | MF_MENUBARBREAK
    | MF_MENUBREAK | MF_OWNERDRAW | MF_SEPARATOR | MF_DEFAULT | MF_HELP;

// Builds an item from the AppendMenu/InsertMenu/ModifyMenu arguments; false for a bad submenu handle.
bool MakeItem(HMENU owner, UINT flags, UINT_PTR idNew, LPCSTR text, tlv::win::MenuItem& item)
{
    item = {};
    item.flags = flags & kKeptFlags;
    if (flags & MF_POPUP) {
        // With MF_POPUP the id argument carries the submenu's handle instead of a command.
        HMENU sub = reinterpret_cast<HMENU>(idNew);
        if (!Live(sub) || sub == owner)
            return false;
        item.submenu = sub;
        // A menu made by CreateMenu becomes a popup once it is attached as a submenu.
        Live(sub)->popup = true;
    } else if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<UINT>(idNew);
    }
    // With MF_BITMAP or MF_OWNERDRAW the argument need not be a C string, so it must not be read
    // as one.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        item.text = text;
    return true;
}

bool InsertAt(HMENU h, std::size_t index, UINT flags, UINT_PTR idNew, LPCSTR text)
{
    HMENU__* menu = Live(h);
    tlv::win::MenuItem item;
    // The item is built in full before the insertion, so a refused submenu leaves the menu
    // unchanged.
    if (!menu || !MakeItem(h, flags, idNew, text, item))
        return false;
    // An index past the end appends: 9 in a menu of three items becomes 3.
    index = std::min(index, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    Changed(h);
    return true;
}

HMENU HandleOf(HMENU__* menu)
{
    return reinterpret_cast<HMENU>(menu);
}

// Reads one level of a menu resource into h; pos advances past it.
bool ParseLevel(const BYTE* data, std::size_t size, std::size_t& pos, HMENU h, int depth)
{
    if (depth > 32)
        return false;
    // Reads a little-endian 16-bit value, so bytes 34 12 give 0x1234. It fails when fewer than two
    // bytes remain.
    auto word = [&](WORD& w) {
        if (pos + 2 > size)
            return false;
        w = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return true;
    };
    // Reads a zero-terminated label. The search stops at the end of the data, so an unterminated
    // label fails; an empty one is fine and advances pos by one. Both readers keep pos at or below
    // size, which the subtraction relies on.
    auto text = [&](std::string& s) {
        const void* end = std::memchr(data + pos, 0, size - pos);
        if (!end)
            return false;
        std::size_t n = static_cast<const BYTE*>(end) - (data + pos);
        s.assign(reinterpret_cast<const char*>(data + pos), n);
        pos += n + 1;
        return true;
    };
    for (;;) {
        WORD flags = 0, id = 0;
        std::string label;
        if (!word(flags))
            return false;
        const bool last = flags & fmt::kMenuEnd;
        // These bits go to AppendMenu untranslated, so the resource constants must have the same
        // values as the MF_ flags.
        const UINT state = flags
            & (fmt::kMenuGrayed | fmt::kMenuDisabled | fmt::kMenuChecked | fmt::kMenuBarBreak
                | fmt::kMenuBreak | fmt::kMenuHelp);
        if (flags & fmt::kMenuPopup) {
            if (!text(label))
                return false;
            // The submenu is filled before it is attached. Until AppendMenu succeeds no item
            // refers to it, so a failure has to destroy it here; the levels above do the same with
            // theirs.
            HMENU sub = CreatePopupMenu();
            if (!ParseLevel(data, size, pos, sub, depth + 1)
                || !AppendMenu(h, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), label.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else {
            if (!word(id) || !text(label))
                return false;
            if (flags & fmt::kMenuSeparator) {
                // A level ends only at an entry with the end flag, so an empty submenu still needs
                // one entry. A lone closing separator below the top level is taken as that entry
                // and not added.
                bool placeholder = last && GetMenuItemCount(h) == 0 && depth > 0;
                if (!placeholder)
                    AppendMenu(h, MF_SEPARATOR, 0, nullptr);
            } else {
                AppendMenu(h, MF_STRING | state, id, label.c_str());
            }
        }
        if (last)
            return true;
    }
}

} // namespace

namespace tlv::win {

// The pointer leads into the live menu: it is valid only until that menu is destroyed, and later
// edits show through it.
const std::vector<MenuItem>* MenuItems(HMENU hMenu)
{
    HMENU__* menu = Live(hMenu);
    return menu ? &menu->items : nullptr;
}

bool IsPopupMenu(HMENU hMenu)
{
    HMENU__* menu = Live(hMenu);
    return menu && menu->popup;
}

void SetMenuChangeHook(std::function<void(HMENU)> hook)
{
    Hook() = std::move(hook);
}

HMENU LoadMenuFromBytes(const BYTE* data, std::size_t size)
{
    if (!data || size < 4)
        return nullptr;
    // Bytes 2 and 3 hold the number of further header bytes to skip after the first four: 4 there
    // starts the items at offset 8.
    std::size_t pos = 4 + static_cast<std::size_t>(data[2] | (data[3] << 8));
    HMENU menu = CreateMenu();
    // Data that ends before an entry with the end flag fails as a whole; the partly built menu is
    // destroyed, not returned.
    if (pos > size || !ParseLevel(data, size, pos, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

} // namespace tlv::win

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!Live(hMenu))
        return FALSE;
    Destroy(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    return Live(hMenu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    HMENU__* menu = Live(hMenu);
    return menu && InsertAt(hMenu, menu->items.size(), uFlags, uIDNewItem, lpNewItem) ? TRUE : FALSE;
}

// By position inserts into hMenu itself. By command inserts before the found item, in whichever
// submenu holds it, and fails when there is none.
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    HMENU__* menu = Live(hMenu);
    if (!menu)
        return FALSE;
    if (uFlags & MF_BYPOSITION)
        return InsertAt(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem) ? TRUE : FALSE;
    Place place;
    if (!FindByCommand(menu, uPosition, place))
        return FALSE;
    return InsertAt(HandleOf(place.menu), place.index, uFlags, uIDNewItem, lpNewItem) ? TRUE : FALSE;
}

// Replaces the whole item: flags and text not passed again are lost, so a checked item modified
// without MF_CHECKED ends up unchecked.
BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    Place place;
    if (!Find(hMnu, uPosition, uFlags, place))
        return FALSE;
    MenuItem& old = place.menu->items[place.index];
    HMENU oldSub = old.submenu;
    MenuItem item;
    // Passing the submenu the item already has keeps it; without this test it would be destroyed
    // below while the new item still refers to it.
    bool reuse = (uFlags & MF_POPUP) && reinterpret_cast<HMENU>(uIDNewItem) == oldSub;
    // Built aside first, so a bad submenu handle leaves the old item in place.
    if (!MakeItem(HandleOf(place.menu), uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    place.menu->items[place.index] = std::move(item);
    if (oldSub && !reuse)
        Destroy(oldSub);
    Changed(HandleOf(place.menu));
    return TRUE;
}

static BOOL Remove(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySubmenu)
{
    Place place;
    if (!Find(hMenu, uPosition, uFlags, place))
        return FALSE;
    // Read before the erase, which destroys the item that holds the handle.
    HMENU sub = place.menu->items[place.index].submenu;
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
    if (sub && destroySubmenu)
        Destroy(sub);
    Changed(HandleOf(place.menu));
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return Remove(hMenu, uPosition, uFlags, true);
}

// Detaches a submenu without destroying it. Its handle stays valid, and the caller must attach it
// elsewhere or destroy it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return Remove(hMenu, uPosition, uFlags, false);
}

int GetMenuItemCount(HMENU hMenu)
{
    HMENU__* menu = Live(hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    HMENU__* menu = Live(hMenu);
    if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size())
        return nullptr;
    return menu->items[nPos].submenu;
}

// Gives 0xFFFFFFFF both for a bad menu or position and for an item that opens a submenu.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    HMENU__* menu = Live(hMenu);
    if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size())
        return 0xFFFFFFFF;
    const MenuItem& item = menu->items[nPos];
    return item.submenu ? 0xFFFFFFFF : item.id;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
    Place place;
    // Emptied first, so a failed lookup leaves an empty string in the buffer.
    if (lpString && cchMax > 0)
        lpString[0] = '\0';
    if (!Find(hMenu, uIDItem, flags, place))
        return 0;
    const std::string& text = place.menu->items[place.index].text;
    // Without a buffer the result is the full text length, not counting the terminator.
    if (!lpString)
        return static_cast<int>(text.size());
    if (cchMax <= 0)
        return 0;
    // cchMax includes the terminator: "Open" with cchMax 3 copies "Op" and returns 2.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(cchMax) - 1);
    std::memcpy(lpString, text.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    Place place;
    if (!Find(hMenu, uId, uFlags, place))
        return 0xFFFFFFFF;
    const MenuItem& item = place.menu->items[place.index];
    // For a live submenu the item count sits above the low flag byte, so three items add 0x0300.
    // Flags above that byte are dropped to make room.
    if (HMENU__* sub = item.submenu ? Live(item.submenu) : nullptr)
        return (static_cast<UINT>(sub->items.size()) << 8) | (item.flags & 0xFF);
    return item.flags;
}

// uCheck does two jobs: MF_BYPOSITION chooses the lookup and MF_CHECKED gives the new state. The
// result is the old check flag, or 0xFFFFFFFF when no item is found.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    Place place;
    if (!Find(hMenu, uIDCheckItem, uCheck, place))
        return 0xFFFFFFFF;
    MenuItem& item = place.menu->items[place.index];
    DWORD previous = item.flags & MF_CHECKED;
    item.flags = (item.flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    Changed(HandleOf(place.menu));
    return previous;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    Place place;
    if (!Find(hMenu, uIDEnableItem, uEnable, place))
        return -1;
    MenuItem& item = place.menu->items[place.index];
    BOOL previous = static_cast<BOOL>(item.flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so passing neither enables the item. The other flags, such
    // as the check mark, stay.
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    Changed(HandleOf(place.menu));
    return previous;
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName)
{
    HRSRC res = FindResource(hInstance, lpMenuName, RT_MENU);
    if (!res)
        return nullptr;
    // The items copy their labels, so the finished menu does not depend on the resource bytes.
    return tlv::win::LoadMenuFromBytes(
        static_cast<const BYTE*>(LockResource(LoadResource(hInstance, res))), SizeofResource(hInstance, res));
}
