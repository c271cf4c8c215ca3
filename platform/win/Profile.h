// Private profile files (INI files) and the application's own one, telvane.ini: read a string or
// number, write or delete a key or a whole section.
#pragma once

#include "ole/OleTypes.h"

// A file name without a '/' names a file in $XDG_CONFIG_HOME/telvane/ (default ~/.config/telvane/);
// any other name is a path. Section and key names match case-insensitively. Values are raw text:
// commas, quotes and inner blanks are kept; a value reads back exactly as it was written. A missing,
// unreadable or malformed file reads as empty. Every write replaces the file atomically (a
// temporary file renamed over it), creating the file and its folder when needed; writers hold a
// lock on the folder meanwhile, so concurrent writers in other processes lose no change.

// out lpReturnedString: with lpAppName and lpKeyName, the value or else lpDefault (NULL is "";
// trailing blanks dropped). With lpAppName NULL, every section name; with lpKeyName NULL, every key
// of the section: each name NUL-terminated and one more NUL after the last. At most nSize bytes
// including the NULs. Gives back the characters stored without the final NUL; a cut value gives at
// most nSize - 1, a cut list nSize - 2.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
    DWORD nSize, LPCSTR lpFileName);

// The value's leading decimal number (optional sign; no digits gives 0), or nDefault when the key
// is absent. A negative number comes back in two's complement.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

// Sets the key to lpString; lpString NULL deletes the key; lpKeyName NULL deletes the section.
// Gives FALSE (with GetLastError) when a name or value cannot be stored (empty name, a line break,
// '=' in a key, ']' in a section) or the file cannot be read or replaced; the file is then unchanged.
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);

// The same on the application's file telvane.ini.
DWORD GetProfileString(
    LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize);
UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);

namespace tlv::win {

// The application's private profile file name, "telvane.ini".
inline constexpr const char* kAppProfileName = "telvane.ini";

} // namespace tlv::win
