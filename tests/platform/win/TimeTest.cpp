// Tests of file times and SYSTEMTIME: the known date, round trips against the C library's UTC
// calendar, refused fields, ordering, and the clocks.
#include "win/Time.h"

#include <gtest/gtest.h>

#include <ctime>

using tlv::win::FileTimeToU64;
using tlv::win::kUnixEpochFileTime;
using tlv::win::U64ToFileTime;

namespace {

// The C library's own UTC calendar (64-bit time_t reaches before 1970) as the independent oracle.
FILETIME FromUtc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    // Zeroing the whole struct also clears tm_isdst and the fields not set below.
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC whatever TZ says, so the expected value holds in the tests
    // that change the zone.
    std::int64_t unix = ::timegm(&tm);
    // The sum is done in signed 64-bit because dates before 1970 give negative seconds. For 1
    // January 1601 unix is -11644473600, which cancels the epoch constant and leaves 0. A second
    // is 10000000 ticks of 100 ns and a millisecond is 10000.
    return U64ToFileTime(
        static_cast<ULONGLONG>(static_cast<std::int64_t>(kUnixEpochFileTime) + unix * 10000000 + ms * 10000));
}

} // namespace

// New York is five hours behind UTC in December, so a conversion that went through local time
// would show hour 9 instead of 14.
TEST(Time, KnownDateConvertsWithoutTimeZone)
{
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    FILETIME ft = FromUtc(1994, 12, 20, 14, 3, 5);
    SYSTEMTIME st {};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wDay, 20);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wYear, 1994);
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMinute, 3);
    EXPECT_EQ(st.wSecond, 5);
    // Days of the week count from Sunday as 0.
    EXPECT_EQ(st.wDayOfWeek, 2) << "20 December 1994 was a Tuesday";
    FILETIME back {};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
    EXPECT_EQ(FileTimeToU64(back), FileTimeToU64(ft));
    ::unsetenv("TZ");
    ::tzset();
}

// Each case goes from file time to fields and back, so an error in either direction shows up
// against the timegm value.
TEST(Time, RoundTripsAgreeWithTheUtcCalendar)
{
    struct Case {
        const char* name;
        int y, mo, d, h, mi, s, ms;
    };
    // The two 1900 cases lie one millisecond apart, and a 29 February between them would break
    // both. The 2038 case is the first second that no longer fits a signed 32-bit count,
    // 2147483648.
    const Case cases[] = {
        { "first representable moment", 1601, 1, 1, 0, 0, 0, 0 },
        { "century that is not leap", 1900, 2, 28, 23, 59, 59, 999 },
        { "day after it", 1900, 3, 1, 0, 0, 0, 0 },
        { "unix epoch", 1970, 1, 1, 0, 0, 0, 0 },
        { "leap day of a 400-year", 2000, 2, 29, 12, 0, 0, 1 },
        { "past 32-bit unix time", 2038, 1, 19, 3, 14, 8, 500 },
        { "end of year 9999", 9999, 12, 31, 23, 59, 59, 999 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILETIME ft = FromUtc(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        SYSTEMTIME st {};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
        EXPECT_EQ(st.wMinute, c.mi);
        EXPECT_EQ(st.wSecond, c.s);
        EXPECT_EQ(st.wMilliseconds, c.ms);
        st.wDayOfWeek = 6; // ignored on the way back
        FILETIME back {};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        EXPECT_EQ(FileTimeToU64(back), FileTimeToU64(ft));
    }
    // File times count from this moment, so it must come out as exactly zero and not merely
    // survive the round trip.
    EXPECT_EQ(FileTimeToU64(FromUtc(1601, 1, 1, 0, 0, 0)), 0u);
}

TEST(Time, EveryFewDaysOverFourCenturiesMatchesGmtime)
{
    // The walk runs from 1 January 1601 into 2381. A step is 37 days and 3917 seconds: 37 days
    // move the weekday on by two, and the extra 1 h 5 min 17 s shifts the time of day, so dates,
    // weekdays and clock times all vary over the roughly 7700 samples.
    for (std::int64_t unix = -11644473600; unix < 13000000000; unix += 86400 * 37 + 3917) {
        std::tm tm {};
        time_t t = static_cast<time_t>(unix);
        ASSERT_NE(::gmtime_r(&t, &tm), nullptr);
        FILETIME ft = U64ToFileTime(
            static_cast<ULONGLONG>(static_cast<std::int64_t>(kUnixEpochFileTime) + unix * 10000000));
        SYSTEMTIME st {};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        // ASSERT stops at the first mismatch instead of reporting thousands, and the streamed unix
        // value names the instant that failed.
        ASSERT_EQ(st.wYear, tm.tm_year + 1900) << unix;
        ASSERT_EQ(st.wMonth, tm.tm_mon + 1) << unix;
        ASSERT_EQ(st.wDay, tm.tm_mday) << unix;
        ASSERT_EQ(st.wDayOfWeek, tm.tm_wday) << unix;
        // The time of day is compared as one count of seconds, so a wrong hour, minute or second
        // fails the same check.
        ASSERT_EQ(
            st.wHour * 3600 + st.wMinute * 60 + st.wSecond, tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec)
            << unix;
    }
}

TEST(Time, OutOfRangeFieldsAreRefused)
{
    struct Case {
        const char* name;
        SYSTEMTIME st;
    };
    // The SYSTEMTIME initialisers run year, month, day of week, day, hour, minute, second,
    // milliseconds, so the third value is the weekday and plays no part in the refusal. Each case
    // has one thing wrong, and the rest of its fields form a valid date.
    const Case cases[] = {
        { "year before 1601", { 1600, 12, 0, 31, 0, 0, 0, 0 } },
        { "month 13", { 2000, 13, 0, 1, 0, 0, 0, 0 } },
        { "month 0", { 2000, 0, 0, 1, 0, 0, 0, 0 } },
        { "day 0", { 2000, 1, 0, 0, 0, 0, 0, 0 } },
        { "29 February of 1900", { 1900, 2, 0, 29, 0, 0, 0, 0 } },
        { "31 April", { 2001, 4, 0, 31, 0, 0, 0, 0 } },
        { "hour 24", { 2000, 1, 0, 1, 24, 0, 0, 0 } },
        { "minute 60", { 2000, 1, 0, 1, 0, 60, 0, 0 } },
        { "second 60", { 2000, 1, 0, 1, 0, 0, 60, 0 } },
        { "1000 milliseconds", { 2000, 1, 0, 1, 0, 0, 0, 1000 } },
    };
    for (const Case& c : cases) {
        FILETIME ft { 1, 2 };
        EXPECT_FALSE(SystemTimeToFileTime(&c.st, &ft)) << c.name;
    }
    // The top bit is set, which makes the value negative when read as a signed 64-bit count; such
    // times are refused.
    FILETIME tooLate = U64ToFileTime(0x8000000000000000ull);
    SYSTEMTIME st {};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}

TEST(Time, CompareFileTimeOrdersByBothHalves)
{
    // The two values are one tick apart, but a has the larger low half (0xFFFFFFFF against 0) and
    // the smaller high half (1 against 2). Comparing the low halves first would turn the order
    // round.
    FILETIME a = U64ToFileTime(0x00000001FFFFFFFFull);
    FILETIME b = U64ToFileTime(0x0000000200000000ull);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(Time, ClocksAgreeWithTheSystem)
{
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    std::int64_t fromFileTime
        = static_cast<std::int64_t>((FileTimeToU64(now) - kUnixEpochFileTime) / 10000000);
    // The clocks are read one after the other and cut to whole seconds, so a small difference is
    // normal.
    EXPECT_LE(std::llabs(fromFileTime - static_cast<std::int64_t>(std::time(nullptr))), 2);

    SYSTEMTIME st {};
    GetSystemTime(&st);
    FILETIME again {};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &again));
    // SYSTEMTIME keeps milliseconds only, so the later reading may still come out a little earlier.
    auto diff = static_cast<std::int64_t>(FileTimeToU64(again) - FileTimeToU64(now));
    // Dropping the part below a millisecond loses at most 9999 ticks, hence the strict bound of
    // -10000. The upper bound of 20000000 ticks allows two seconds between the readings.
    EXPECT_GT(diff, -10000);
    EXPECT_LT(diff, 20000000) << "GetSystemTime is the same UTC clock";

    DWORD t0 = GetTickCount();
    timespec pause { 0, 20 * 1000 * 1000 };
    ::nanosleep(&pause, nullptr);
    // Unsigned subtraction cast to DWORD stays right even if the 32-bit tick count wraps between
    // the two calls.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - t0), 20u);
}

TEST(Time, LocalTimeAppliesTheZoneAndSystemTimeDoesNot)
{
    ::setenv("TZ", "XYZ-5", 1); // five hours east of UTC, no summer time
    ::tzset();
    SYSTEMTIME utc {};
    SYSTEMTIME local {};
    // Both clocks are read while the zone is set, and TZ is removed before the first ASSERT, so a
    // failure below cannot leave the zone in force for later tests.
    GetSystemTime(&utc);
    GetLocalTime(&local);
    ::unsetenv("TZ");
    ::tzset();
    FILETIME u {};
    FILETIME l {};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &u));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &l));
    // SystemTimeToFileTime applies no zone to either value, so the difference is the zone offset
    // plus the short time between the readings.
    auto diff = static_cast<std::int64_t>(FileTimeToU64(l) - FileTimeToU64(u));
    // Five hours are 180000000000 ticks, too many for 32 bits, so the product starts from a long
    // long.
    constexpr std::int64_t kFiveHours = 5ll * 3600 * 10000000;
    EXPECT_LT(std::llabs(diff - kFiveHours), 20000000ll);
    EXPECT_LT(local.wDayOfWeek, 7);
}
