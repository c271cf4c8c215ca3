// Attachments through the provider: by-value data written and read through the IStream of
// OpenProperty (large data in pieces, exact bytes after reopening), by-value data through SetProps
// with embedded NUL bytes, by-reference paths, the attachment table and deletion.
#include "MapiStoreFixture.h"

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// i * 31 alone repeats every 256 bytes, which would make all 64 KB blocks equal. Adding the block
// number tells them apart: byte 0 is 0, byte 65536 is 1.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + i / 65536) & 0xFF);
    return s;
}

// Takes the size from a seek to the end, then reads everything in one call. The result is cut to
// the count really read, so a short read fails the caller's comparison. The stream's position is
// moved: it ends up after the last byte read.
std::string ReadStream(IStream* stm)
{
    ULARGE_INTEGER end {};
    LARGE_INTEGER zero {};
    EXPECT_EQ(stm->Seek(zero, STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(stm->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    std::string out(static_cast<size_t>(end.QuadPart), '\0');
    ULONG got = 0;
    EXPECT_EQ(stm->Read(out.data(), static_cast<ULONG>(out.size()), &got), S_OK);
    out.resize(got);
    return out;
}

// Adds an "Inbox" under the root folder, in which the tests create their messages.
class AttachmentsTest : public MapiStoreTest {
protected:
    void SetUp() override
    {
        MapiStoreTest::SetUp();
        inbox = MakeFolder(root.get(), "Inbox");
    }
    void TearDown() override
    {
        // The folder reference is dropped before the base class takes the store down.
        inbox.reset();
        MapiStoreTest::TearDown();
    }
    Ref<IMAPIFolder> inbox;
};

TEST_F(AttachmentsTest, StreamWritesLargeDataThatReadsBackAfterReopen)
{
    const std::string data = Pattern(300000);
    Ref<IMessage> m;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
    // Starts at 99 so that the 0 expected below must come from CreateAttach; attachment numbers
    // begin at 0.
    ULONG num = 99;
    Ref<IAttach> att;
    ASSERT_EQ(m->CreateAttach(nullptr, 0, &num, att.put()), S_OK);
    EXPECT_EQ(num, 0u);
    SPropValue v[3] = { mapitest::Long(PR_ATTACH_METHOD, ATTACH_BY_VALUE),
        mapitest::Str(PR_ATTACH_FILENAME, "DATA.BIN"), mapitest::Long(PR_RENDERING_POSITION, -1) };
    ASSERT_EQ(att->SetProps(3, v, nullptr), S_OK);
    {
        // The block releases the stream before the attachment is saved.
        Ref<IStream> stm;
        ASSERT_EQ(att->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_CREATE | MAPI_MODIFY,
                      reinterpret_cast<LPUNKNOWN*>(stm.put())),
            S_OK);
        // 300000 bytes make 42 writes of 7000 and a last one of 6000.
        for (size_t at = 0; at < data.size(); at += 7000) {
            ULONG n = static_cast<ULONG>(std::min<size_t>(7000, data.size() - at));
            ULONG written = 0;
            ASSERT_EQ(stm->Write(data.data() + at, n, &written), S_OK);
            ASSERT_EQ(written, n);
        }
    }
    // Saving goes from the inside out: this hands the attachment to the open message, and the
    // message's own save below puts it in the store.
    ASSERT_EQ(att->SaveChanges(0), S_OK);
    // The message already counts the attachment here, before it is saved itself.
    EXPECT_EQ(Get(m.get(), PR_HASATTACH).l, 1);
    EXPECT_EQ(Get(m.get(), PR_MESSAGE_FLAGS).l & LONG(MSGFLAG_HASATTACH), LONG(MSGFLAG_HASATTACH));
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    std::string id = EntryIdOf(m.get());
    // The objects belong to the store session that Reopen ends, so they are released first; the
    // entry id is what finds the message again.
    att.reset();
    m.reset();

    Reopen();
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id, 0);
    Ref<IMAPITable> table;
    ASSERT_EQ(back->GetAttachmentTable(0, table.put()), S_OK);
    auto rows = AllRows(table.get(), { PR_ATTACH_NUM, PR_ATTACH_FILENAME, PR_ATTACH_METHOD, PR_ATTACH_SIZE });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].l, 0);
    EXPECT_EQ(rows[0][1].s, "DATA.BIN");
    EXPECT_EQ(rows[0][2].l, LONG(ATTACH_BY_VALUE));
    // The size may cover more than the data bytes, so only a lower bound is checked.
    EXPECT_GE(rows[0][3].l, LONG(data.size()));
    Ref<IAttach> ro;
    // Message and attachment are opened without MAPI_MODIFY, so the default stream refuses writes,
    // and asking for a writable one fails already in OpenProperty.
    ASSERT_EQ(back->OpenAttach(0, nullptr, 0, ro.put()), S_OK);
    Ref<IStream> stm;
    ASSERT_EQ(
        ro->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, reinterpret_cast<LPUNKNOWN*>(stm.put())),
        S_OK);
    EXPECT_EQ(ReadStream(stm.get()), data);
    ULONG written = 0;
    EXPECT_EQ(stm->Write("x", 1, &written), STG_E_ACCESSDENIED);
    Ref<IStream> rw;
    EXPECT_EQ(ro->OpenProperty(
                  PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_MODIFY, reinterpret_cast<LPUNKNOWN*>(rw.put())),
        MAPI_E_NO_ACCESS);
}

TEST_F(AttachmentsTest, DataByPropertyKeepsNulBytesAndByReferenceKeepsThePath)
{
    // The length of 6 is given because the bytes contain NULs, where a plain C string would end
    // after "a".
    const std::string bytes("a\0b\0\0c", 6);
    Ref<IMessage> m;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
    ULONG n1 = 0, n2 = 0;
    {
        Ref<IAttach> a;
        ASSERT_EQ(m->CreateAttach(nullptr, 0, &n1, a.put()), S_OK);
        // Here the data goes in as a binary property with its own length, without a stream.
        SPropValue v[2]
            = { mapitest::Long(PR_ATTACH_METHOD, ATTACH_BY_VALUE), BinaryProp(PR_ATTACH_DATA_BIN, bytes) };
        ASSERT_EQ(a->SetProps(2, v, nullptr), S_OK);
        ASSERT_EQ(a->SaveChanges(0), S_OK);
    }
    {
        Ref<IAttach> a;
        ASSERT_EQ(m->CreateAttach(nullptr, 0, &n2, a.put()), S_OK);
        // By reference, only the path is kept; no data is set, and the path need not name an
        // existing file for this test.
        SPropValue v[4] = { mapitest::Long(PR_ATTACH_METHOD, ATTACH_BY_REF_RESOLVE),
            mapitest::Long(PR_RENDERING_POSITION, -1),
            mapitest::Str(PR_ATTACH_PATHNAME, "/home/user/README.TXT"),
            mapitest::Str(PR_ATTACH_FILENAME, "README.TXT") };
        ASSERT_EQ(a->SetProps(4, v, nullptr), S_OK);
        ASSERT_EQ(a->SaveChanges(0), S_OK);
    }
    {
        // Created but never saved: not part of the message.
        ULONG n3 = 0;
        Ref<IAttach> a;
        ASSERT_EQ(m->CreateAttach(nullptr, 0, &n3, a.put()), S_OK);
        // The unsaved attachment still takes the next number, 2, but as it is released without
        // SaveChanges the table later shows two rows.
        EXPECT_EQ(n3, 2u);
    }
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    std::string id = EntryIdOf(m.get());
    m.reset();
    Reopen();
    // Opened with the helper's default access, which must allow changes, as an attachment is
    // deleted through it below.
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id);
    Ref<IMAPITable> table;
    ASSERT_EQ(back->GetAttachmentTable(0, table.put()), S_OK);
    auto rows = AllRows(table.get(), { PR_ATTACH_NUM, PR_ATTACH_METHOD, PR_ATTACH_PATHNAME });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1].l, LONG(ATTACH_BY_REF_RESOLVE));
    EXPECT_EQ(rows[1][2].s, "/home/user/README.TXT");
    {
        Ref<IAttach> a;
        ASSERT_EQ(back->OpenAttach(n1, nullptr, MAPI_MODIFY, a.put()), S_OK);
        EXPECT_EQ(Get(a.get(), PR_ATTACH_DATA_BIN).s, bytes);
        EXPECT_EQ(Get(a.get(), PR_ATTACH_NUM).l, LONG(n1));
        // The number is assigned by the provider, so setting it is refused as computed.
        EXPECT_EQ(Set(a.get(), mapitest::Long(PR_ATTACH_NUM, 5)), MAPI_E_COMPUTED);
    }
    // The deletion takes effect in the open message at once: a second try finds nothing, and the
    // table opened earlier shows one row. The store changes only with the SaveChanges below.
    ASSERT_EQ(back->DeleteAttach(n1, 0, nullptr, 0), S_OK);
    EXPECT_EQ(back->DeleteAttach(n1, 0, nullptr, 0), MAPI_E_NOT_FOUND);
    EXPECT_EQ(AllRows(table.get(), { PR_ATTACH_NUM }).size(), 1u);
    ASSERT_EQ(back->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    back.reset();
    table.reset();
    Reopen();
    Ref<IMessage> again = OpenAs<IMessage>(store.get(), id);
    Ref<IAttach> gone;
    // Numbers are not shifted after a deletion: n1 stays unused, and n2 still opens the second
    // attachment.
    EXPECT_EQ(again->OpenAttach(n1, nullptr, 0, gone.put()), MAPI_E_NOT_FOUND);
    Ref<IAttach> kept;
    ASSERT_EQ(again->OpenAttach(n2, nullptr, 0, kept.put()), S_OK);
    EXPECT_EQ(Get(kept.get(), PR_ATTACH_FILENAME).s, "README.TXT");
}

// Rewriting stored data through a stream changes nothing in the store until the message is saved.
TEST_F(AttachmentsTest, StreamChangesStayUnsavedUntilTheMessageIsSaved)
{
    Ref<IMessage> m;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, m.put()), S_OK);
    ULONG num = 0;
    {
        Ref<IAttach> a;
        ASSERT_EQ(m->CreateAttach(nullptr, 0, &num, a.put()), S_OK);
        ASSERT_EQ(Set(a.get(), BinaryProp(PR_ATTACH_DATA_BIN, "original")), S_OK);
        ASSERT_EQ(a->SaveChanges(0), S_OK);
    }
    // This save puts "original" in the store, the state that the other reader must keep seeing.
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    std::string id = EntryIdOf(m.get());
    {
        Ref<IAttach> a;
        ASSERT_EQ(m->OpenAttach(num, nullptr, MAPI_MODIFY, a.put()), S_OK);
        Ref<IStream> stm;
        ASSERT_EQ(a->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_MODIFY,
                      reinterpret_cast<LPUNKNOWN*>(stm.put())),
            S_OK);
        // Overwrites four of the eight bytes at the start; the stream itself shows the mix of new
        // and old at once.
        ASSERT_EQ(stm->Write("ORIG", 4, nullptr), S_OK);
        EXPECT_EQ(ReadStream(stm.get()), "ORIGinal");
    }
    {
        // Another reader sees the stored bytes meanwhile.
        Ref<IMessage> other = OpenAs<IMessage>(store.get(), id, 0);
        Ref<IAttach> a;
        // A separately opened message reads from the store, not from the changes pending in m.
        ASSERT_EQ(other->OpenAttach(num, nullptr, 0, a.put()), S_OK);
        EXPECT_EQ(Get(a.get(), PR_ATTACH_DATA_BIN).s, "original");
    }
    // The attachment was released without a SaveChanges of its own, yet the message's save takes
    // the stream's changes along.
    ASSERT_EQ(m->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    Ref<IMessage> after = OpenAs<IMessage>(store.get(), id, 0);
    Ref<IAttach> a;
    ASSERT_EQ(after->OpenAttach(num, nullptr, 0, a.put()), S_OK);
    // Read through a newly opened message, so the value comes from the store.
    EXPECT_EQ(Get(a.get(), PR_ATTACH_DATA_BIN).s, "ORIGinal");
}

// A message inside an attachment: written with the outer message's save, never listed in the
// folder, read back through PR_ATTACH_DATA_OBJ after reopening.
TEST_F(AttachmentsTest, EmbeddedMessageIsSavedWithItsOuterMessage)
{
    Ref<IMessage> outer;
    ASSERT_EQ(inbox->CreateMessage(nullptr, 0, outer.put()), S_OK);
    ULONG num = 0;
    {
        Ref<IAttach> a;
        ASSERT_EQ(outer->CreateAttach(nullptr, 0, &num, a.put()), S_OK);
        // The method is set first, marking the attachment as one that holds a message instead of
        // bytes.
        ASSERT_EQ(Set(a.get(), mapitest::Long(PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG)), S_OK);
        Ref<IMessage> inner;
        // MAPI_CREATE is needed because the attachment has no inner message yet.
        ASSERT_EQ(a->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, MAPI_CREATE | MAPI_MODIFY,
                      reinterpret_cast<LPUNKNOWN*>(inner.put())),
            S_OK);
        ASSERT_EQ(Set(inner.get(), mapitest::Str(PR_SUBJECT, "the original")), S_OK);
        SPropValue to[2]
            = { mapitest::Long(PR_RECIPIENT_TYPE, MAPI_TO), mapitest::Str(PR_DISPLAY_NAME, "Ann") };
        // One recipient entry with two properties; the array is only borrowed for the call.
        SizedADRLIST(1, al) = { 1, { { 0, 2, to } } };
        ASSERT_EQ(inner->ModifyRecipients(MODRECIP_ADD, reinterpret_cast<LPADRLIST>(&al)), S_OK);
        // Three saves are needed, in this order: the inner message into its attachment, the
        // attachment into the outer message, and last the outer message into the store.
        ASSERT_EQ(inner->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        ASSERT_EQ(a->SaveChanges(0), S_OK);
    }
    ASSERT_EQ(Set(outer.get(), mapitest::Str(PR_SUBJECT, "FW: the original")), S_OK);
    ASSERT_EQ(outer->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    std::string id = EntryIdOf(outer.get());
    outer.reset();
    Reopen();
    Ref<IMAPIFolder> f = OpenAs<IMAPIFolder>(store.get(), EntryIdOf(inbox.get()));
    // Only the outer message counts as folder content.
    EXPECT_EQ(Get(f.get(), PR_CONTENT_COUNT).l, 1);
    Ref<IMessage> back = OpenAs<IMessage>(store.get(), id, 0);
    Ref<IAttach> a;
    ASSERT_EQ(back->OpenAttach(num, nullptr, 0, a.put()), S_OK);
    EXPECT_EQ(Get(a.get(), PR_ATTACH_METHOD).l, LONG(ATTACH_EMBEDDED_MSG));
    Ref<IMessage> inner;
    ASSERT_EQ(
        a->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0, reinterpret_cast<LPUNKNOWN*>(inner.put())),
        S_OK);
    EXPECT_EQ(Get(inner.get(), PR_SUBJECT).s, "the original");
    // PR_DISPLAY_TO was never set; it is derived from the recipient added to the inner message.
    EXPECT_EQ(Get(inner.get(), PR_DISPLAY_TO).s, "Ann");
    // The inner message has no entry id, since it can be reached only through its attachment; the
    // property comes back with an error type in its tag.
    EXPECT_EQ(Get(inner.get(), PR_ENTRYID).tag, CHANGE_PROP_TYPE(PR_ENTRYID, PT_ERROR));
    Ref<IMessage> none;
    Ref<IAttach> plain;
    ULONG n2 = 0;
    // The outer message was opened read-only, so it takes no new attachment.
    ASSERT_EQ(back->CreateAttach(nullptr, 0, &n2, plain.put()), MAPI_E_NO_ACCESS);
}

} // namespace
