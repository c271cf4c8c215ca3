// The directory's reading of a post office's mailboxes and the changes between two readings.
#include "mapi/abook/detail/DirectorySnapshot.h"

#include <gtest/gtest.h>

namespace tlv::mapi::abook {
namespace {

// Loads an in-memory post office into a CDirectorySnapshot and compares the resulting entries,
// then compares two snapshots of the same source. A snapshot is a copy: changing the source
// afterwards shows up only in the next load, which is what makes changesSince meaningful.
TEST(DirectorySnapshot, ListsEnabledMailboxesWithTheirAddresses)
{
    CMemoryMailboxSource po({}, "Lab Post Office", "lab.example");
    po.setMailboxes({
        { "bob", "Bob Brown", "room 4", true },
        { "ann", "Ann Smith", "", true },
        { "old", "Old Account", "", false },
        { "bad name", "Broken", "", true },
        { "guest", "", "", true },
    });
    CDirectorySnapshot s;
    ASSERT_TRUE(s.load(po));
    std::vector<SDirEntry> got;
    for (const auto& [name, e] : s.entries())
        got.push_back(e);
    // The entries come out by mailbox name, not in source order. The disabled "old" and the name
    // with a blank are dropped, and "guest", which has no display name, shows its mailbox name.
    const std::vector<SDirEntry> expected = {
        { "ann", "Ann Smith", "ann@lab.example", "" },
        { "bob", "Bob Brown", "bob@lab.example", "room 4" },
        { "guest", "guest", "guest@lab.example", "" },
    };
    EXPECT_EQ(got, expected);

    // A failed load must also discard the three entries read earlier, so stale data is not
    // mistaken for the current directory.
    po.setUnreadable(true);
    EXPECT_FALSE(s.load(po));
    EXPECT_TRUE(s.entries().empty());
}

TEST(DirectorySnapshot, ChangesBetweenTwoReadings)
{
    CMemoryMailboxSource po({}, "PO", "po.example");
    po.setMailboxes({ { "ann", "Ann", "", true }, { "bob", "Bob", "", true }, { "cid", "Cid", "", true } });
    CDirectorySnapshot before;
    ASSERT_TRUE(before.load(po));
    // The new display name makes bob modified. Disabling cid counts as a removal, because disabled
    // mailboxes are not loaded, and the unchanged ann must appear in no list.
    po.setMailboxes({ { "ann", "Ann", "", true }, { "bob", "Robert", "", true }, { "cid", "Cid", "", false },
        { "dee", "Dee", "", true } });
    CDirectorySnapshot after;
    ASSERT_TRUE(after.load(po));
    SDirChanges c = after.changesSince(before);
    EXPECT_EQ(c.added, std::vector<std::string> { "dee" });
    EXPECT_EQ(c.removed, std::vector<std::string> { "cid" });
    EXPECT_EQ(c.modified, std::vector<std::string> { "bob" });
    EXPECT_TRUE(after.changesSince(after).empty());
}

} // namespace
} // namespace tlv::mapi::abook
