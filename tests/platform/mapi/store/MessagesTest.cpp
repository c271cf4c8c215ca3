// Scripted conversations with the store's messages: the rows a contents table returns in sort
// order and the notifications it sends, SaveChanges atomicity and reopening, unsaved new messages,
// read flags with unread counts and receipts, and recipients with their row numbers.
#include "mapi/store/detail/StoreDb.h"

#include "MapiStoreFixture.h"

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

class MessagesTest : public MapiStoreTest {
protected:
    void SetUp() override
    {
        MapiStoreTest::SetUp();
        // Needs the root folder that the base SetUp opens, so it comes second.
        inbox = MakeFolder(root.get(), "Inbox");
    }
    void TearDown() override
    {
        // Released before the base class closes the store the folder came from.
        inbox.reset();
        MapiStoreTest::TearDown();
    }
    Ref<IMAPIFolder> inbox;
};

TEST_F(MessagesTest, ContentsTableSortsAndFollowsSavesAndDeletes)
{
    // Saved in the order beta, alpha, gamma with times 200, 300 and 100, so a table that ignored
    // the sort and kept the save order would fail the check below.
    SaveMessage(inbox.get(), "beta", 200);
    std::string alpha = SaveMessage(inbox.get(), "alpha", 300);
    SaveMessage(inbox.get(), "gamma", 100);
    Ref<IMAPITable> table;
    ASSERT_EQ(inbox->GetContentsTable(0, table.put()), S_OK);
    // One sort key, no categories and none expanded.
    SizedSSortOrderSet(1, byDate) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
    ASSERT_EQ(table->SortTable(LPSSORTORDERSET_OF(byDate), 0), S_OK);
    auto rows = AllRows(table.get(), { PR_SUBJECT, PR_ENTRYID, PR_MESSAGE_FLAGS, PR_OBJECT_TYPE });
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string> { "alpha", "beta", "gamma" }));
    // The entry identifier read from the table equals the one read from the message itself.
    EXPECT_EQ(rows[0][1].s, alpha);
    EXPECT_EQ(rows[0][2].l, 0);
    EXPECT_EQ(rows[0][3].l, LONG(MAPI_MESSAGE));

    // AllRows left PR_SUBJECT as the first column, which is why row0 of an added row is its
    // subject.
    RecordingSink sink;
    ULONG conn = 0;
    ASSERT_EQ(table->Advise(fnevTableModified, &sink, &conn), S_OK);
    SaveMessage(inbox.get(), "delta", 250);
    ENTRYLIST list { 1, nullptr };
    // The list borrows the bytes of alpha, so the string has to stay unchanged until
    // DeleteMessages returns.
    SBinary bin { static_cast<ULONG>(alpha.size()), reinterpret_cast<LPBYTE>(alpha.data()) };
    list.lpbin = &bin;
    ASSERT_EQ(inbox->DeleteMessages(&list, 0, nullptr, MESSAGE_DIALOG), S_OK);
    // Delivers what has been queued: one event for the save and one for the delete, in the order
    // the changes were made.
    HrDispatchNotifications(0);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].tableEvent, TABLE_ROW_ADDED);
    EXPECT_EQ(sink.events[0].row0, "delta");
    EXPECT_EQ(sink.events[1].tableEvent, TABLE_ROW_DELETED);
    rows = AllRows(table.get(), { PR_SUBJECT });
    // Time 250 places delta above beta at 200, and alpha, which was at 300, is gone.
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string> { "delta", "beta", "gamma" }));
    table->Unadvise(conn);

    // The same order by subject, ascending, from a fresh table.
    SizedSSortOrderSet(1, bySubject) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
    ASSERT_EQ(table->SortTable(LPSSORTORDERSET_OF(bySubject), 0), S_OK);
    EXPECT_EQ(Column(AllRows(table.get(), { PR_SUBJECT }), 0),
        (std::vector<std::string> { "beta", "delta", "gamma" }));
}

TEST_F(MessagesTest, ChangesElsewhereReachTheTableAtThePump)
{
    Ref<IMAPITable> table;
    ASSERT_EQ(inbox->GetContentsTable(0, table.put()), S_OK);
    RecordingSink sink;
    ULONG conn = 0;
    ASSERT_EQ(table->Advise(fnevTableModified, &sink, &conn), S_OK);
    // A second opening of the file stands for another process: its changes arrive through the
    // change log at the next pump.
    Ref<IMsgStore> other;
    ASSERT_EQ(HrOpenStoreFile(path, MDB_WRITE, other.put()), S_OK);
    // An entry identifier taken through one opening of the file also opens the folder through
    // another.
    Ref<IMAPIFolder> otherInbox = OpenAs<IMAPIFolder>(other.get(), EntryIdOf(inbox.get()));
    SaveMessage(otherInbox.get(), "from elsewhere", 5);
    // The save is already committed here, yet the sink hears nothing until the pump runs.
    EXPECT_TRUE(sink.events.empty());
    HrDispatchNotifications(0);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].tableEvent, TABLE_ROW_ADDED);
    EXPECT_EQ(
        Column(AllRows(table.get(), { PR_SUBJECT }), 0), (std::vector<std::string> { "from elsewhere" }));
    // The count is read through the first opening, so it shows that the folder object also follows
    // the foreign change.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_COUNT).l, 1);
    table->Unadvise(conn);
}

TEST_F(MessagesTest, UnsavedChangesAndUnsavedNewMessagesLeaveNothing)
{
    std::string id = SaveMessage(inbox.get(), "saved subject", 1);
    {
        // Both messages are released at the end of this block without SaveChanges, which must
        // throw away everything set on them.
        Ref<IMessage> m = OpenAs<IMessage>(store.get(), id);
        ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "changed but not saved")), S_OK);
        ASSERT_EQ(Set(m.get(), mapitest::Str(PR_BODY, "a body")), S_OK);
        Ref<IMessage> draft;
        ASSERT_EQ(inbox->CreateMessage(nullptr, 0, draft.put()), S_OK);
        ASSERT_EQ(Set(draft.get(), mapitest::Str(PR_SUBJECT, "never saved")), S_OK);
        // The identifier is reported as missing until the first save, while the class and flags
        // below already have their defaults.
        EXPECT_EQ(Get(draft.get(), PR_ENTRYID).tag, CHANGE_PROP_TYPE(PR_ENTRYID, PT_ERROR));
        EXPECT_EQ(Get(draft.get(), PR_MESSAGE_CLASS).s, "IPM.Note");
        EXPECT_EQ(Get(draft.get(), PR_MESSAGE_FLAGS).l, LONG(MSGFLAG_UNSENT | MSGFLAG_READ));
    }
    Reopen();
    // Opened again through the new store, because inbox still belongs to the opening before
    // Reopen.
    Ref<IMAPIFolder> f = OpenAs<IMAPIFolder>(store.get(), EntryIdOf(inbox.get()));
    Ref<IMAPITable> table;
    ASSERT_EQ(f->GetContentsTable(0, table.put()), S_OK);
    EXPECT_EQ(
        Column(AllRows(table.get(), { PR_SUBJECT }), 0), (std::vector<std::string> { "saved subject" }));
    // The stored count must agree with the table, so the abandoned draft may not have raised it.
    EXPECT_EQ(Get(f.get(), PR_CONTENT_COUNT).l, 1);
    Ref<IMessage> m = OpenAs<IMessage>(store.get(), id);
    // The body was set only on the discarded copy, so it has to be missing altogether.
    EXPECT_EQ(Get(m.get(), PR_BODY).tag, CHANGE_PROP_TYPE(PR_BODY, PT_ERROR));
}

TEST_F(MessagesTest, SaveChangesKeepsOpenAsAskedAndReopenShowsTheSavedState)
{
    Ref<IMessage> m;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
    SPropValue v[3] = { mapitest::Str(PR_SUBJECT, "first"), mapitest::Str(PR_BODY, "body one"),
        mapitest::Bool(PR_READ_RECEIPT_REQUESTED, true) };
    ASSERT_EQ(m->SetProps(3, v, nullptr), S_OK);
    // Keeps the object writable, so the same message can be changed and saved a second time.
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    std::string id = EntryIdOf(m.get());
    ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "second")), S_OK);
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READONLY), S_OK);
    // After a save with KEEP_OPEN_READONLY the object still answers reads but refuses writes, so
    // "second" is the last subject that can reach the file.
    EXPECT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "third")), MAPI_E_NO_ACCESS);
    // A second save keeps the identifier given by the first, and the message is found by it after
    // Reopen.
    EXPECT_EQ(EntryIdOf(m.get()), id);
    m.reset();
    Reopen();
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id);
    EXPECT_EQ(Get(back.get(), PR_SUBJECT).s, "second");
    // The second save changed only the subject, so the body from the first save must still be
    // there.
    EXPECT_EQ(Get(back.get(), PR_BODY).s, "body one");
    // CopyOut puts a boolean into l, where true reads as 1.
    EXPECT_EQ(Get(back.get(), PR_READ_RECEIPT_REQUESTED).l, 1);
    EXPECT_EQ(Get(back.get(), PR_PARENT_ENTRYID).s, EntryIdOf(inbox.get()));
    OneProp created = Get(back.get(), PR_CREATION_TIME),
            modified = Get(back.get(), PR_LAST_MODIFICATION_TIME);
    EXPECT_GT(created.t, 0);
    // The two times may be equal, because both saves can fall within one step of the clock.
    EXPECT_GE(modified.t, created.t);
    EXPECT_GT(Get(back.get(), PR_MESSAGE_SIZE).l, 0);
}

TEST_F(MessagesTest, ReadFlagsMoveUnreadCountsAndAskForReceiptsOnce)
{
    int receipts = 0;
    StoreHooks hooks;
    // Counts calls instead of sending anything. The lambda holds receipts by reference, so the
    // hook must be removed before the test returns.
    hooks.firstRead = [&](IMsgStore*, IMessage*) { ++receipts; };
    SetStoreHooks(hooks);
    std::string a = SaveMessage(inbox.get(), "a", 1);
    std::string b = SaveMessage(inbox.get(), "b", 2);
    SaveMessage(inbox.get(), "c", 3, MSGFLAG_READ);
    // Messages a and b are saved with flags 0 and c as already read, which leaves 2 of 3 unread.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_UNREAD).l, 2);
    {
        Ref<IMessage> m = OpenAs<IMessage>(store.get(), a);
        // The request is saved before the message is marked read, since the receipt depends on it.
        ASSERT_EQ(Set(m.get(), mapitest::Bool(PR_READ_RECEIPT_REQUESTED, true)), S_OK);
        ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        ASSERT_EQ(m->SetReadFlag(0), S_OK);
        // The message is read by now, so this second call must neither ask for another receipt nor
        // lower the unread count again.
        ASSERT_EQ(m->SetReadFlag(0), S_OK);
        EXPECT_EQ(Get(m.get(), PR_MESSAGE_FLAGS).l & LONG(MSGFLAG_READ), LONG(MSGFLAG_READ));
    }
    EXPECT_EQ(receipts, 1);
    // Only a has been read, so the count goes from 2 to 1.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_UNREAD).l, 1);
    Ref<IMAPITable> hier;
    ASSERT_EQ(root->GetHierarchyTable(0, hier.put()), S_OK);
    auto rows = AllRows(hier.get(), { PR_DISPLAY_NAME, PR_CONTENT_COUNT, PR_CONTENT_UNREAD });
    // Inbox is the only folder this test has under the root, so its row can be taken by index; the
    // counts in it must match those of the folder.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].l, 3);
    EXPECT_EQ(rows[0][2].l, 1);

    // Folder-wide: clear all, then mark b read with the receipt suppressed.
    ASSERT_EQ(inbox->SetReadFlags(nullptr, 0, nullptr, CLEAR_READ_FLAG), S_OK);
    // A null list stands for the whole folder, so a and c become unread again beside b, giving 3.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_UNREAD).l, 3);
    ENTRYLIST list { 1, nullptr };
    SBinary bin { static_cast<ULONG>(b.size()), reinterpret_cast<LPBYTE>(b.data()) };
    list.lpbin = &bin;
    ASSERT_EQ(inbox->SetReadFlags(&list, 0, nullptr, SUPPRESS_RECEIPT), S_OK);
    // The list names b alone, so the count drops by one.
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_UNREAD).l, 2);
    Reopen();
    Ref<IMAPIFolder> f = OpenAs<IMAPIFolder>(store.get(), EntryIdOf(inbox.get()));
    // The same count after reopening shows that it is kept in the file and not just in the folder
    // object.
    EXPECT_EQ(Get(f.get(), PR_CONTENT_UNREAD).l, 2);
    SetStoreHooks({});
}

TEST_F(MessagesTest, ModifyRecipientsAddModifyRemoveAndReplace)
{
    Ref<IMessage> m;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
    // Builds an ADRLIST over the given entries. The buffer is static and refilled on each call, so
    // a returned list is valid only until the next call, and its rows point into entries, which
    // must outlive it. ModifyRecipients gets each list at once, which meets both conditions.
    auto list = [](std::vector<std::vector<SPropValue>>& entries) {
        static std::vector<char> buf;
        // Sized for the number of entries and zeroed, so the reserved field of each entry is 0.
        buf.assign(CbNewADRLIST(entries.size()), 0);
        auto* al = reinterpret_cast<ADRLIST*>(buf.data());
        al->cEntries = static_cast<ULONG>(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            al->aEntries[i].cValues = static_cast<ULONG>(entries[i].size());
            al->aEntries[i].rgPropVals = entries[i].data();
        }
        return al;
    };
    std::vector<std::vector<SPropValue>> add { { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO),
                                                   mapitest::Str(PR_DISPLAY_NAME, "Ann") },
        { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_CC), mapitest::Str(PR_DISPLAY_NAME, "Bob") },
        // A value the caller marked absent (PT_ERROR) is left out of the row.
        { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO), mapitest::Str(PR_DISPLAY_NAME, "Cy"),
            mapitest::Long(CHANGE_PROP_TYPE(PR_ENTRYID, PT_ERROR), 0) } };
    ASSERT_EQ(m->ModifyRecipients(MODRECIP_ADD, list(add)), S_OK);
    // Names of one recipient type are joined with "; " in row order. Bob is a CC recipient, so he
    // is left out between Ann and Cy.
    EXPECT_EQ(Get(m.get(), PR_DISPLAY_TO).s, "Ann; Cy");
    EXPECT_EQ(Get(m.get(), PR_DISPLAY_CC).s, "Bob");

    Ref<IMAPITable> table;
    ASSERT_EQ(m->GetRecipientTable(0, table.put()), S_OK);
    auto rows = AllRows(table.get(), { PR_ROWID, PR_DISPLAY_NAME, PR_ENTRYID });
    ASSERT_EQ(rows.size(), 3u);
    // Numbers are given in the order of adding: Ann 0, Bob 1, Cy 2.
    EXPECT_EQ(rows[0][0].l, 0);
    EXPECT_EQ(rows[2][0].l, 2);
    EXPECT_EQ(rows[2][2].tag, CHANGE_PROP_TYPE(PR_ENTRYID, PT_ERROR));

    // PR_ROWID selects the row to change, so Bob in row 1 becomes Robert and moves from CC to BCC.
    std::vector<std::vector<SPropValue>> modify { { mapitest::Long(PR_ROWID, 1),
        mapitest::Long(PR_RECIPIENT_TYPE, MAPI_BCC), mapitest::Str(PR_DISPLAY_NAME, "Robert") } };
    ASSERT_EQ(m->ModifyRecipients(MODRECIP_MODIFY, list(modify)), S_OK);
    // The row number alone is enough to remove a recipient; row 0 is Ann.
    std::vector<std::vector<SPropValue>> remove { { mapitest::Long(PR_ROWID, 0) } };
    ASSERT_EQ(m->ModifyRecipients(MODRECIP_REMOVE, list(remove)), S_OK);
    std::vector<std::vector<SPropValue>> unknown { { mapitest::Long(PR_ROWID, 7) } };
    // A number no row has is an error, and the check of the rows further down shows that the list
    // was left alone.
    EXPECT_EQ(m->ModifyRecipients(MODRECIP_REMOVE, list(unknown)), MAPI_E_NOT_FOUND);
    std::vector<std::vector<SPropValue>> more { { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO),
        mapitest::Str(PR_DISPLAY_NAME, "Dee") } };
    ASSERT_EQ(m->ModifyRecipients(MODRECIP_ADD, list(more)), S_OK);
    // The table was opened before these edits and nothing has been saved or pumped, so it has to
    // read the current recipients of the open message.
    rows = AllRows(table.get(), { PR_ROWID, PR_DISPLAY_NAME, PR_RECIPIENT_TYPE });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Column(rows, 1), (std::vector<std::string> { "Robert", "Cy", "Dee" }));
    // Rows 1 and 2 are left when Dee is added, yet she gets 3: the next number does not depend on
    // how many rows remain.
    EXPECT_EQ(rows[2][0].l, 3); // row numbers are never reused
    EXPECT_EQ(rows[0][2].l, LONG(MAPI_BCC));
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    std::string id = EntryIdOf(m.get());
    // The message and its table are released before the store they came from is closed.
    m.reset();
    table.reset();

    Reopen();
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id);
    // Robert moved to BCC and Ann was removed, so the To line rebuilt from the file names only Cy
    // and Dee.
    EXPECT_EQ(Get(back.get(), PR_DISPLAY_TO).s, "Cy; Dee");
    EXPECT_EQ(Get(back.get(), PR_DISPLAY_BCC).s, "Robert");
    std::vector<std::vector<SPropValue>> replace { { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_CC),
        mapitest::Str(PR_DISPLAY_NAME, "Eve") } };
    // Flags 0 replaces the whole list instead of adding to it, and numbering begins again, so Eve
    // gets row 0.
    ASSERT_EQ(back->ModifyRecipients(0, list(replace)), S_OK);
    Ref<IMAPITable> t2;
    ASSERT_EQ(back->GetRecipientTable(0, t2.put()), S_OK);
    rows = AllRows(t2.get(), { PR_ROWID, PR_DISPLAY_NAME });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].l, 0);
    EXPECT_EQ(rows[0][1].s, "Eve");
    EXPECT_EQ(Get(back.get(), PR_DISPLAY_TO).s, "");
}

TEST_F(MessagesTest, SubmitMovesToTheOutboxAndCallsTheTransport)
{
    Ref<IMAPIFolder> outbox = MakeFolder(root.get(), "Outbox");
    std::string outboxId = EntryIdOf(outbox.get());
    // Submitting finds its target folder through this store property, so it has to be set before
    // SubmitMessage.
    ASSERT_EQ(Set(store.get(), BinaryProp(PR_IPM_OUTBOX_ENTRYID, outboxId)), S_OK);
    std::vector<std::string> submitted;
    StoreHooks hooks;
    hooks.submitted = [&](IMsgStore*, ULONG cb, LPENTRYID eid) {
        // Copies the identifier, so the test does not depend on the caller's buffer after the hook
        // returns.
        submitted.emplace_back(reinterpret_cast<char*>(eid), cb);
    };
    SetStoreHooks(hooks);
    Ref<IMessage> m;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
    ASSERT_EQ(Set(m.get(), mapitest::Str(PR_SUBJECT, "to send")), S_OK);
    // Refused for lack of recipients, but the message stays usable: the same object is submitted
    // below once it has one.
    EXPECT_EQ(m->SubmitMessage(0), MAPI_E_NO_RECIPIENTS);
    SPropValue to[2] = { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO), mapitest::Str(PR_DISPLAY_NAME, "Ann") };
    // One entry, made of a reserved 0, a count of 2 values and the pointer to them.
    SizedADRLIST(1, al) = { 1, { { 0, 2, to } } };
    ASSERT_EQ(m->ModifyRecipients(MODRECIP_ADD, reinterpret_cast<LPADRLIST>(&al)), S_OK);
    // The test never calls SaveChanges; the submission itself stores the message, which has an
    // entry identifier afterwards.
    ASSERT_EQ(m->SubmitMessage(0), S_OK);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0], EntryIdOf(m.get()));
    // The open message object must show its new parent at once, without being opened again.
    EXPECT_EQ(Get(m.get(), PR_PARENT_ENTRYID).s, outboxId);
    EXPECT_EQ(Get(m.get(), PR_MESSAGE_FLAGS).l & LONG(MSGFLAG_SUBMIT), LONG(MSGFLAG_SUBMIT));
    EXPECT_EQ(Get(outbox.get(), PR_CONTENT_COUNT).l, 1);
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_COUNT).l, 0);
    // A message that is already submitted cannot be queued twice.
    EXPECT_EQ(m->SubmitMessage(0), MAPI_E_SUBMITTED);

    // The spooler's view: the outgoing queue, and a submission taken back.
    Ref<IMAPITable> queue;
    ASSERT_EQ(store->GetOutgoingQueue(0, queue.put()), S_OK);
    EXPECT_EQ(Column(AllRows(queue.get(), { PR_SUBJECT }), 0), (std::vector<std::string> { "to send" }));
    std::string id = EntryIdOf(m.get());
    ASSERT_EQ(
        store->AbortSubmit(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()), 0), S_OK);
    // The first abort took the message out of the queue, so the second finds nothing to take back.
    EXPECT_EQ(store->AbortSubmit(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()), 0),
        MAPI_E_NOT_IN_QUEUE);
    // The queue table was opened before the abort and drops the row when the pump runs.
    HrDispatchNotifications(0);
    EXPECT_TRUE(AllRows(queue.get(), { PR_SUBJECT }).empty());
    // The hook refers to the local vector submitted, so it is removed before that goes away.
    SetStoreHooks({});
}

TEST_F(MessagesTest, CopyAndMoveMessagesBetweenFolders)
{
    Ref<IMAPIFolder> other = MakeFolder(root.get(), "Other");
    std::string a = SaveMessage(inbox.get(), "a", 1);
    std::string b = SaveMessage(inbox.get(), "b", 2);
    SBinary bins[2] = { { static_cast<ULONG>(a.size()), reinterpret_cast<LPBYTE>(a.data()) },
        { static_cast<ULONG>(b.size()), reinterpret_cast<LPBYTE>(b.data()) } };
    // Both lists share the array: one covers only a, two covers a and b.
    ENTRYLIST one { 1, &bins[0] }, two { 2, bins };
    ASSERT_EQ(inbox->CopyMessages(&two, nullptr, other.get(), 0, nullptr, 0), S_OK);
    // The copy leaves 2 messages in each folder. Moving a then makes it 1 in the inbox and 3 in
    // the other folder.
    ASSERT_EQ(inbox->CopyMessages(&one, nullptr, other.get(), 0, nullptr, MESSAGE_MOVE), S_OK);
    EXPECT_EQ(Get(inbox.get(), PR_CONTENT_COUNT).l, 1);
    EXPECT_EQ(Get(other.get(), PR_CONTENT_COUNT).l, 3);
    // A move keeps the entry identifier: the one taken before it still opens the message, now with
    // the other folder as parent.
    Ref<IMessage> moved = OpenAs<IMessage>(store.get(), a);
    EXPECT_EQ(Get(moved.get(), PR_PARENT_ENTRYID).s, EntryIdOf(other.get()));
    // The moved message is no longer in the inbox.
    EXPECT_EQ(inbox->CopyMessages(&one, nullptr, other.get(), 0, nullptr, MESSAGE_MOVE), MAPI_E_NOT_FOUND);
    Ref<IMAPITable> t;
    ASSERT_EQ(other->GetContentsTable(0, t.put()), S_OK);
    SizedSSortOrderSet(1, bySubject) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
    ASSERT_EQ(t->SortTable(LPSSORTORDERSET_OF(bySubject), 0), S_OK);
    // The two rows named "a" are the copy and the moved original, so the move did not replace the
    // copy.
    EXPECT_EQ(Column(AllRows(t.get(), { PR_SUBJECT }), 0), (std::vector<std::string> { "a", "a", "b" }));
}

// Store-wide advise: object notifications for every change, and new mail for a message that
// arrives unread (not one the user composes).
TEST_F(MessagesTest, StoreAdviseReportsObjectsAndNewMail)
{
    RecordingSink sink;
    ULONG conn = 0;
    // A null entry identifier subscribes to the whole store instead of one object.
    ASSERT_EQ(
        store->Advise(0, nullptr, fnevNewMail | fnevObjectCreated | fnevObjectDeleted, &sink, &conn), S_OK);
    std::string arrived = SaveMessage(inbox.get(), "arrived", 1, 0);
    {
        Ref<IMessage> draft;
        ASSERT_EQ(inbox->CreateMessage(nullptr, 0, draft.put()), S_OK);
        // Saved with the default flags of a new message, which include MSGFLAG_READ and
        // MSGFLAG_UNSENT, so it counts as composed and brings no new-mail event.
        ASSERT_EQ(draft->SaveChanges(0), S_OK);
    }
    HrDispatchNotifications(0);
    std::vector<ULONG> types;
    for (const auto& e : sink.events)
        types.push_back(e.type);
    // The unread message gives two events, creation first and then new mail; the draft gives only
    // its creation.
    EXPECT_EQ(types, (std::vector<ULONG> { fnevObjectCreated, fnevNewMail, fnevObjectCreated }));
    ASSERT_GE(sink.events.size(), 2u);
    // The new-mail event carries the identifier of the message, so a client can open it directly.
    EXPECT_EQ(sink.events[1].entry, arrived);
    ASSERT_EQ(store->Unadvise(conn), S_OK);
    SaveMessage(inbox.get(), "after unadvise", 2, 0);
    HrDispatchNotifications(0);
    // The save after Unadvise adds nothing, so the count stays at the 3 events seen before.
    EXPECT_EQ(sink.events.size(), types.size());
}

TEST_F(MessagesTest, ContentsTableRestrictsOnStoredAndComputedValues)
{
    SaveMessage(inbox.get(), "read one", 1, MSGFLAG_READ);
    SaveMessage(inbox.get(), "unread one", 2, 0);
    SaveMessage(inbox.get(), "unread two", 3, 0);
    Ref<IMAPITable> table;
    ASSERT_EQ(inbox->GetContentsTable(0, table.put()), S_OK);
    SRestriction unread {};
    unread.rt = RES_BITMASK;
    // BMR_EQZ keeps rows where the flags masked with MSGFLAG_READ are zero, which means the unread
    // ones.
    unread.res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    ASSERT_EQ(table->Restrict(&unread, 0), S_OK);
    SizedSSortOrderSet(1, byDate) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
    ASSERT_EQ(table->SortTable(LPSSORTORDERSET_OF(byDate), 0), S_OK);
    EXPECT_EQ(Column(AllRows(table.get(), { PR_SUBJECT }), 0),
        (std::vector<std::string> { "unread two", "unread one" }));
    // The restriction below points at this value, so it must still exist when Restrict is called.
    SPropValue two = mapitest::Str(PR_SUBJECT, "unread two");
    SRestriction bySubject {};
    bySubject.rt = RES_PROPERTY;
    bySubject.res.resProperty = { RELOP_EQ, PR_SUBJECT, &two };
    // Takes the place of the unread filter rather than adding to it.
    ASSERT_EQ(table->Restrict(&bySubject, 0), S_OK);
    auto rows = AllRows(table.get(), { PR_SUBJECT, PR_MESSAGE_FLAGS });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].s, "unread two");
    // Marking the last unread one read takes it out of the unread view at the next pump.
    ASSERT_EQ(table->Restrict(&unread, 0), S_OK);
    EXPECT_EQ(AllRows(table.get(), { PR_SUBJECT }).size(), 2u);
    // A null list with flags 0 marks everything in the folder read, which empties the unread view
    // of its 2 rows.
    ASSERT_EQ(inbox->SetReadFlags(nullptr, 0, nullptr, 0), S_OK);
    HrDispatchNotifications(0);
    EXPECT_EQ(AllRows(table.get(), { PR_SUBJECT }).size(), 0u);
}

// A reader that fell behind the trimmed change log starts its tables over (TABLE_CHANGED) and
// shows the store as it is.
TEST_F(MessagesTest, TableBehindTheTrimmedChangeLogReloads)
{
    std::string id = SaveMessage(inbox.get(), "toggled", 1);
    Ref<IMAPITable> table;
    ASSERT_EQ(inbox->GetContentsTable(0, table.put()), S_OK);
    RecordingSink sink;
    ULONG conn = 0;
    // The subscription is in place before the other writer starts, so this reader's position in
    // the log lies before all of its changes.
    ASSERT_EQ(table->Advise(fnevTableModified, &sink, &conn), S_OK);
    {
        // Another writer makes more changes than the log keeps, then a later opening trims it.
        StoreDb other;
        ASSERT_TRUE(other.Open(path).ok());
        std::vector<ObjectId> ids;
        ObjectId inboxId = 0;
        ASSERT_TRUE(other.FindFolder(other.rootFolder(), "Inbox", inboxId).ok());
        ASSERT_TRUE(other.ListMessages(inboxId, {}, ids).ok());
        ASSERT_EQ(ids.size(), 1u);
        // One transaction around the whole loop makes the changes appear together and spares a
        // commit for each of them.
        Transaction tx(other.db());
        // Runs kChangeLogKept + 2 times, more than the log keeps. The message starts unread and
        // the even steps set it read, so every step is a real change of the flags.
        for (std::int64_t n = 0; n <= kChangeLogKept + 1; ++n)
            ASSERT_TRUE(other.SetMessageFlags(ids[0], (n % 2) ? 0 : MSGFLAG_READ).ok());
        ObjectId extra = 0;
        // Adds a second message, so the reloaded table has something new to show.
        ASSERT_TRUE(other.InsertMessage(inboxId, 0, extra).ok());
        ASSERT_TRUE(
            other.SaveMessage(extra, { { PR_SUBJECT, DbValue::String("late") } }, ChangeKind::Created).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    {
        // Opening the file is what trims the log; the object is not used for anything else.
        StoreDb trimmer;
        ASSERT_TRUE(trimmer.Open(path).ok());
    }
    HrDispatchNotifications(0);
    ASSERT_FALSE(sink.events.empty());
    // With the entries it needed gone, the reader cannot report single rows, so the first event
    // tells the client to read the whole table again.
    EXPECT_EQ(sink.events.front().tableEvent, TABLE_CHANGED);
    // "toggled" and "late", both read from the store itself.
    EXPECT_EQ(AllRows(table.get(), { PR_SUBJECT }).size(), 2u);
    table->Unadvise(conn);
}

} // namespace
