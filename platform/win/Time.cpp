// Calendar arithmetic on the proleptic Gregorian calendar (days counted from 1601-01-01, a
// Monday) and the clocks behind the current time and the tick count.
#include "win/Time.h"

#include "win/LastError.h"

#include <ctime>

namespace {

// A tick is 100 nanoseconds, the unit of FILETIME.
constexpr ULONGLONG kTicksPerMs = 10000;
constexpr ULONGLONG kTicksPerDay = 86400000ull * kTicksPerMs;

bool IsLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(std::int64_t y, int m)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return (m == 2 && IsLeap(y)) ? 29 : days[m - 1];
}

// Days from 1601-01-01 to the date, by the era-based method over 400-year cycles (146097 days).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the very end. For 1601-01-01, y becomes 1600, era 4 and doy 306, and the result is
    // 0.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    // The months from March on repeat a 153-day pattern over five months, which this integer
    // formula reproduces without a table.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    std::int64_t fromUnix = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return fromUnix + 134774; // 1601-01-01 is 134774 days before 1970-01-01
}

// The inverse of DaysFromCivil, with the same March-based year and 400-year era. Day 0 gives era
// 4, doe 306 and mp 10, which turns back into 1601-01-01.
void CivilFromDays(std::int64_t days1601, std::int64_t& y, unsigned& m, unsigned& d)
{
    std::int64_t z = days1601 - 134774 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365; the last term keeps the
    // final day of the cycle in year 399.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February, and the next line puts
    // them in the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

void FromTm(const std::tm& tm, long nanoseconds, SYSTEMTIME& st)
{
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    // A leap second can arrive as 60, which SYSTEMTIME does not allow, so it is held at 59.
    st.wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    st.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

} // namespace

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (lpFileTime == nullptr || lpSystemTime == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG t = tlv::win::FileTimeToU64(*lpFileTime);
    // Values with the top bit set are refused, which also keeps the year within a WORD.
    if (t > 0x7FFFFFFFFFFFFFFFull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto days = static_cast<std::int64_t>(t / kTicksPerDay);
    ULONGLONG ms = (t % kTicksPerDay) / kTicksPerMs;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    lpSystemTime->wYear = static_cast<WORD>(y);
    lpSystemTime->wMonth = static_cast<WORD>(m);
    lpSystemTime->wDay = static_cast<WORD>(d);
    // Day 0 is a Monday and Sunday counts as 0, hence the + 1: day 6 gives 0.
    lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    lpSystemTime->wHour = static_cast<WORD>(ms / 3600000);
    lpSystemTime->wMinute = static_cast<WORD>(ms / 60000 % 60);
    lpSystemTime->wSecond = static_cast<WORD>(ms / 1000 % 60);
    lpSystemTime->wMilliseconds = static_cast<WORD>(ms % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    if (lpSystemTime == nullptr || lpFileTime == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& st = *lpSystemTime;
    // The month is tested before DaysInMonth uses it as an index. The year limits keep the day
    // count from going negative and the result below the top bit that FileTimeToSystemTime
    // refuses. wDayOfWeek is ignored.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59
        || st.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto days = static_cast<ULONGLONG>(DaysFromCivil(st.wYear, st.wMonth, st.wDay));
    ULONGLONG ms = ((st.wHour * 60ull + st.wMinute) * 60ull + st.wSecond) * 1000ull + st.wMilliseconds;
    *lpFileTime = tlv::win::U64ToFileTime(days * kTicksPerDay + ms * kTicksPerMs);
    return TRUE;
}

// Compares as unsigned 64-bit values; both pointers must be valid, as neither is checked.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2)
{
    ULONGLONG a = tlv::win::FileTimeToU64(*lpFileTime1);
    ULONGLONG b = tlv::win::FileTimeToU64(*lpFileTime2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and nanoseconds become 100 ns ticks: 1.5 s after the Unix epoch adds 15000000 to its
    // file time.
    ULONGLONG t = tlv::win::kUnixEpochFileTime + static_cast<ULONGLONG>(ts.tv_sec) * 10000000ull
        + static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    *lpSystemTimeAsFileTime = tlv::win::U64ToFileTime(t);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    FileTimeToSystemTime(&ft, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm {};
    ::localtime_r(&ts.tv_sec, &tm);
    // std::tm has no fraction, so the milliseconds come from the same clock reading.
    FromTm(tm, ts.tv_nsec, *lpSystemTime);
}

// The monotonic clock is not moved by setting the system time, so only differences between two
// readings are meaningful.
ULONGLONG GetTickCount64()
{
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000ull + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000ull;
}

DWORD GetTickCount()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days. Unsigned differences stay right over one wrap:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    return static_cast<DWORD>(GetTickCount64());
}
