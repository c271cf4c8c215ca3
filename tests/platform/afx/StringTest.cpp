// Tests of CString: substrings and searches at their bounds, Windows formatting widths, the
// buffer protocol, case changes on UTF-8 text, trimming, comparison and %1 message formatting.
#include "afx/Afx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(StringTest, SubstringsClampLikeTheClassLibrary)
{
    // Out-of-range arguments are clamped, never an error. A negative start becomes 0 but keeps its
    // count, so Mid(-2, 3) gives "abc" and not "a". For Mid(1, 0x7FFFFFFF) the sum of start and
    // count does not fit in 32 bits, so the count has to be limited without relying on that sum.
    const CString s("abcdef");
    struct Case {
        const char* name;
        // The substring calls run while the array is built, before the loop, so the loop only
        // compares stored results.
        CString actual;
        const char* expected;
    } cases[] = {
        { "Mid inside", s.Mid(2, 3), "cde" },
        { "Mid count past end", s.Mid(4, 10), "ef" },
        { "Mid start past end", s.Mid(9, 2), "" },
        { "Mid negative start", s.Mid(-2, 3), "abc" },
        { "Mid negative count", s.Mid(1, -1), "" },
        { "Mid huge count", s.Mid(1, 0x7FFFFFFF), "bcdef" },
        { "Mid to end", s.Mid(3), "def" },
        { "Mid to end from past end", s.Mid(7), "" },
        { "Left inside", s.Left(2), "ab" },
        { "Left past end", s.Left(99), "abcdef" },
        { "Left negative", s.Left(-1), "" },
        { "Right inside", s.Right(2), "ef" },
        { "Right past end", s.Right(99), "abcdef" },
        { "Right negative", s.Right(-3), "" },
        { "SpanIncluding", CString("2024-abc").SpanIncluding("0123456789"), "2024" },
        { "SpanIncluding none", CString("x1").SpanIncluding("0123456789"), "" },
        { "SpanExcluding", CString("name;rest").SpanExcluding(";,"), "name" },
        { "SpanExcluding no stop", CString("name").SpanExcluding(";"), "name" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.actual, c.expected) << c.name;
}

TEST(StringTest, FindsFromAnIndex)
{
    // The dots are at 1 and 3. The start index is itself searched, and a result counts from the
    // beginning of the string, so Find('.', 3) gives 3 and not 0. FindOneOf("cb") gives 2, the b,
    // because the order of the text decides and not the order of the set.
    const CString s("a.b.c");
    struct Case {
        const char* name;
        int actual;
        int expected;
    } cases[] = {
        { "char", s.Find('.'), 1 },
        { "char from index", s.Find('.', 2), 3 },
        { "char from its own index", s.Find('.', 3), 3 },
        { "char from past last", s.Find('.', 4), -1 },
        { "char from past end", s.Find('.', 50), -1 },
        { "char from negative", s.Find('a', -5), 0 },
        { "missing char", s.Find('z'), -1 },
        { "substring", s.Find("b.c"), 2 },
        { "substring from index", s.Find(".", 2), 3 },
        { "substring past last", s.Find("a", 1), -1 },
        { "empty substring", s.Find(""), 0 },
        { "reverse", s.ReverseFind('.'), 3 },
        { "reverse missing", s.ReverseFind('z'), -1 },
        { "one of", s.FindOneOf("cb"), 2 },
        { "one of none", s.FindOneOf("xyz"), -1 },
        { "in empty", CString().Find('a'), -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(StringTest, FormatUsesWindowsWidths)
{
    struct Case {
        const char* name;
        CString actual;
        const char* expected;
    };
    // Arguments are taken by value and passed on with their own types, so a CString reaches Format
    // as an object and not as a pointer to its text.
    auto format = [](auto... args) {
        CString s;
        s.Format(args...);
        return s;
    };
    // The "l" in a format means a 32-bit value, as on Windows, even where long has 64 bits.
    // 0x1FFFFFFFFL keeps only its low 32 bits, 0xFFFFFFFF, which %ld prints as -1.
    const Case cases[] = {
        { "date", format("%2d/%02d/%02d", 5, 3, 1994), " 5/03/1994" },
        { "time", format("%02d:%02d:%02d", 14, 3, 5), "14:03:05" },
        { "status", format("%08lX", 0x8004010FL), "8004010F" },
        { "status padded", format("%08lX", LONG(0x113)), "00000113" },
        { "32-bit long", format("%ld", 0x1FFFFFFFFL), "-1" },
        { "string and char", format("[%s|%c|%-3s]", "ab", 'z', "x"), "[ab|z|x  ]" },
        { "percent", format("100%%"), "100%" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.actual, c.expected) << c.name;
    // The "%-8s" pads the one-letter CString with seven blanks, which shows that width and
    // alignment apply to CString arguments too.
    const CString name("Outbox");
    EXPECT_STREQ(format("folder '%s' %-8s|%d", name, CString("x"), 3), "folder 'Outbox' x       |3")
        << "CString arguments format as their text";
    // wsprintf stops at 1024 characters, so 3000 is well past the point where such a cut would
    // show.
    EXPECT_EQ(format("%s", std::string(3000, 'q').c_str()).GetLength(), 3000)
        << "Format is not cut at the wsprintf limit";
}

TEST(StringTest, BufferProtocolRecomputesTheLength)
{
    CString s("abc");
    // GetBuffer gives room for at least 10 characters. Text written through the pointer does not
    // update the length; ReleaseBuffer without an argument does, by looking for the terminating
    // zero.
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_STREQ(s, "hello");

    // A request of 0 keeps the present text "hello". The zero written at index 2 then makes
    // ReleaseBuffer(-1) measure a length of 2.
    p = s.GetBuffer(0);
    p[2] = '\0';
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_STREQ(s, "he");

    p = s.GetBuffer(8);
    // These eight bytes bring no terminating zero, so the length has to be given to ReleaseBuffer;
    // 3 keeps only "123".
    std::memcpy(p, "12345678", 8);
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "123");

    // Unlike GetBuffer, this sets the length at once, so GetLength is already 4 before anything is
    // written or released.
    p = s.GetBufferSetLength(4);
    EXPECT_EQ(s.GetLength(), 4);
    std::memcpy(p, "wxyz", 4);
    s.ReleaseBuffer(4);
    EXPECT_STREQ(s, "wxyz");
}

TEST(StringTest, CaseChangesLeaveMultibyteSequencesIntact)
{
    // Only the letters A to Z change. Ä, Ö, ß and É keep their bytes in both directions, so "ÉTÉ"
    // becomes "ÉtÉ".
    CString s("ÄBC Ölfaß ÉTÉ");
    s.MakeLower();
    EXPECT_STREQ(s, "Äbc Ölfaß ÉtÉ");
    s.MakeUpper();
    EXPECT_STREQ(s, "ÄBC ÖLFAß ÉTÉ");

    // The reversal goes by character: é has two bytes and € three, and each group keeps its inner
    // order. Reversing single bytes would leave invalid UTF-8.
    CString r("aé€z");
    r.MakeReverse();
    EXPECT_STREQ(r, "z€éa");
    CString ascii("abc");
    ascii.MakeReverse();
    EXPECT_STREQ(ascii, "cba");

    EXPECT_EQ(CString("MiXeD é").CompareNoCase("mixed é"), 0);
    EXPECT_NE(CString("É").CompareNoCase("é"), 0) << "only ASCII letters fold";
}

TEST(StringTest, ComparesAndConcatenates)
{
    const CString a("apple");
    const CString b("banana");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > "apple");
    EXPECT_TRUE("apple" == a);
    EXPECT_TRUE(a != "Apple");
    EXPECT_TRUE(a <= a && a >= "apple");
    EXPECT_LT(a.Compare("b"), 0);
    EXPECT_GT(a.Compare("Apple"), 0) << "case counts in Compare";
    EXPECT_EQ(a.CompareNoCase("APPLE"), 0);
    // A text that is a prefix of the other sorts first once case is ignored.
    EXPECT_LT(a.CompareNoCase("APPLES"), 0);
    EXPECT_LT(a.Collate("banana"), 0);

    CString c = a + ", " + b + '!';
    EXPECT_STREQ(c, "apple, banana!");
    // With a character first, the number is a repeat count, so this adds "---".
    c += CString('-', 3);
    c += "x";
    EXPECT_STREQ(c, "apple, banana!---x");
    EXPECT_STREQ("<" + a, "<apple");

    // The conversion gives a pointer to the text held by the CString, so it must not be used after
    // that object is gone or changed.
    const LPCSTR psz = a;
    EXPECT_STREQ(psz, "apple");
    EXPECT_EQ(a[1], 'p');
    EXPECT_EQ(a.GetAt(4), 'e');
    CString d(a);
    d.SetAt(0, 'A');
    EXPECT_STREQ(d, "Apple");
    EXPECT_STREQ(a, "apple") << "copies are independent";
}

TEST(StringTest, ConstructsEmptiesAndEdits)
{
    EXPECT_TRUE(CString().IsEmpty());
    // The cast picks the constructor that takes a text pointer; a null one gives an empty string.
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    EXPECT_STREQ(CString('z', 2), "zz");
    CString s("text");
    s.Empty();
    EXPECT_EQ(s.GetLength(), 0);

    CString t("  \t padded \r\n");
    t.TrimLeft();
    EXPECT_STREQ(t, "padded \r\n");
    t.TrimRight();
    EXPECT_STREQ(t, "padded");
    CString u("xxcutxx");
    u.TrimLeft('x');
    u.TrimRight("x");
    EXPECT_STREQ(u, "cut");
    CString all("    ");
    all.TrimRight();
    EXPECT_TRUE(all.IsEmpty());

    CString v("a-b-c");
    // Replace returns the number of replacements. The inserted "--" is not searched again, or the
    // call would never finish.
    EXPECT_EQ(v.Replace("-", "--"), 2);
    EXPECT_STREQ(v, "a--b--c");
    // Remove returns how many characters it took out, while Insert and Delete return the new
    // length: "abc" becomes "aXYbc" (5), then "aXYbc!" (6), then "abc!" (4). The index 99 is
    // clamped to the end.
    EXPECT_EQ(v.Remove('-'), 4);
    EXPECT_EQ(v.Insert(1, "XY"), 5);
    EXPECT_EQ(v.Insert(99, '!'), 6);
    EXPECT_STREQ(v, "aXYbc!");
    EXPECT_EQ(v.Delete(1, 2), 4);
    EXPECT_STREQ(v, "abc!");
}

TEST(StringTest, FormatStringsReplacesNumberedArguments)
{
    // The count passed with the array limits it: with 1, %2 gives nothing although a second
    // pointer exists. A percent sign without a number after it, even the last character of the
    // format, is copied unchanged.
    const LPCSTR args[] = { "Open", "MAPI_E_BUSY" };
    struct Case {
        const char* name;
        const char* format;
        int nArgs;
        const char* expected;
    } cases[] = {
        { "two", "%1\n\nError: %2", 2, "Open\n\nError: MAPI_E_BUSY" },
        { "reordered and repeated", "%2 %1 %2", 2, "MAPI_E_BUSY Open MAPI_E_BUSY" },
        { "missing argument is empty", "[%1][%2]", 1, "[Open][]" },
        { "other percents stay", "100% %d %", 2, "100% %d %" },
        { "not recursive", "%1", 1, "Open" },
    };
    for (const Case& c : cases) {
        CString s;
        AfxFormatStrings(s, c.format, args, c.nArgs);
        EXPECT_STREQ(s, c.expected) << c.name;
    }

    // The first argument looks like a placeholder itself. A second pass over the result would turn
    // "%2-x" into "x-x".
    const LPCSTR withPercent[] = { "%2", "x" };
    CString s;
    AfxFormatStrings(s, "%1-%2", withPercent, 2);
    EXPECT_STREQ(s, "%2-x") << "an inserted argument is not scanned again";
}
