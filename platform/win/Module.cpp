// GetModuleFileName over the process's executable link.
#include "win/Module.h"

#include "win/LastError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

// Reads the link of the running executable and copies the path out, cutting it when the buffer is
// short.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) {
        SetLastError(tlv::win::ErrorFromErrno(errno));
        return 0;
    }
    // readlink adds no NUL and reports the length, so the string is trimmed to it.
    path.resize(static_cast<size_t>(n));
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A 10-character path needs 11 bytes; with nSize 10, 9 characters and the NUL are stored.
    if (path.size() + 1 > nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
