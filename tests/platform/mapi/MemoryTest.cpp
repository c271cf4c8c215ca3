// Tests of MAPI buffers and deep copies: linked blocks go with their parent (the sanitizer build
// reports any leak), and copies of every property type own all their data.
#include "MapiTestSupport.h"

#include <cstring>

using namespace mapitest;

namespace {

// Drives the MAPI allocator and the functions built on it that copy property values, strings,
// binary data and row sets. The copy tests mostly build a source in local arrays or MAPI blocks,
// copy it, then change or free the source and read the copy, so memory still shared would show up
// as a wrong value. Blocks linked to a root are released by freeing that root, and a copy made
// without a parent is a root of its own. The one exception is the count-and-copy test, which packs
// the values into a single buffer owned by the caller.
TEST(MemoryTest, LinkedBlocksAreFreedWithTheirParent)
{
    void* root = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(64, &root), S_OK);
    void* child = nullptr;
    for (int i = 0; i < 100; ++i) {
        // child is overwritten on each pass, so the earlier blocks can be reached through root
        // alone. After the loop 100 children and 100 grandchildren hang from it, and the one free
        // of root has to release all 200.
        ASSERT_EQ(MAPIAllocateMore(128, root, &child), S_OK);
        std::memset(child, 0xAB, 128);
        void* grandchild = nullptr;
        // A block linked to a linked block still belongs to the root.
        ASSERT_EQ(MAPIAllocateMore(32, child, &grandchild), S_OK);
        std::memset(grandchild, 0xCD, 32);
    }
    // The block must stay with root: if this call really freed it, freeing root on the next line
    // would release the same memory twice.
    EXPECT_EQ(MAPIFreeBuffer(child), 0u) << "freeing a linked block alone does nothing";
    EXPECT_EQ(MAPIFreeBuffer(root), 0u);
    EXPECT_EQ(MAPIFreeBuffer(nullptr), 0u);
}

TEST(MemoryTest, BadArgumentsAreRefused)
{
    void* p = nullptr;
    EXPECT_EQ(MAPIAllocateMore(8, nullptr, &p), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(MAPIAllocateBuffer(8, nullptr), MAPI_E_INVALID_PARAMETER);
    // A size of zero is a valid request. It still yields a real block, which has to be freed like
    // any other.
    ASSERT_EQ(MAPIAllocateBuffer(0, &p), S_OK);
    EXPECT_NE(p, nullptr);
    MAPIFreeBuffer(p);
}

TEST(MemoryTest, CopiesOfEveryTypeOwnTheirData)
{
    char text[] = "subject";
    WCHAR wide[] = { 'w', 'i', 'd', 'e', 0 };
    BYTE bytes[] = { 1, 0, 2, 0, 3 };
    GUID guid = IID_IMessage;
    LONG longs[] = { 3, -4 };
    // Both elements point at the same characters, so the copy has to follow each pointer rather
    // than copy the pointer array.
    LPSTR strs[] = { text, text };
    SBinary bins[] = { { 5, bytes }, { 2, bytes } };
    SPropValue values[12] {};
    values[0].ulPropTag = PR_SUBJECT;
    values[0].Value.lpszA = text;
    values[1].ulPropTag = CHANGE_PROP_TYPE(PR_SUBJECT, PT_UNICODE);
    values[1].Value.lpszW = wide;
    values[2].ulPropTag = PR_ENTRYID;
    // The count, 5 here, governs the copy. Going by string length would stop at the zero after the
    // first byte.
    values[2].Value.bin = { sizeof bytes, bytes };
    values[3].ulPropTag = PROP_TAG(PT_CLSID, 0x6000);
    values[3].Value.lpguid = &guid;
    values[4].ulPropTag = PROP_TAG(PT_MV_LONG, 0x6001);
    values[4].Value.MVl = { 2, longs };
    values[5].ulPropTag = PROP_TAG(PT_MV_STRING8, 0x6002);
    values[5].Value.MVszA = { 2, strs };
    values[6].ulPropTag = PROP_TAG(PT_MV_BINARY, 0x6003);
    values[6].Value.MVbin = { 2, bins };
    values[7].ulPropTag = PR_MESSAGE_DELIVERY_TIME;
    values[7].Value.ft = { 1, 2 };
    values[8].ulPropTag = PROP_TAG(PT_I8, 0x6004);
    values[8].Value.li.QuadPart = -5;
    values[9].ulPropTag = PROP_TAG(PT_DOUBLE, 0x6005);
    values[9].Value.dbl = 2.5;
    values[10].ulPropTag = PR_HASATTACH;
    values[10].Value.b = 1;
    values[11].ulPropTag = CHANGE_PROP_TYPE(PR_BODY, PT_ERROR);
    values[11].Value.err = MAPI_E_NOT_FOUND;

    LPSPropValue copy = nullptr;
    // No parent is passed, so the copy becomes its own root and the single MAPIFreeBuffer at the
    // end releases its strings and arrays too.
    ASSERT_EQ(ScDupPropset(12, values, nullptr, &copy), S_OK);
    // Spoil the originals: the copy must not share any of their memory.
    text[0] = 'X';
    wide[0] = 'X';
    bytes[0] = 99;
    longs[0] = 99;
    // Changes the SBinary element itself, not the bytes it points at, so the array of counts and
    // pointers is shown to be copied as well.
    bins[1].cb = 0;
    guid.Data1 = 0;
    EXPECT_STREQ(copy[0].Value.lpszA, "subject");
    EXPECT_EQ(copy[1].Value.lpszW[0], 'w');
    EXPECT_EQ(copy[2].Value.bin.lpb[0], 1);
    EXPECT_EQ(copy[2].Value.bin.lpb[3], 0) << "binary data may hold NUL bytes";
    EXPECT_TRUE(IsEqualGUID(*copy[3].Value.lpguid, IID_IMessage));
    EXPECT_EQ(copy[4].Value.MVl.lpl[0], 3);
    EXPECT_STREQ(copy[5].Value.MVszA.lppszA[1], "subject");
    EXPECT_EQ(copy[6].Value.MVbin.lpbin[1].cb, 2u);
    EXPECT_EQ(copy[6].Value.MVbin.lpbin[0].lpb[0], 1);
    EXPECT_EQ(copy[7].Value.ft.dwHighDateTime, 2u);
    EXPECT_EQ(copy[8].Value.li.QuadPart, -5);
    EXPECT_EQ(copy[9].Value.dbl, 2.5);
    EXPECT_EQ(copy[11].Value.err, MAPI_E_NOT_FOUND);
    // The twelve values have twelve different types, so this also shows that each of them compares
    // equal to itself.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(LPropCompareProp(&copy[i], &copy[i]), 0);
    MAPIFreeBuffer(copy);
}

TEST(MemoryTest, StringAndBinaryCopiesGoWithTheirParent)
{
    void* root = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(sizeof(SPropValue) * 2, &root), S_OK);
    auto* v = static_cast<LPSPropValue>(root);
    char text[] = "hello";
    ASSERT_EQ(ScCopyStringMore(text, root, &v[0].Value.lpszA), S_OK);
    // The length is given, so the NUL in the middle is plain data: the bytes are 'a', 0, 'b', and
    // index 2 must hold 'b'.
    ASSERT_EQ(ScCopyBinaryMore("a\0b", 3, root, &v[1].Value.bin), S_OK);
    text[0] = 'J';
    EXPECT_STREQ(v[0].Value.lpszA, "hello");
    EXPECT_EQ(v[1].Value.bin.cb, 3u);
    EXPECT_EQ(v[1].Value.bin.lpb[2], 'b');
    LPSTR empty = nullptr;
    // A null source becomes an empty string, not a null pointer, so readers need no null check. It
    // is linked to root and goes with it.
    ASSERT_EQ(ScCopyStringMore(nullptr, root, &empty), S_OK);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(ScCopyBinaryMore(nullptr, 4, root, &v[1].Value.bin), MAPI_E_INVALID_PARAMETER);
    MAPIFreeBuffer(root);
}

TEST(MemoryTest, CountAndCopyIntoOneBlockAgree)
{
    char text[] = "a longer string value";
    // The string takes 22 bytes with its terminator and the binary 37. Neither is a multiple of
    // four, so any rounding must be the same in the count and in the copy.
    BYTE bytes[37] = { 7 };
    SPropValue values[2] = { Str(PR_SUBJECT, text), Bin(PR_ENTRYID, bytes, sizeof bytes) };
    ULONG cb = 0, used = 0;
    ASSERT_EQ(ScCountProps(2, values, &cb), S_OK);
    // Holds exactly the counted size, so a copy that wrote more than ScCountProps promised would
    // run past the end.
    std::vector<BYTE> buffer(cb);
    ASSERT_EQ(ScCopyProps(2, values, buffer.data(), &used), S_OK);
    EXPECT_EQ(used, cb);
    auto* copy = reinterpret_cast<LPSPropValue>(buffer.data());
    EXPECT_STREQ(copy[0].Value.lpszA, text);
    // The copied pointers must lead into the buffer, not back to text or bytes.
    EXPECT_GE(copy[0].Value.lpszA, reinterpret_cast<char*>(buffer.data()));
    EXPECT_LT(copy[1].Value.bin.lpb, buffer.data() + cb);
}

TEST(MemoryTest, RowSetsCopyDeeplyAndFreeWithFreeProws)
{
    LPSRowSet rows = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(2)), reinterpret_cast<void**>(&rows)), S_OK);
    rows->cRows = 2;
    for (ULONG i = 0; i < 2; ++i) {
        SPropValue v[2] = { Long(PR_ROWID, static_cast<LONG>(i)), Str(PR_DISPLAY_NAME, i ? "two" : "one") };
        rows->aRow[i].cValues = 2;
        // Each row's properties are a separate root block, because FreeProws frees every lpProps
        // on its own before the set itself.
        ASSERT_EQ(ScDupPropset(2, v, nullptr, &rows->aRow[i].lpProps), S_OK);
    }
    LPSRowSet copy = nullptr;
    ASSERT_EQ(ScDupRowSet(rows, &copy), S_OK);
    // The source goes before the copy is read, so a row array shared between the two would be used
    // after it was freed.
    FreeProws(rows);
    ASSERT_EQ(copy->cRows, 2u);
    EXPECT_STREQ(copy->aRow[1].lpProps[1].Value.lpszA, "two");
    // An address list has the row set's layout and frees the same way.
    FreePadrlist(reinterpret_cast<LPADRLIST>(copy));
}

} // namespace
