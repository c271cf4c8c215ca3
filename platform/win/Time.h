// System time: SYSTEMTIME, file times (100-ns units since 1 January 1601 UTC) and their
// conversions without any time-zone step, the current time, and the millisecond tick count.
#pragma once

#include "ole/OleTypes.h"

struct SYSTEMTIME {
    WORD wYear; // 1601 to 30827
    WORD wMonth; // 1 to 12
    WORD wDayOfWeek; // 0 Sunday to 6 Saturday; ignored by SystemTimeToFileTime
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
using PSYSTEMTIME = SYSTEMTIME*;
using LPCFILETIME = const FILETIME*;

// out lpSystemTime: the calendar fields of the file time, as UTC. FALSE for a time past
// 0x7FFFFFFFFFFFFFFF, as Windows refuses it.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// out lpFileTime. FALSE (ERROR_INVALID_PARAMETER) when a field is out of range or the day does
// not exist in that month.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// The current time in UTC, and in the local time zone for GetLocalTime.
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);

// Milliseconds since an arbitrary start, from a monotonic clock; the 32-bit count wraps after
// about 49.7 days, so callers compare by unsigned difference.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

namespace tlv::win {

// File time of 1 January 1970 00:00:00 UTC.
inline constexpr ULONGLONG kUnixEpochFileTime = 116444736000000000ull;

inline ULONGLONG FileTimeToU64(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME U64ToFileTime(ULONGLONG v)
{
    return FILETIME { static_cast<DWORD>(v), static_cast<DWORD>(v >> 32) };
}

} // namespace tlv::win
