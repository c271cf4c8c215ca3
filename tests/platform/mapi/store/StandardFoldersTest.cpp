// The standard-folder behaviour the application relies on at start-up: a fresh store has only its
// root; OPEN_IF_EXISTS gives back the existing folder; folder identifiers recorded on the store and
// receive folders survive reopening, with the longest-prefix rule for message classes.
#include "MapiStoreFixture.h"

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// Checks the folder rules an application meets when it first sets up a store, all through the
// public MAPI interfaces. Each test builds its folders under the fixture's root and reads the
// result back as properties, table rows or receive-folder answers. Where persistence matters, the
// test releases its folders, calls Reopen and compares against entry identifiers kept as plain
// strings, because those outlive the interface pointers.
class StandardFoldersTest : public MapiStoreTest { };

TEST_F(StandardFoldersTest, FreshStoreHasOnlyTheRootFolder)
{
    Ref<IMAPITable> hier;
    ASSERT_EQ(root->GetHierarchyTable(0, hier.put()), S_OK);
    // Starts at a value no fresh store would give, so a GetRowCount that returned S_OK without
    // writing the count would still fail the check.
    ULONG count = 99;
    ASSERT_EQ(hier->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Get(root.get(), PR_SUBFOLDERS).l, 0);
    EXPECT_EQ(Get(root.get(), PR_CONTENT_COUNT).l, 0);
    EXPECT_EQ(Get(store.get(), PR_DISPLAY_NAME).s, "Personal Folders");
    EXPECT_EQ(Get(store.get(), PR_VALID_FOLDER_MASK).l, 0);
    OneProp subtree = Get(store.get(), PR_IPM_SUBTREE_ENTRYID);
    // A property that is absent makes the call succeed with a warning, and the value comes back
    // under the same property id with type PT_ERROR. Callers have to look at the returned tag
    // before using the value.
    EXPECT_EQ(subtree.hr, MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(subtree.tag, CHANGE_PROP_TYPE(PR_IPM_SUBTREE_ENTRYID, PT_ERROR));
}

TEST_F(StandardFoldersTest, OpenIfExistsGivesTheExistingFolderAndCollisionOtherwise)
{
    Ref<IMAPIFolder> ipm = MakeFolder(root.get(), "IPM_SUBTREE");
    Ref<IMAPIFolder> inbox = MakeFolder(ipm.get(), "Inbox", OPEN_IF_EXISTS);
    std::string first = EntryIdOf(inbox.get());
    Ref<IMAPIFolder> again = MakeFolder(ipm.get(), "Inbox", OPEN_IF_EXISTS);
    EXPECT_EQ(EntryIdOf(again.get()), first);
    Ref<IMAPIFolder> clash;
    // Without OPEN_IF_EXISTS the name has to be new among its siblings. "INBOX" differs from
    // "Inbox" only in case and still collides, and the output pointer stays empty.
    EXPECT_EQ(ipm->CreateFolder(FOLDER_GENERIC, "INBOX", nullptr, nullptr, 0, clash.put()), MAPI_E_COLLISION);
    EXPECT_FALSE(clash);
    Ref<IMAPITable> hier;
    ASSERT_EQ(ipm->GetHierarchyTable(0, hier.put()), S_OK);
    auto rows = AllRows(hier.get(), { PR_DISPLAY_NAME, PR_ENTRYID, PR_DEPTH });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].s, "Inbox");
    EXPECT_EQ(rows[0][1].s, first);
    // Depth in a hierarchy table counts from the folder the table was taken from, so a direct
    // child of IPM_SUBTREE shows 1 although it lies two levels below the root.
    EXPECT_EQ(rows[0][2].l, 1);
}

TEST_F(StandardFoldersTest, FolderIdentifiersOnTheStoreSurviveReopening)
{
    Ref<IMAPIFolder> ipm = MakeFolder(root.get(), "IPM_SUBTREE");
    ASSERT_EQ(ipm->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    Ref<IMAPIFolder> outbox = MakeFolder(ipm.get(), "Outbox");
    std::string ipmId = EntryIdOf(ipm.get());
    std::string outboxId = EntryIdOf(outbox.get());
    ASSERT_EQ(Set(store.get(), BinaryProp(PR_IPM_SUBTREE_ENTRYID, ipmId)), S_OK);
    ASSERT_EQ(Set(store.get(), BinaryProp(PR_IPM_OUTBOX_ENTRYID, outboxId)), S_OK);
    // The test never writes the mask. It follows from the two identifiers just recorded, one bit
    // for each.
    EXPECT_EQ(
        Get(store.get(), PR_VALID_FOLDER_MASK).l, LONG(FOLDER_IPM_SUBTREE_VALID | FOLDER_IPM_OUTBOX_VALID));
    // Both folders belong to the session that Reopen ends, so they are released first. Only the
    // identifier strings carry over.
    ipm.reset();
    outbox.reset();
    Reopen();
    EXPECT_EQ(Get(store.get(), PR_IPM_SUBTREE_ENTRYID).s, ipmId);
    Ref<IMAPIFolder> opened = OpenAs<IMAPIFolder>(store.get(), Get(store.get(), PR_IPM_OUTBOX_ENTRYID).s);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Get(opened.get(), PR_DISPLAY_NAME).s, "Outbox");
    EXPECT_EQ(Get(opened.get(), PR_PARENT_ENTRYID).s, ipmId);
    // Read from the folder itself, depth counts from the root: IPM_SUBTREE is 1 and Outbox is 2.
    EXPECT_EQ(Get(opened.get(), PR_DEPTH).l, 2);
}

TEST_F(StandardFoldersTest, ReceiveFolderForIpmAndForTheEmptyClass)
{
    Ref<IMAPIFolder> inbox = MakeFolder(root.get(), "Inbox");
    std::string inboxId = EntryIdOf(inbox.get());

    // Only the empty class registered: every class gets it, with the empty explicit class.
    ASSERT_EQ(store->SetReceiveFolder(
                  "", 0, static_cast<ULONG>(inboxId.size()), reinterpret_cast<LPENTRYID>(inboxId.data())),
        S_OK);
    ULONG cb = 0;
    LPENTRYID eid = nullptr;
    LPSTR cls = nullptr;
    ASSERT_EQ(store->GetReceiveFolder("IPM", 0, &cb, &eid, &cls), S_OK);
    EXPECT_STREQ(cls, "");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(eid), cb), inboxId);
    // GetReceiveFolder hands its caller two separate buffers, the identifier and the class string,
    // and each one needs its own MAPIFreeBuffer.
    MAPIFreeBuffer(eid);
    MAPIFreeBuffer(cls);

    Ref<IMAPIFolder> notes = MakeFolder(root.get(), "Notes");
    std::string notesId = EntryIdOf(notes.get());
    ASSERT_EQ(store->SetReceiveFolder(
                  "IPM", 0, static_cast<ULONG>(notesId.size()), reinterpret_cast<LPENTRYID>(notesId.data())),
        S_OK);
    // The lookups below run on a reopened store, so they see both registrations as read back from
    // the file.
    Reopen();
    struct Case {
        const char* asked;
        const std::string& folder;
        const char* explicitClass;
    } cases[] = {
        { "IPM", notesId, "IPM" },
        { "IPM.Note", notesId, "IPM" },
        { "REPORT.IPM.Note.NDR", inboxId, "" },
    };
    // "IPM.Note" has no registration of its own and falls back to "IPM". "REPORT.IPM.Note.NDR"
    // contains IPM but does not begin with it, so only the empty class matches and the answer is
    // the inbox.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ASSERT_EQ(store->GetReceiveFolder(c.asked, 0, &cb, &eid, &cls), S_OK);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(eid), cb), c.folder);
        EXPECT_STREQ(cls, c.explicitClass);
        MAPIFreeBuffer(eid);
        MAPIFreeBuffer(cls);
    }
    // No folder identifier was recorded on the store here. The inbox bit comes from the
    // receive-folder registrations alone.
    EXPECT_EQ(Get(store.get(), PR_VALID_FOLDER_MASK).l, LONG(FOLDER_IPM_INBOX_VALID));
}

TEST_F(StandardFoldersTest, RenameShowsInTheHierarchyTableAndCollides)
{
    Ref<IMAPIFolder> a = MakeFolder(root.get(), "Alpha");
    MakeFolder(root.get(), "Beta");
    Ref<IMAPITable> hier;
    ASSERT_EQ(root->GetHierarchyTable(0, hier.put()), S_OK);
    RecordingSink sink;
    ULONG conn = 0;
    ASSERT_EQ(hier->Advise(fnevTableModified, &sink, &conn), S_OK);
    ASSERT_EQ(Set(a.get(), mapitest::Str(PR_DISPLAY_NAME, "Gamma")), S_OK);
    // The clash with "Beta" is found regardless of case, and the refused rename leaves the earlier
    // name "Gamma" in place.
    EXPECT_EQ(Set(a.get(), mapitest::Str(PR_DISPLAY_NAME, "beta")), MAPI_E_COLLISION);
    EXPECT_EQ(Get(a.get(), PR_DISPLAY_NAME).s, "Gamma");
    // Pending notifications are delivered here. The sink has to be inspected after this call, not
    // straight after the rename.
    HrDispatchNotifications(0);
    auto rows = AllRows(hier.get(), { PR_DISPLAY_NAME });
    // Gamma stays ahead of Beta, so a rename does not move the row and the unsorted table is not
    // in name order.
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string> { "Gamma", "Beta" }));
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.back().tableEvent, TABLE_ROW_MODIFIED);
    // The sink is a local declared after the table and is destroyed before it, so the table must
    // let go of it first.
    hier->Unadvise(conn);
}

} // namespace
