// Tests of the lstr* helpers, the identity OEM conversion and in-place case conversion.
#include "win/Strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Runs the string helpers on small stack buffers and checks both the returned pointer or sign and
// the bytes left behind. Tables cover truncation and comparison, while the conversion tests also
// pass one buffer as source and target. Text outside ASCII is UTF-8, so one character can take
// several bytes and the copy limits count bytes.
TEST(Strings, CopyConcatenateAndLength)
{
    char buf[32] = "old contents";
    EXPECT_EQ(lstrcpy(buf, "abc"), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(lstrcat(buf, "def"), buf);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(lstrlen(buf), 6);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
}

TEST(Strings, CopyWithLimitTable)
{
    struct Case {
        const char* name;
        const char* src;
        int max;
        const char* want;
    };
    const Case cases[] = {
        { "fits", "abc", 10, "abc" },
        { "exactly fits with its NUL", "abc", 4, "abc" },
        { "cut to max - 1", "abcdef", 4, "abc" },
        { "one byte holds only the NUL", "abc", 1, "" },
        { "cut before a two-byte character", "ab\xC3\xA9", 4, "ab" },
        { "two-byte character that fits", "ab\xC3\xA9", 5, "ab\xC3\xA9" },
    };
    for (const Case& c : cases) {
        char buf[16];
        // The '#' fill exposes a write past the limit: with max 4 the copy may touch buf[0] to
        // buf[3], and buf[4] must still be '#'.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(lstrcpyn(buf, c.src, c.max), buf) << c.name;
        EXPECT_STREQ(buf, c.want) << c.name;
        EXPECT_EQ(buf[c.max], '#') << c.name << ": wrote past the limit";
    }
    // A limit of 0 has no room even for the NUL, so the old text must survive.
    char untouched[4] = "xyz";
    lstrcpyn(untouched, "abc", 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST(Strings, ComparisonsGiveSigns)
{
    struct Case {
        const char* a;
        const char* b;
        int cmp;
        int cmpi;
    };
    const Case cases[] = {
        { "abc", "abc", 0, 0 },
        { "abc", "ABC", 1, 0 },
        { "abc", "abd", -1, -1 },
        { "ab", "abc", -1, -1 },
        { "Inbox", "inbox", -1, 0 },
        { "ärger", "ÄRGER", 1, 0 },
        { "Ölfarbe", "olfarbe", 1, 1 }, // code-point order, not the language's
        { "", "a", -1, -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result exactly, which pins the values to -1, 0
        // and 1 rather than to any negative or positive number.
        EXPECT_EQ(lstrcmp(c.b, c.a), -c.cmp) << c.b << " vs " << c.a;
        EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " vs " << c.b;
        EXPECT_EQ(lstrcmpi(c.b, c.a), -c.cmpi) << c.b << " vs " << c.a;
    }
}

TEST(Strings, OemConversionIsIdentityEvenInPlace)
{
    char buf[32];
    EXPECT_TRUE(OemToAnsi("Grüße, 日本", buf));
    EXPECT_STREQ(buf, "Grüße, 日本");
    EXPECT_TRUE(AnsiToOem(buf, buf));
    EXPECT_STREQ(buf, "Grüße, 日本");
}

TEST(Strings, CaseConversionInPlace)
{
    char text[] = "Mixed ärger ß Case 1";
    EXPECT_EQ(CharUpper(text), text);
    EXPECT_STREQ(text, "MIXED ÄRGER ß CASE 1") << "ß has no one-character upper case";
    CharLower(text);
    EXPECT_STREQ(text, "mixed ärger ß case 1");
    // 0xC3 starts a two-byte sequence, but the NUL follows at once. The conversion must not take
    // that NUL for the second byte.
    char broken[] = "a\xC3";
    CharUpper(broken);
    EXPECT_STREQ(broken, "A\xC3") << "a cut sequence is kept as it is";
    // A character value passed in place of a pointer is converted itself and returned in the same
    // form, so no memory is read.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharUpper(reinterpret_cast<LPSTR>(std::uintptr_t { 'q' }))),
        std::uintptr_t { 'Q' });
}
