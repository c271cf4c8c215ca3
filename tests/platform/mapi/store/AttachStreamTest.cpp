// Tests of attachment data through its stream: bytes written in pieces across chunk borders, seeks
// and sizes, read-only refusal, staging until the data is written to the store, and reading back.
#include "mapi/store/detail/AttachStream.h"

#include "StoreTestSupport.h"

using namespace tlv::mapi::store;
using namespace tlv::mapi::store::testing;

namespace {

// A byte pattern that differs at every chunk border, so a misplaced chunk shows.
std::string Pattern(std::int64_t size)
{
    // i * 7 alone repeats every 256 bytes; adding the chunk number shifts the values by one from
    // each chunk to the next.
    std::string s(static_cast<size_t>(size), '\0');
    for (std::int64_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + i / kBlobChunkSize) & 0xFF);
    return s;
}

// Rewinds first and leaves the position at the end, so a caller that writes afterwards must seek.
// A failed read just ends the loop and shows up as missing bytes in the comparison.
std::string ReadAll(IStream* stm)
{
    LARGE_INTEGER zero {};
    stm->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::string out;
    char buf[10000];
    ULONG n = 0;
    while (SUCCEEDED(stm->Read(buf, sizeof buf, &n)) && n > 0)
        out.append(buf, n);
    return out;
}

// Each test gets a new store file in its own scratch folder.
class AttachStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (mapitest::MakeScratchFolder("mapi-store-tests") / "store.tlvstore").string();
        db = std::make_shared<StoreDb>();
        ASSERT_TRUE(db->Create(path, "S").ok());
    }
    std::string path;
    std::shared_ptr<StoreDb> db;
};

TEST_F(AttachStreamTest, WritesInPiecesReadBackAfterStoreAndReopen)
{
    // Three full chunks and a partial one of 1234 bytes, so the last chunk is short.
    const std::int64_t size = 3 * kBlobChunkSize + 1234;
    std::string data = Pattern(size);
    // Blob 0 with size 0 stands for new data that has no stored copy yet.
    auto att = std::make_shared<AttachData>(db, 0, 0);
    IStream* stm = AttachStream::Create(att, StreamAccess::ReadWrite);
    // Odd-sized writes straddle the chunk borders.
    for (std::int64_t at = 0; at < size; at += 9999) {
        // The last write carries only what remains.
        ULONG n = static_cast<ULONG>(std::min<std::int64_t>(9999, size - at));
        ULONG written = 0;
        ASSERT_EQ(stm->Write(data.data() + at, n, &written), S_OK);
        ASSERT_EQ(written, n);
    }
    ULARGE_INTEGER end {};
    LARGE_INTEGER zero {};
    ASSERT_EQ(stm->Seek(zero, STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(end.QuadPart, static_cast<ULONGLONG>(size));
    EXPECT_TRUE(att->staged());
    EXPECT_EQ(ReadAll(stm), data);

    ObjectId blob = 0;
    {
        // The blob is written inside a transaction, and Committed is called only after the commit
        // succeeded, since it makes the object drop its staged bytes and rely on the stored blob.
        Transaction tx(db->db());
        ASSERT_TRUE(att->WriteToStore(blob).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    att->Committed(blob);
    EXPECT_FALSE(att->staged());
    // The same open stream must now deliver the same bytes from the store.
    EXPECT_EQ(ReadAll(stm), data);
    stm->Release();

    // Closing and reopening makes the next read depend on the file alone.
    db->Close();
    auto reopened = std::make_shared<StoreDb>();
    ASSERT_TRUE(reopened->Open(path).ok());
    // The new object is told both the blob's id and its size.
    auto again = std::make_shared<AttachData>(reopened, blob, size);
    IStream* ro = AttachStream::Create(again, StreamAccess::ReadOnly);
    EXPECT_EQ(ReadAll(ro), data);
    // Starts at 7 so that the 0 checked below must have been set by the refused write.
    ULONG written = 7;
    EXPECT_EQ(ro->Write("x", 1, &written), STG_E_ACCESSDENIED);
    EXPECT_EQ(written, 0u);
    ULARGE_INTEGER small {};
    small.QuadPart = 1;
    EXPECT_EQ(ro->SetSize(small), STG_E_ACCESSDENIED);
    ro->Release();
}

TEST_F(AttachStreamTest, SeekPastEndWriteLeavesZeroGapAndSetSizeTruncates)
{
    auto att = std::make_shared<AttachData>(db, 0, 0);
    IStream* stm = AttachStream::Create(att, StreamAccess::ReadWrite);
    ASSERT_EQ(stm->Write("ab", 2, nullptr), S_OK);
    LARGE_INTEGER to {};
    // The data ends at 2, so writing at 5 leaves offsets 2 to 4 as zeros and makes the size 6.
    to.QuadPart = 5;
    ASSERT_EQ(stm->Seek(to, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(stm->Write("z", 1, nullptr), S_OK);
    // The explicit length is needed because the literal contains NUL bytes.
    EXPECT_EQ(ReadAll(stm), std::string("ab\0\0\0z", 6));
    ULARGE_INTEGER three {};
    // Cuts inside the gap: "ab" and one zero remain.
    three.QuadPart = 3;
    ASSERT_EQ(stm->SetSize(three), S_OK);
    EXPECT_EQ(ReadAll(stm), std::string("ab\0", 3));
    LARGE_INTEGER back {};
    // 3 - 10 is -7, before the start of the data, so the seek is refused.
    back.QuadPart = -10;
    EXPECT_EQ(stm->Seek(back, STREAM_SEEK_END, nullptr), STG_E_INVALIDFUNCTION);

    IStream* clone = nullptr;
    // The clone works on the same data, so it reports the truncated size; it holds its own
    // reference and is released separately.
    ASSERT_EQ(stm->Clone(&clone), S_OK);
    STATSTG st {};
    // Without a name in the result there is no string to free.
    ASSERT_EQ(clone->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 3u);
    clone->Release();
    stm->Release();
}

// Changing stored data stages a copy: the stored value stays as it was until written again.
TEST_F(AttachStreamTest, ChangingStoredDataLeavesTheStoredCopyUntilWritten)
{
    auto first = std::make_shared<AttachData>(db, 0, 0);
    ASSERT_TRUE(first->Replace("original").ok());
    ObjectId blob = 0;
    {
        Transaction tx(db->db());
        ASSERT_TRUE(first->WriteToStore(blob).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    // A second object on the same blob; 8 is the length of "original".
    auto att = std::make_shared<AttachData>(db, blob, 8);
    // Only the first four bytes are replaced; "inal" has to come from the stored copy.
    ASSERT_TRUE(att->Write(0, "ORIG", 4).ok());
    std::string stored;
    // Asking for 100 bytes returns just the 8 that exist.
    ASSERT_TRUE(db->ReadBlob(blob, 0, 100, stored).ok());
    EXPECT_EQ(stored, "original");
    std::string now;
    ASSERT_TRUE(att->Read(0, 100, now).ok());
    EXPECT_EQ(now, "ORIGinal");
}

} // namespace
