// The profile functions over the layer's INI document, reading the file fresh on every call so
// that other processes' changes are seen.
#include "win/Profile.h"

#include "win/LastError.h"
#include "win/detail/IniDocument.h"
#include "win/detail/TextFile.h"
#include "win/detail/XdgPaths.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tlv::win::detail::IniDocument;
using tlv::win::detail::ReadStatus;

std::filesystem::path ProfilePath(LPCSTR fileName)
{
    if (std::strchr(fileName, '/') == nullptr)
        return tlv::win::detail::ConfigDir() / fileName;
    return fileName;
}

// Unreadable or malformed content reads as an empty document.
IniDocument Load(const std::filesystem::path& path)
{
    std::string text;
    ReadStatus status = tlv::win::detail::ReadTextFile(path, text);
    SetLastError(status == ReadStatus::Ok ? ERROR_SUCCESS : tlv::win::ErrorFromErrno(errno));
    return IniDocument::Parse(status == ReadStatus::Ok ? text : std::string());
}

// Copies text into a buffer of size bytes with a NUL, never cutting a UTF-8 sequence.
// Gives back the bytes copied.
DWORD CopyOut(std::string_view text, LPSTR out, DWORD size)
{
    std::size_t n = text.size();
    if (n > size - 1u) {
        n = size - 1u;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names one after another, each with its NUL, and a final NUL; a name that does not fit whole is
// left out and the count is size - 2, as Windows reports a cut list.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size)
{
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::size_t used = 0;
    for (const std::string& name : names) {
        if (used + name.size() + 2 > size) {
            out[used] = '\0';
            if (used + 1 < size)
                out[used + 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    out[used] = '\0';
    if (used == 0)
        out[1] = '\0'; // an empty list is still two NULs
    return static_cast<DWORD>(used);
}

} // namespace

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
    DWORD nSize, LPCSTR lpFileName)
{
    if (lpReturnedString == nullptr || nSize == 0 || lpFileName == nullptr || lpFileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    IniDocument doc = Load(ProfilePath(lpFileName));
    if (lpAppName == nullptr)
        return CopyList(doc.Sections(), lpReturnedString, nSize);
    if (lpKeyName == nullptr)
        return CopyList(doc.Keys(lpAppName), lpReturnedString, nSize);
    if (std::optional<std::string> value = doc.Get(lpAppName, lpKeyName))
        return CopyOut(*value, lpReturnedString, nSize);
    std::string_view fallback = lpDefault ? lpDefault : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    return CopyOut(fallback, lpReturnedString, nSize);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    if (lpAppName == nullptr || lpKeyName == nullptr || lpFileName == nullptr || lpFileName[0] == '\0')
        return static_cast<UINT>(nDefault);
    std::optional<std::string> value = Load(ProfilePath(lpFileName)).Get(lpAppName, lpKeyName);
    if (!value)
        return static_cast<UINT>(nDefault);
    const char* p = value->c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint32_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n * 10u + static_cast<std::uint32_t>(*p - '0');
    return negative ? 0u - n : n;
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (lpFileName == nullptr || lpFileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpAppName == nullptr) {
        // All three NULL asks Windows to flush its cache; nothing is cached here.
        bool flush = lpKeyName == nullptr && lpString == nullptr;
        SetLastError(flush ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
        return flush ? TRUE : FALSE;
    }
    std::filesystem::path path = ProfilePath(lpFileName);
    std::error_code ec;
    if ((lpKeyName == nullptr || lpString == nullptr) && !std::filesystem::exists(path.parent_path(), ec)) {
        SetLastError(ERROR_SUCCESS); // nothing to delete, and no reason to create the folder
        return TRUE;
    }
    tlv::win::detail::FolderLock lock(path.parent_path());
    if (!lock.Locked()) {
        SetLastError(tlv::win::ErrorFromErrno(errno));
        return FALSE;
    }
    std::string text;
    ReadStatus status = tlv::win::detail::ReadTextFile(path, text);
    if (status == ReadStatus::Failed) {
        // Writing over a file we could not read would lose its other settings.
        SetLastError(tlv::win::ErrorFromErrno(errno));
        return FALSE;
    }
    IniDocument doc = IniDocument::Parse(text);
    bool changed;
    if (lpKeyName == nullptr) {
        changed = doc.RemoveSection(lpAppName);
    } else if (lpString == nullptr) {
        changed = doc.RemoveKey(lpAppName, lpKeyName);
    } else {
        if (!doc.Set(lpAppName, lpKeyName, lpString)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        changed = true;
    }
    // The program's own settings (a bare file name, in its config folder) are the user's alone.
    auto access = std::strchr(lpFileName, '/') == nullptr ? tlv::win::detail::FileAccess::Private
                                                          : tlv::win::detail::FileAccess::Keep;
    if (changed && !tlv::win::detail::ReplaceTextFile(path, doc.Serialize(), access)) {
        SetLastError(tlv::win::ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetProfileString(
    LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize)
{
    return GetPrivateProfileString(
        lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, tlv::win::kAppProfileName);
}

UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault)
{
    return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, tlv::win::kAppProfileName);
}

BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString)
{
    return WritePrivateProfileString(lpAppName, lpKeyName, lpString, tlv::win::kAppProfileName);
}
