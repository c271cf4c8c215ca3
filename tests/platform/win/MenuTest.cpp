// The HMENU data model: building, finding items by position and by command through submenus, changing
// state, ownership of submenus, stale handles, and parsing menu resources.
#include "win/Menu.h"
#include "win/Application.h"
#include "win/Resource.h"
#include "win/ResourceTable.h"
#include "win/detail/Menu_p.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Exercises the menu model through its handles alone, without a window. The fixture builds a small
// tree for each test, whose calls then address items either by position in one menu or by command
// id searched down through the submenus. Destroying the bar releases the whole tree, so a test
// cleans up separately only what it detached or created on its own. The resource tests build their
// menus from bytes instead and destroy the result themselves. Text reads through a 64-byte buffer,
// so the item texts used here have to stay shorter than that.
std::string Text(HMENU menu, UINT item, UINT flags)
{
    char buf[64];
    GetMenuString(menu, item, buf, sizeof buf, flags);
    return buf;
}

// File (New 10, separator, Exit 11) and Edit (Copy 20, Recent > (Doc 30)).
struct MenuFixture : testing::Test {
    void SetUp() override
    {
        bar = CreateMenu();
        file = CreatePopupMenu();
        edit = CreatePopupMenu();
        recent = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 10, "&New\tCtrl+N");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        // Exit starts out grayed; the tests of states and of previous states count on it.
        AppendMenu(file, MF_STRING | MF_GRAYED, 11, "E&xit");
        AppendMenu(recent, MF_STRING, 30, "Doc");
        AppendMenu(edit, MF_STRING, 20, "&Copy");
        // With MF_POPUP the id parameter carries the submenu's handle, hence the cast.
        AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    }
    // Submenus go with the bar, so they are not destroyed one by one.
    void TearDown() override { DestroyMenu(bar); }
    HMENU bar, file, edit, recent;
};

TEST_F(MenuFixture, StructureAndLookups)
{
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);
    // An item that opens a submenu has no id and gives 0xFFFFFFFF. A position past the end gives
    // the same value, so the result alone does not tell the two apart, while a separator gives 0.
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuItemID(file, 0), 10u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);
    EXPECT_FALSE(tlv::win::IsPopupMenu(bar));
    EXPECT_TRUE(tlv::win::IsPopupMenu(file));

    EXPECT_EQ(Text(bar, 1, MF_BYPOSITION), "&Edit");
    EXPECT_EQ(Text(bar, 30, MF_BYCOMMAND), "Doc"); // found two levels down
    EXPECT_EQ(Text(bar, 10, MF_BYCOMMAND), "&New\tCtrl+N");
    // Without a buffer the call returns the full length: "&New" is 4, the tab 1 and "Ctrl+N" 6,
    // together 11.
    EXPECT_EQ(GetMenuString(bar, 10, nullptr, 0, MF_BYCOMMAND), 11);
    char small[4];
    // Four bytes hold three characters and the terminator, and the result counts only the
    // characters copied.
    EXPECT_EQ(GetMenuString(bar, 10, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "&Ne");
    EXPECT_EQ(GetMenuString(bar, 99, small, sizeof small, MF_BYCOMMAND), 0);
    // The buffer still held "&Ne" from the call before, so this shows that a failed lookup empties
    // it.
    EXPECT_STREQ(small, "");

    EXPECT_EQ(GetMenuState(bar, 11, MF_BYCOMMAND), UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), UINT(MF_SEPARATOR));
    // Edit holds two items, Copy and Recent, so the high byte is 2.
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP); // item count in the high byte
    EXPECT_EQ(GetMenuState(bar, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(MenuFixture, CheckAndEnableReturnThePreviousState)
{
    EXPECT_EQ(CheckMenuItem(bar, 30, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 30, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_CHECKED));
    // The item was changed through the bar and is read through recent: the state lives in the menu
    // that holds the item.
    EXPECT_EQ(GetMenuState(recent, 0, MF_BYPOSITION), UINT(MF_CHECKED));
    // MF_BYCOMMAND is zero, so leaving it out still means a lookup by command.
    EXPECT_EQ(CheckMenuItem(bar, 30, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 99, MF_CHECKED), 0xFFFFFFFFu);

    // Each call returns the state left by the one before: grayed, then enabled, then disabled. The
    // item ends grayed again. Position 2 in File is the same Exit item as command 11.
    EXPECT_EQ(EnableMenuItem(bar, 11, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 11, MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(file, 2, MF_BYPOSITION | MF_GRAYED), MF_DISABLED);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), UINT(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 99, MF_GRAYED), -1);
}

TEST_F(MenuFixture, InsertModifyDeleteAndRemove)
{
    // The new item goes in front of the one named, so Save takes position 2 and Exit moves to 3.
    EXPECT_TRUE(InsertMenu(file, 11, MF_BYCOMMAND | MF_STRING, 12, "&Save"));
    EXPECT_EQ(GetMenuItemID(file, 2), 12u);
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 13, "First"));
    // A position past the end appends, whereas an unknown command id, as tried below, is refused.
    EXPECT_TRUE(InsertMenu(file, 100, MF_BYPOSITION | MF_STRING, 14, "Last"));
    EXPECT_EQ(GetMenuItemID(file, 0), 13u);
    EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), 14u);
    EXPECT_FALSE(InsertMenu(file, 99, MF_BYCOMMAND, 15, "nowhere"));

    EXPECT_TRUE(ModifyMenu(bar, 30, MF_BYCOMMAND | MF_STRING, 31, "Doc 2"));
    EXPECT_EQ(Text(bar, 31, MF_BYCOMMAND), "Doc 2");
    // Replacing a submenu item destroys the submenu it held.
    EXPECT_TRUE(ModifyMenu(edit, 1, MF_BYPOSITION | MF_STRING, 21, "&Paste"));
    EXPECT_FALSE(IsMenu(recent));
    EXPECT_EQ(GetMenuItemID(edit, 1), 21u);

    HMENU extra = CreatePopupMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(extra), "E&xtra");
    EXPECT_TRUE(RemoveMenu(bar, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(extra)); // RemoveMenu leaves the submenu to the caller
    // After RemoveMenu the submenu has no parent, so it can be attached again.
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(extra), "E&xtra");
    EXPECT_TRUE(DeleteMenu(bar, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(extra)); // DeleteMenu destroys it
    EXPECT_TRUE(DeleteMenu(bar, 10, MF_BYCOMMAND));
    // File now starts with First, and with New gone the separator, whose id is 0, is at position
    // 1.
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    EXPECT_FALSE(DeleteMenu(bar, 10, MF_BYCOMMAND));
}

TEST_F(MenuFixture, StaleAndBadHandlesAreRefused)
{
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(DestroyMenu(gone));
    EXPECT_FALSE(IsMenu(gone));
    EXPECT_EQ(GetMenuItemCount(gone), -1);
    EXPECT_FALSE(AppendMenu(gone, MF_STRING, 1, "x"));
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "dangling"));
    // A menu inside itself would make a cycle that a search through submenus could never leave.
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), "itself"));
    // The refused appends must not leave a half-made item behind.
    EXPECT_EQ(GetMenuItemCount(bar), 2);

    DestroyMenu(bar); // takes every submenu with it
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(recent));
    // Keeps TearDown from passing on a handle that is already stale.
    bar = nullptr;
}

TEST_F(MenuFixture, ChangesAreReported)
{
    std::vector<HMENU> changed;
    tlv::win::SetMenuChangeHook([&](HMENU m) { changed.push_back(m); });
    AppendMenu(file, MF_STRING, 40, "x");
    // The hook gets the menu that directly holds the item, recent, although the call names the
    // bar.
    CheckMenuItem(bar, 30, MF_CHECKED);
    EnableMenuItem(bar, 20, MF_GRAYED);
    // The hook refers to a local vector, so it is removed before that vector goes away and before
    // TearDown destroys the menus.
    tlv::win::SetMenuChangeHook(nullptr);
    EXPECT_EQ(changed, (std::vector<HMENU> { file, recent, edit }));
}

// A menu resource: "&F" (N 10, separator, X 11 grayed), then an empty popup "E", then H 12.
const BYTE kMenuBytes[] = { 0, 0, 0, 0, //
    0x10, 0, '&', 'F', 0, //
    0, 0, 10, 0, 'N', 0, //
    0, 8, 0, 0, 0, //
    0x81, 0, 11, 0, 'X', 0, //
    0x10, 0, 'E', 0, //
    0x80, 8, 0, 0, 0, //
    0x80, 0, 12, 0, 'H', 0 };

TEST(MenuResource, ParsesTheCompiledForm)
{
    HMENU menu = tlv::win::LoadMenuFromBytes(kMenuBytes, sizeof kMenuBytes);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    HMENU f = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(f), 3);
    EXPECT_EQ(GetMenuItemID(f, 0), 10u);
    EXPECT_EQ(GetMenuState(f, 1, MF_BYPOSITION), UINT(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(f, 2, MF_BYPOSITION), UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 1)), 0); // the placeholder is dropped
    EXPECT_EQ(GetMenuItemID(menu, 2), 12u);
    EXPECT_EQ(Text(menu, 0, MF_BYPOSITION), "&F");
    DestroyMenu(menu);
}

TEST(MenuResource, MalformedBytesGiveNoMenu)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    } cases[] = {
        { "too short for the header", { 0, 0 } },
        { "header size past the end", { 0, 0, 50, 0 } },
        { "no items", { 0, 0, 0, 0 } },
        { "item cut before its id", { 0, 0, 0, 0, 0x80, 0 } },
        { "text without terminator", { 0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 'b' } },
        { "last item never flagged", { 0, 0, 0, 0, 0, 0, 1, 0, 'a', 0 } },
        { "popup without items", { 0, 0, 0, 0, 0x90, 0, 'P', 0 } },
    };
    // Each array is passed with its exact length, so the parser has to stop at the end by its own
    // checks. A failure at any point gives null, never a partly built menu.
    for (const Case& c : cases)
        EXPECT_EQ(tlv::win::LoadMenuFromBytes(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    // A null pointer must be refused even though the length claims there are bytes.
    EXPECT_EQ(tlv::win::LoadMenuFromBytes(nullptr, 10), nullptr);
}

TEST(MenuResource, LoadMenuFindsTheResource)
{
    static const tlv::win::ResourceEntry table[] = { { 4, 7, kMenuBytes, sizeof kMenuBytes } };
    // Emptied first so that only the table registered here can answer, and again at the end so
    // that later tests do not find it.
    tlv::win::ClearResourceTables();
    tlv::win::RegisterResourceTable(table, 1);
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(7));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    // The caller owns a loaded menu that is not attached to a window.
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(8)), nullptr);
    tlv::win::ClearResourceTables();
}

} // namespace
