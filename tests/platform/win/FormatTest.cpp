// Tests of wsprintf-style formatting: Windows widths of %l, padding, flags, the 1024-byte limit.
#include "win/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Compares the text produced by the fixed-buffer, caller-sized and std::string forms of the
// formatter with expected strings. Wsprintf passes its arguments on to wvsprintf and also checks
// that the returned count equals the stored length, so the table rows test both at once. The
// tables format while their arrays are being initialised, and the loops afterwards report a
// mismatch by row name. Tests of limits call wsprintf and wnsprintf directly, since they inspect
// the bytes around the text.
std::string Wsprintf(const char* fmt, ...)
{
    char buf[WSPRINTF_LIMIT];
    va_list args;
    va_start(args, fmt);
    int n = wvsprintf(buf, fmt, args);
    va_end(args);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    return buf;
}

} // namespace

TEST(Format, StatusCodeLineUsesThirtyTwoBitLong)
{
    EXPECT_EQ(Wsprintf("%08lX %s", 0x80040113UL, "x"), "80040113 x");
    EXPECT_EQ(Wsprintf("%08lX", static_cast<ULONG>(0x113)), "00000113");
    // A negative LONG printed with %lu stays a 32-bit value, not a sign-extended 64-bit one.
    EXPECT_EQ(Wsprintf("%lu %ld", static_cast<LONG>(-1), static_cast<LONG>(-1)), "4294967295 -1");
    // As 32 bits -2 is fffffffe; a value widened to 64 bits would print sixteen digits.
    EXPECT_EQ(Wsprintf("%lx", static_cast<LONG>(-2)), "fffffffe");
}

TEST(Format, TableOfConversions)
{
    struct Case {
        const char* name;
        std::string got;
        const char* want;
    };
    // Width counts the whole field: %05d of -42 is the sign, two zeros and two digits, and %#06x
    // spends two of its six places on 0x. Precision cuts before width pads, so %5.2s makes ab and
    // then adds three spaces. The h prefix keeps the low 16 bits: 0x1FFFF becomes 0xFFFF, which is
    // -1 signed and 65535 unsigned.
    const Case cases[] = {
        { "date one-digit day", Wsprintf("%2d/%02d/%02d", 7, 3, 1994), " 7/03/1994" },
        { "date two-digit day", Wsprintf("%2d/%02d/%02d", 20, 12, 1994), "20/12/1994" },
        { "time", Wsprintf("%02d:%02d:%02d", 14, 3, 5), "14:03:05" },
        { "negative keeps sign before zeros", Wsprintf("%05d", -42), "-0042" },
        { "negative in width", Wsprintf("[%5d]", -42), "[  -42]" },
        { "negative wider than width", Wsprintf("%2d", -123), "-123" },
        { "int minimum", Wsprintf("%d", static_cast<int>(INT32_MIN)), "-2147483648" },
        { "left-aligned number ignores zero", Wsprintf("[%-05d]", 42), "[42   ]" },
        { "%i", Wsprintf("%i", 17), "17" },
        { "%u", Wsprintf("%u", 3000000000u), "3000000000" },
        { "hex lower and upper", Wsprintf("%x %X", 0xabcu, 0xabcu), "abc ABC" },
        { "alternate hex", Wsprintf("%#x %#X", 0x1fu, 0x1fu), "0x1f 0X1F" },
        { "alternate hex with zero pad", Wsprintf("%#06x", 0x1fu), "0x001f" },
        { "alternate hex of zero", Wsprintf("%#x", 0u), "0" },
        { "number precision", Wsprintf("%.3d", 7), "007" },
        { "short prefix", Wsprintf("%hd %hu", 0x1FFFF, 0x1FFFF), "-1 65535" },
        { "left string", Wsprintf("[%-5s]", "ab"), "[ab   ]" },
        { "right string", Wsprintf("[%5s]", "ab"), "[   ab]" },
        { "string precision", Wsprintf("[%5.2s]", "abcdef"), "[   ab]" },
        { "left string precision", Wsprintf("[%-5.2s]", "abcdef"), "[ab   ]" },
        { "far string prefix ignored", Wsprintf("file %Fs(%d)", "a.cpp", 12), "file a.cpp(12)" },
        { "null string", Wsprintf("%s", static_cast<const char*>(nullptr)), "(null)" },
        { "char", Wsprintf("%c%c", 'o', 'k'), "ok" },
        { "char in width", Wsprintf("[%3c]", 'z'), "[  z]" },
        { "percent", Wsprintf("100%%"), "100%" },
        { "unknown conversion prints its letter", Wsprintf("%y"), "y" },
        { "trailing percent dropped", Wsprintf("a%"), "a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Format, WsprintfStopsAt1023CharactersAndFormatDoesNot)
{
    std::string big(3000, 'a');
    // The 16 spare bytes keep an overrun inside the array, where it shows as a changed '#'.
    char buf[WSPRINTF_LIMIT + 16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(wsprintf(buf, "%s", big.c_str()), 1023);
    EXPECT_EQ(buf[1023], '\0');
    EXPECT_EQ(buf[1024], '#') << "wrote past the 1024-byte buffer";
    EXPECT_EQ(tlv::win::Format("%s-%d", big.c_str(), 5), big + "-5");
}

TEST(Format, CutNeverSplitsAUtf8Sequence)
{
    // 1022 ASCII bytes then a two-byte character: the character does not fit, so it is left out whole.
    std::string text(1022, 'a');
    text += "\xC3\xA9";
    char buf[WSPRINTF_LIMIT];
    // The limit leaves room for 1023 bytes of text, and 1022 + 2 is 1024. A plain byte cut would
    // keep \xC3 alone, which is not valid UTF-8.
    EXPECT_EQ(wsprintf(buf, "%s", text.c_str()), 1022);
    EXPECT_EQ(std::string(buf), std::string(1022, 'a'));
}

TEST(Format, SizedFormStopsAtTheCallersBuffer)
{
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // Size 5 means four characters and the terminator, so "key=12345" ends after the equals sign
    // and buf[5] stays untouched.
    EXPECT_EQ(wnsprintf(buf, 5, "%s=%d", "key", 12345), 4);
    EXPECT_STREQ(buf, "key=");
    EXPECT_EQ(buf[5], '#');
    EXPECT_EQ(wnsprintf(buf, sizeof buf, "%d", 7), 1);
    EXPECT_STREQ(buf, "7");
    EXPECT_EQ(wnsprintf(buf, 0, "x"), -1);
    EXPECT_STREQ(buf, "7") << "a zero size stores nothing";
}

TEST(Format, WideConversionsWriteUtf8)
{
    const char16_t wide[] = u"Grüße 😀";
    struct Case {
        const char* name;
        std::string got;
        const char* want;
    };
    // 0xD800 is the first half of a surrogate pair with no second half after it; it comes out as
    // U+FFFD, bytes EF BF BD.
    const char16_t lone[] = { u'a', 0xD800, u'b', 0 };
    // The text before the emoji is six UTF-16 units and the emoji takes two, so a precision of 7
    // would end inside the pair and the output stops after six. The expected lone-surrogate text
    // is written as two literals because a b directly after \xBD would be read as another hex
    // digit.
    const Case cases[] = {
        { "%S", Wsprintf("%S", wide), "Grüße 😀" },
        { "%ls", Wsprintf("[%ls]", u"ab"), "[ab]" },
        { "precision counts UTF-16 units", Wsprintf("%.3S", wide), "Grü" },
        { "precision never splits a pair", Wsprintf("%.7S", wide), "Grüße " },
        { "lone surrogate", Wsprintf("%S", lone),
            "a\xEF\xBF\xBD"
            "b" },
        { "wide char", Wsprintf("%C%lc", static_cast<int>(u'ä'), static_cast<int>(u'x')), "äx" },
        { "null wide string", Wsprintf("%S", static_cast<const char16_t*>(nullptr)), "(null)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}
