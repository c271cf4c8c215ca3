// The resource functions over registered tables: finding by integer and "#n" names, loading and
// locking bytes, table order, and LoadString's copying, truncation and missing ids.
#include "win/Resource.h"

#include "win/Application.h"
#include "win/ResourceTable.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks how registered tables of bytes are searched by module, id and type, and how strings are
// copied out of them. The fixture clears the tables, which are global, and registers one fixed
// table before each test. A lookup then goes from FindResource through LoadResource and
// LockResource to the bytes, while LoadString does it in one call. Some tests add a second table
// to show which entry wins.
char g_foreign; // an address that is no module handle

const BYTE kHello[] = { 'h', 0xC3, 0xA9, 'l', 'l', 'o' }; // "héllo" in UTF-8
const BYTE kDialog[] = { 1, 2, 3, 4 };
const BYTE kOther[] = { 'o', 't', 'h', 'e', 'r' };

// Each entry is type, id, bytes and size; type 6 is a string and 5 a dialog. Strings are stored
// under their own id and without a terminator, so the size alone tells their length. Id 6 is
// present but empty.
const tlv::win::ResourceEntry kTable[] = {
    { 6, 5, kHello, sizeof kHello },
    { 6, 6, nullptr, 0 },
    { 5, 100, kDialog, sizeof kDialog },
};
const tlv::win::ResourceEntry kLater[] = {
    { 6, 5, kOther, sizeof kOther }, // shadowed by the first table
    { 6, 7, kOther, sizeof kOther },
};

class ResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        tlv::win::ClearResourceTables();
        tlv::win::RegisterResourceTable(kTable, std::size(kTable));
    }
    void TearDown() override { tlv::win::ClearResourceTables(); }
};

TEST_F(ResourceTest, FindLoadLockAndSize)
{
    HMODULE self = GetModuleHandle(nullptr);
    ASSERT_NE(self, nullptr);
    // A null module means the program itself, so both handles have to give the same result.
    for (HMODULE module : { self, HMODULE(nullptr) }) {
        HRSRC res = FindResource(module, MAKEINTRESOURCE(100), RT_DIALOG);
        ASSERT_NE(res, nullptr);
        HGLOBAL mem = LoadResource(module, res);
        ASSERT_NE(mem, nullptr);
        const void* bytes = LockResource(mem);
        ASSERT_NE(bytes, nullptr);
        // Asserted before the comparison, which would otherwise read beyond a shorter resource.
        ASSERT_EQ(SizeofResource(module, res), sizeof kDialog);
        EXPECT_EQ(std::memcmp(bytes, kDialog, sizeof kDialog), 0);
        // FreeResource reports success as FALSE, as Win32 documents it.
        EXPECT_FALSE(FreeResource(mem));
    }
    // The same handle must come back whether the id is given as an integer or as "#100", and the
    // type accepts both forms as well.
    EXPECT_EQ(FindResource(self, "#100", RT_DIALOG), FindResource(self, MAKEINTRESOURCE(100), RT_DIALOG));
    EXPECT_EQ(FindResource(self, "#100", "#5"), FindResource(self, MAKEINTRESOURCE(100), RT_DIALOG));
}

TEST_F(ResourceTest, WhatIsNotFound)
{
    HMODULE self = GetModuleHandle(nullptr);
    struct Case {
        const char* name;
        HMODULE module;
        LPCSTR id;
        LPCSTR type;
    } cases[] = {
        { "wrong type", self, MAKEINTRESOURCE(100), RT_MENU },
        { "missing id", self, MAKEINTRESOURCE(101), RT_DIALOG },
        { "string name", self, "ABOUTBOX", RT_DIALOG },
        { "malformed number name", self, "#10x", RT_DIALOG },
        { "empty number name", self, "#", RT_DIALOG },
        { "null name", self, nullptr, RT_DIALOG },
        { "foreign module handle", reinterpret_cast<HMODULE>(&g_foreign), MAKEINTRESOURCE(100), RT_DIALOG },
    };
    // The module, id and type must all match. A "#" name has to be a whole number, so "#10x" is
    // not read as 10.
    for (const Case& c : cases)
        EXPECT_EQ(FindResource(c.module, c.id, c.type), nullptr) << c.name;
    EXPECT_EQ(LoadResource(self, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(self, nullptr), 0u);
}

TEST_F(ResourceTest, EarlierTablesWinAndTablesRegisterOnce)
{
    tlv::win::RegisterResourceTable(kLater, std::size(kLater));
    // The first table is registered again after kLater. Id 5 must still give its 6 bytes and not
    // the 5 of "other", while id 7, which only kLater has, is found there.
    tlv::win::RegisterResourceTable(kTable, std::size(kTable));
    char buf[32];
    EXPECT_EQ(LoadString(nullptr, 5, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "h\xC3\xA9llo");
    EXPECT_EQ(LoadString(nullptr, 7, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "other");
}

TEST_F(ResourceTest, LoadStringCopiesWholeCharacters)
{
    struct Case {
        const char* name;
        UINT id;
        int cchMax;
        int result;
        // cchMax counts bytes and includes the terminator. With 3 there is room for 2, but the
        // second byte is the first half of a two-byte character, so only "h" is copied. The last
        // id has 5 in its low 16 bits and must not be shortened to it.
        std::string text;
    } cases[] = {
        { "whole string", 5, 32, 6, "h\xC3\xA9llo" },
        { "exact fit", 5, 7, 6, "h\xC3\xA9llo" },
        { "cut after a character", 5, 5, 4, "h\xC3\xA9l" },
        { "cut would split a character", 5, 3, 1, "h" },
        { "room for the terminator only", 5, 1, 0, "" },
        { "empty string", 6, 32, 0, "" },
        { "missing id", 99, 32, 0, "" },
        { "id beyond 16 bits", 0x10005, 32, 0, "" },
    };
    for (const Case& c : cases) {
        char buf[32];
        // Filled with letters, so the terminator found below must come from LoadString, also when
        // the result is 0.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(LoadString(nullptr, c.id, buf, c.cchMax), c.result) << c.name;
        EXPECT_EQ(std::string(buf), c.text) << c.name;
    }
    // With no room at all not even a terminator may be written.
    char untouched = 'x';
    EXPECT_EQ(LoadString(nullptr, 5, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
}

} // namespace
