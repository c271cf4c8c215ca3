// Store batches: saves inside a batch reach the file together at commit and vanish together at
// rollback; a save that fails inside a batch takes only its own changes with it; batches do not
// nest and are refused for read-only stores.
#include "MapiStoreFixture.h"

#include "mapi/store/StoreBatch.h"

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// Exercises HrBeginStoreBatch and HrEndStoreBatch around ordinary MAPI saves. The fixture saves an
// Inbox before each test, outside any batch, and keeps its entry identifier so the folder can be
// found again after a reopen. A test begins a batch, saves or deletes messages, ends the batch
// with true to commit or false to roll back, and then reads the subjects from the reopened file.
// The batch has to be ended before that reopen.
class StoreBatchTest : public MapiStoreTest {
protected:
    void SetUp() override
    {
        MapiStoreTest::SetUp();
        inbox = MakeFolder(root.get(), "Inbox");
        ASSERT_EQ(inbox->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        inboxId = EntryIdOf(inbox.get());
    }
    void TearDown() override
    {
        // The inbox comes from the store that the base class tears down, so it is released first.
        inbox.reset();
        MapiStoreTest::TearDown();
    }
    // The subjects in the inbox after reopening the store file.
    std::vector<std::string> SubjectsAfterReopen()
    {
        inbox.reset();
        Reopen();
        inbox = OpenAs<IMAPIFolder>(store.get(), inboxId);
        Ref<IMAPITable> table;
        EXPECT_EQ(inbox->GetContentsTable(0, table.put()), S_OK);
        // One sort key, no categories. Sorting by subject makes the expected lists independent of
        // the order of the saves.
        SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
        EXPECT_EQ(table->SortTable(LPSSORTORDERSET_OF(sort), 0), S_OK);
        return Column(AllRows(table.get(), { PR_SUBJECT }), 0);
    }
    Ref<IMAPIFolder> inbox;
    std::string inboxId;
};

TEST_F(StoreBatchTest, CommitKeepsEverySaveAndRollbackNone)
{
    ASSERT_EQ(HrBeginStoreBatch(store.get()), S_OK);
    SaveMessage(inbox.get(), "a", 1);
    {
        Ref<IMessage> m;
        ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
        ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "b")), S_OK);
        ULONG num = 0;
        Ref<IAttach> att;
        ASSERT_EQ(m->CreateAttach(nullptr, 0, &num, att.put()), S_OK);
        ASSERT_EQ(Set(att.get(), BinaryProp(PR_ATTACH_DATA_BIN, std::string(100000, 'x'))), S_OK);
        ASSERT_EQ(att->SaveChanges(0), S_OK);
        ASSERT_EQ(m->SaveChanges(0), S_OK);
    }
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_COUNT).l, 2); // the batch sees its own saves
    ASSERT_EQ(HrEndStoreBatch(store.get(), true), S_OK);
    EXPECT_EQ(SubjectsAfterReopen(), (std::vector<std::string> { "a", "b" }));

    ASSERT_EQ(HrBeginStoreBatch(store.get()), S_OK);
    SaveMessage(inbox.get(), "c", 3);
    SaveMessage(inbox.get(), "d", 4);
    ASSERT_EQ(HrEndStoreBatch(store.get(), false), S_OK);
    EXPECT_EQ(SubjectsAfterReopen(), (std::vector<std::string> { "a", "b" }));
    // The folder's count has to roll back along with the messages: 2, not 4.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_COUNT).l, 2);
}

TEST_F(StoreBatchTest, AFailedSaveInsideABatchLeavesTheOthers)
{
    std::string gone = SaveMessage(inbox.get(), "gone", 1);
    ASSERT_EQ(HrBeginStoreBatch(store.get()), S_OK);
    SaveMessage(inbox.get(), "before", 2);
    // The message is opened before it is deleted, so m still refers to an object whose row is gone
    // when SaveChanges runs. That is what makes a save fail in the middle of the batch.
    Ref<IMessage> m = OpenAs<IMessage>(store.get(), gone);
    SBinary bin { static_cast<ULONG>(gone.size()), reinterpret_cast<LPBYTE>(gone.data()) };
    ENTRYLIST list { 1, &bin };
    ASSERT_EQ(inbox->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "changed")), S_OK);
    EXPECT_EQ(m->SaveChanges(0), MAPI_E_OBJECT_DELETED);
    SaveMessage(inbox.get(), "after", 3);
    ASSERT_EQ(HrEndStoreBatch(store.get(), true), S_OK);
    m.reset();
    // "after" sorts before "before". "gone" is missing because its deletion was part of the
    // committed batch, and the failed save did not bring it back.
    EXPECT_EQ(SubjectsAfterReopen(), (std::vector<std::string> { "after", "before" }));
}

TEST_F(StoreBatchTest, RefusesNestingStrayEndsAndReadOnlyStores)
{
    EXPECT_EQ(HrEndStoreBatch(store.get(), true), MAPI_E_CALL_FAILED);
    ASSERT_EQ(HrBeginStoreBatch(store.get()), S_OK);
    EXPECT_EQ(HrBeginStoreBatch(store.get()), MAPI_E_CALL_FAILED);
    // The refused second begin leaves the first batch open, so one end still succeeds.
    EXPECT_EQ(HrEndStoreBatch(store.get(), true), S_OK);
    EXPECT_EQ(HrBeginStoreBatch(nullptr), MAPI_E_NO_SUPPORT);

    Ref<IMsgStore> readOnly;
    // Flags of 0 ask for no write access, which gives a read-only store on the same file.
    ASSERT_EQ(HrOpenStoreFile(path, 0, readOnly.put()), S_OK);
    EXPECT_EQ(HrBeginStoreBatch(readOnly.get()), MAPI_E_NO_ACCESS);
}

} // namespace
