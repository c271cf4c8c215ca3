// Folder operations: copying and moving folders with their messages and subfolders, the cycle
// and name rules, deleting with and without contents, emptying, and the all-levels hierarchy table.
#include "MapiStoreFixture.h"

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// The helpers turn open folder objects into the entry identifiers that the MAPI calls expect, and
// render a hierarchy table as short strings. The tests build a small tree, run an operation
// through its parent folder, and compare the resulting tree and counts. Folder objects opened at
// the start stay in use, which shows how they behave once their folder has been moved or deleted.
class FoldersTest : public MapiStoreTest {
protected:
    HRESULT CopyFolder(
        IMAPIFolder* parent, IMAPIFolder* folder, IMAPIFolder* dest, const char* name, ULONG flags)
    {
        std::string id = EntryIdOf(folder);
        return parent->CopyFolder(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
            nullptr, dest, name, 0, nullptr, flags);
    }
    HRESULT DeleteFolder(IMAPIFolder* parent, IMAPIFolder* folder, ULONG flags)
    {
        std::string id = EntryIdOf(folder);
        return parent->DeleteFolder(
            static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()), 0, nullptr, flags);
    }
    // Gives each row as name/depth in table order, for example "Sub/2". With flags of 0 the table
    // lists direct subfolders only; CONVENIENT_DEPTH brings in the deeper levels.
    std::vector<std::string> Names(IMAPIFolder* folder, ULONG flags = 0)
    {
        Ref<IMAPITable> t;
        EXPECT_EQ(folder->GetHierarchyTable(flags, t.put()), S_OK);
        std::vector<std::string> out;
        for (const auto& row : AllRows(t.get(), { PR_DISPLAY_NAME, PR_DEPTH }))
            out.push_back(row[0].s + "/" + std::to_string(row[1].l));
        return out;
    }
};

TEST_F(FoldersTest, CopyAndMoveFoldersWithTheirContents)
{
    Ref<IMAPIFolder> a = MakeFolder(root.get(), "A");
    Ref<IMAPIFolder> b = MakeFolder(root.get(), "B");
    Ref<IMAPIFolder> sub = MakeFolder(a.get(), "Sub");
    SaveMessage(a.get(), "in a", 1);
    SaveMessage(sub.get(), "in sub", 2);

    ASSERT_EQ(CopyFolder(root.get(), a.get(), b.get(), "A copy", COPY_SUBFOLDERS), S_OK);
    // Depth counts from the root's children at 1, and each folder comes before its own subfolders.
    // The copy sits in B at depth 2, so its Sub is at 3.
    EXPECT_EQ(Names(root.get(), CONVENIENT_DEPTH),
        (std::vector<std::string> { "A/1", "Sub/2", "B/1", "A copy/2", "Sub/3" }));
    EXPECT_EQ(Get(a.get(), PR_CONTENT_COUNT).l, 1);
    // Into itself or below itself: refused.
    EXPECT_EQ(CopyFolder(root.get(), a.get(), sub.get(), nullptr, FOLDER_MOVE), MAPI_E_FOLDER_CYCLE);
    // A name the destination already has: refused.
    Ref<IMAPIFolder> copy = MakeFolder(b.get(), "A copy", OPEN_IF_EXISTS);
    // The name differs from "A copy" only in case, so the collision rule ignores case.
    EXPECT_EQ(CopyFolder(root.get(), a.get(), b.get(), "a COPY", FOLDER_MOVE), MAPI_E_COLLISION);
    EXPECT_EQ(Get(copy.get(), PR_CONTENT_COUNT).l, 1);

    // A null name keeps "A". FOLDER_MOVE alone also carries Sub along, without COPY_SUBFOLDERS, as
    // the last check shows.
    ASSERT_EQ(CopyFolder(root.get(), a.get(), b.get(), nullptr, FOLDER_MOVE), S_OK);
    EXPECT_EQ(Names(root.get()), (std::vector<std::string> { "B/1" }));
    EXPECT_EQ(Names(b.get()), (std::vector<std::string> { "A/1", "A copy/1" })); // creation order
    // The object opened before the move still works and reports its new parent.
    EXPECT_EQ(Get(a.get(), PR_PARENT_ENTRYID).s, EntryIdOf(b.get()));
    EXPECT_EQ(Get(a.get(), PR_CONTENT_COUNT).l, 1);
    EXPECT_EQ(Get(a.get(), PR_SUBFOLDERS).l, 1);
}

TEST_F(FoldersTest, DeleteNeedsFlagsForContentsAndEmptyClearsAll)
{
    Ref<IMAPIFolder> a = MakeFolder(root.get(), "A");
    Ref<IMAPIFolder> sub = MakeFolder(a.get(), "Sub");
    SaveMessage(sub.get(), "inside", 1);
    EXPECT_EQ(DeleteFolder(root.get(), a.get(), 0), MAPI_E_HAS_FOLDERS);
    EXPECT_EQ(DeleteFolder(a.get(), sub.get(), 0), MAPI_E_HAS_MESSAGES);
    // DEL_MESSAGES rules out the message as the cause, leaving only the wrong parent.
    EXPECT_EQ(DeleteFolder(root.get(), sub.get(), DEL_MESSAGES), MAPI_E_NOT_FOUND); // not a direct subfolder
    SaveMessage(a.get(), "top", 2);
    ASSERT_EQ(a->EmptyFolder(0, nullptr, 0), S_OK);
    EXPECT_EQ(Get(a.get(), PR_CONTENT_COUNT).l, 0);
    EXPECT_EQ(Get(a.get(), PR_SUBFOLDERS).l, 0);
    // Emptying removed Sub although it held a message, with no flag needed.
    EXPECT_EQ(Get(sub.get(), PR_DISPLAY_NAME).hr, MAPI_E_OBJECT_DELETED);
    // The same call that failed at the start succeeds now that the folder is empty.
    ASSERT_EQ(DeleteFolder(root.get(), a.get(), 0), S_OK);
    EXPECT_TRUE(Names(root.get()).empty());
}

} // namespace
