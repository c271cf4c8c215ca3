// Tests of the string-table members of CString and the %1 message formatters, over a resource
// table registered by the test.
#include "afx/Afx.h"

#include "win/ResourceTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The € takes three bytes in UTF-8, at offsets 254 to 256, so a read cut at 256 bytes would end
// inside it. The whole text is 254 + 3 + 700 = 957 bytes.
const std::string kLong = std::string(254, 'a') + "€" + std::string(700, 'b'); // the € straddles 256
const std::string kFrame = "%1\n\nError: %2";
const std::string kDate = "%2d/%02d/%02d";
const std::string kOpen = "Cannot open file %1";

const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

// Entries point into the strings above without copying them, so those must be defined first and
// outlive the table. The sizes leave out the terminating zero.
const tlv::win::ResourceEntry kEntries[] = {
    { 6, 100, Bytes(kLong), DWORD(kLong.size()) },
    { 6, 49168, Bytes(kFrame), DWORD(kFrame.size()) },
    { 6, 101, Bytes(kDate), DWORD(kDate.size()) },
    { 6, 49162, Bytes(kOpen), DWORD(kOpen.size()) },
};

class StringResourceTest : public ::testing::Test {
protected:
    void SetUp() override { tlv::win::RegisterResourceTable(kEntries, std::size(kEntries)); }
    void TearDown() override { tlv::win::ClearResourceTables(); }
};

} // namespace

TEST_F(StringResourceTest, LoadsWholeStringsAndFailsOnMissingIds)
{
    // Starting with a text shows that a load replaces the old value instead of appending to it.
    CString s("old");
    ASSERT_TRUE(s.LoadString(49168));
    EXPECT_STREQ(s, kFrame.c_str());
    ASSERT_TRUE(s.LoadString(100));
    EXPECT_EQ(std::string(s), kLong) << "a text longer than the first buffer is loaded whole";
    // A failed load empties the string, so the 957 bytes loaded just before must not remain.
    EXPECT_FALSE(s.LoadString(4242));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(CString(MAKEINTRESOURCE(49162)), kOpen.c_str()) << "a resource id constructs from the table";
}

TEST_F(StringResourceTest, FormatsFromStringIds)
{
    CString s;
    // The unsigned first argument is a string id, not a format text: entry 101 supplies
    // "%2d/%02d/%02d".
    s.Format(101u, 20, 12, 1994);
    EXPECT_STREQ(s, "20/12/1994");

    AfxFormatString1(s, 49162, "/tmp/a b.txt");
    EXPECT_STREQ(s, "Cannot open file /tmp/a b.txt");
    AfxFormatString2(s, 49168, "The folder could not be created.", "MAPI_E_BUSY");
    EXPECT_STREQ(s, "The folder could not be created.\n\nError: MAPI_E_BUSY");
    AfxFormatString1(s, 4242, "x");
    EXPECT_TRUE(s.IsEmpty()) << "a missing format gives an empty text";
}
