// Temporary folder lookup and exclusive creation of unique temporary files.
#include "win/TempFile.h"

#include "win/LastError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string TempFolder()
{
    // An unset, empty or relative TMPDIR falls back to /tmp, so the path is never empty and back()
    // below is valid.
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir != nullptr && dir[0] == '/') ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

std::string MakeName(const std::string& folder, const std::string& prefix, UINT number)
{
    // The mask leaves at most four hex digits, so eight bytes hold them and the NUL. Digits are
    // not padded: 10 gives "A".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
    return folder + prefix + hex + ".tmp";
}

} // namespace

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string path = TempFolder();
    // For "/tmp/" a buffer of 5 is too small and gives 6; a buffer of 6 gives 5.
    if (lpBuffer == nullptr || nBufferLength < path.size() + 1)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (lpPathName == nullptr || lpTempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
    // A slash in the prefix would move the file into another folder.
    if (prefix.find('/') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = lpPathName[0] == '\0' ? std::string("./") : std::string(lpPathName);
    if (folder.back() != '/')
        folder += '/';
    // 0xFFFF gives the longest possible name, so this one check covers each number used below.
    // size() leaves out the NUL, hence >=.
    if (MakeName(folder, prefix, 0xFFFF).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (uUnique != 0) {
        std::string name = MakeName(folder, prefix, uUnique);
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return uUnique & 0xFFFFu;
    }
    // Start at a random number so that processes do not all race for the same first names.
    static thread_local std::minstd_rand random(std::random_device {}() ^ static_cast<unsigned>(::getpid()));
    // Gives 1 to 65535; 0 is left out because it reports failure.
    UINT start = static_cast<UINT>(random() % 0xFFFFu) + 1;
    for (UINT i = 0; i < 0xFFFFu; ++i) {
        // Wraps past the end: with start 65535, i = 1 gives number 1. The loop therefore tries
        // each number once.
        UINT number = (start - 1 + i) % 0xFFFFu + 1;
        std::string name = MakeName(folder, prefix, number);
        // O_EXCL makes the existence test and the creation one step.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        // Only a taken name is worth another try; other errors would most likely repeat for each
        // number.
        if (errno != EEXIST) {
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : tlv::win::ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
