// Accelerator tables: copying, destroying, the matching rules translation relies on, and parsing
// accelerator resources.
#include "win/Accelerator.h"
#include "win/Application.h"
#include "win/Resource.h"
#include "win/ResourceTable.h"
#include "win/detail/Accelerator_p.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using tlv::win::AcceleratorKey;

TEST(Accelerator, CreateCopyDestroy)
{
    // One virtual-key entry with a modifier and one plain character entry with no flags, so both
    // kinds pass through the copy.
    ACCEL entries[] = { { FVIRTKEY | FCONTROL, 'N', 10 }, { 0, 3, 11 } };
    HACCEL table = CreateAcceleratorTable(entries, 2);
    ASSERT_NE(table, nullptr);
    // A null buffer asks for the number of entries and copies nothing.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    ACCEL out[3] = {};
    // A buffer that is too small gets as many entries as fit. The second slot keeps its zero,
    // which shows that nothing was written past the given count.
    EXPECT_EQ(CopyAcceleratorTable(table, out, 1), 1);
    EXPECT_EQ(out[0].cmd, 10);
    EXPECT_EQ(out[1].cmd, 0);
    // The room for three is more than the table holds, so the return value is the number copied,
    // not the buffer size.
    EXPECT_EQ(CopyAcceleratorTable(table, out, 3), 2);
    EXPECT_EQ(out[1].key, 3);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // A second destroy reports failure, and the handle then counts zero entries.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 0);
    // An empty table isn't created at all.
    EXPECT_EQ(CreateAcceleratorTable(entries, 0), nullptr);
}

TEST(Accelerator, Matching)
{
    // No entry uses command 0, which leaves 0 free to mean "no match" in the cases below.
    ACCEL entries[] = {
        { FVIRTKEY | FCONTROL, 'N', 10 },
        { FVIRTKEY | FCONTROL | FALT, 'D', 11 },
        { FVIRTKEY, 0x70, 12 },
        { FVIRTKEY | FSHIFT, 0x70, 13 },
        { 0, 'a', 14 },
        { FALT, 'b', 15 },
    };
    HACCEL table = CreateAcceleratorTable(entries, static_cast<int>(std::size(entries)));
    struct Case {
        const char* name;
        // The flags after the key code are shift, control and alt, in that order; the first member
        // tells a virtual key from a character. Virtual-key entries need all three modifiers to
        // agree, so Ctrl+Shift+N misses the Ctrl+N entry. Character entries look at Alt but not at
        // Control: 'a' typed with Ctrl still gives 14, with Alt it gives nothing.
        AcceleratorKey key;
        int cmd; // 0: no match
    } cases[] = {
        { "ctrl+N", { true, 'N', false, true, false }, 10 },
        { "N alone", { true, 'N', false, false, false }, 0 },
        { "ctrl+shift+N needs exact modifiers", { true, 'N', true, true, false }, 0 },
        { "ctrl+alt+D", { true, 'D', false, true, true }, 11 },
        { "ctrl+D is not ctrl+alt+D", { true, 'D', false, true, false }, 0 },
        { "F1", { true, 0x70, false, false, false }, 12 },
        { "shift+F1", { true, 0x70, true, false, false }, 13 },
        { "character a", { false, 'a', false, false, false }, 14 },
        { "character a typed with ctrl", { false, 'a', false, true, false }, 14 },
        { "character a with alt", { false, 'a', false, false, true }, 0 },
        { "alt+b", { false, 'b', false, false, true }, 15 },
        { "b without alt", { false, 'b', false, false, false }, 0 },
        { "virtual key 'A' is not character a", { true, 'a', false, false, false }, 0 },
    };
    for (const Case& c : cases) {
        const ACCEL* a = tlv::win::FindAccelerator(table, c.key);
        EXPECT_EQ(a ? a->cmd : 0, c.cmd) << c.name;
    }
    DestroyAcceleratorTable(table);
    // Looking up a key in a destroyed table finds nothing, even for a key that matched before.
    EXPECT_EQ(tlv::win::FindAccelerator(table, cases[0].key), nullptr);
}

// Two entries of 8 bytes each. The 0x80 in the first byte of the second marks it as the last one.
const BYTE kAccelBytes[] = { 0x09, 0, 'N', 0, 10, 0, 0, 0, 0x80, 0, 3, 0, 11, 0, 0, 0 };

TEST(Accelerator, ResourceBytes)
{
    HACCEL table = tlv::win::LoadAcceleratorsFromBytes(kAccelBytes, sizeof kAccelBytes);
    ASSERT_NE(table, nullptr);
    // The entries are read only while the table exists, before the destroy below.
    const std::vector<ACCEL>* entries = tlv::win::AcceleratorEntries(table);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ((*entries)[0].key, 'N');
    EXPECT_EQ((*entries)[1].fVirt, 0); // the last-entry flag is not part of the entry
    EXPECT_EQ((*entries)[1].cmd, 11);
    DestroyAcceleratorTable(table);

    // The end mark must be on the final entry and nowhere earlier, and the length must be a
    // multiple of 8. The second case has 7 bytes, the third never sets the mark, and the fourth
    // sets it with another entry still to come.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    } bad[] = {
        { "empty", {} },
        { "not whole entries", { 0x80, 0, 1, 0, 2, 0, 0 } },
        { "no last entry", { 0, 0, 1, 0, 2, 0, 0, 0 } },
        { "entries after the last", { 0x80, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0 } },
    };
    for (const Case& c : bad)
        EXPECT_EQ(tlv::win::LoadAcceleratorsFromBytes(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
}

TEST(Accelerator, LoadAcceleratorsGivesOneTablePerResource)
{
    static const tlv::win::ResourceEntry table[] = { { 9, 2, kAccelBytes, sizeof kAccelBytes } };
    // Starts from an empty registry, so no table registered elsewhere can answer for these
    // identifiers.
    tlv::win::ClearResourceTables();
    tlv::win::RegisterResourceTable(table, 1);
    HACCEL a = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(2));
    ASSERT_NE(a, nullptr);
    // "#2" is the string spelling of the integer identifier 2. Loading the same resource again
    // returns the existing handle and builds no second table.
    EXPECT_EQ(LoadAccelerators(nullptr, "#2"), a);
    EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(3)), nullptr);
    DestroyAcceleratorTable(a);
    // Destroying the shared table must not leave a dead handle behind for the next load. The new
    // handle is checked by its contents and not compared with the old one, whose value might be
    // reused.
    HACCEL b = LoadAccelerators(nullptr, MAKEINTRESOURCE(2));
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(b, nullptr, 0), 2);
    DestroyAcceleratorTable(b);
    tlv::win::ClearResourceTables();
}

} // namespace
