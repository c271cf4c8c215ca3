// Whole-file reads and atomic whole-file replacement, for the layer's small text files.
#pragma once

#include "ole/NonCopyable.h"

#include <filesystem>
#include <string>

namespace tlv::win::detail {

enum class ReadStatus { Ok, Missing, Failed };

// Larger files are refused as not being the layer's small text files.
inline constexpr std::size_t kTextFileLimit = 16 * 1024 * 1024;

// out text: the bytes of a regular file. Missing: no such file (text empty). Failed: anything else
// (a folder, unreadable, too large); errno says why.
ReadStatus ReadTextFile(const std::filesystem::path& path, std::string& text);

enum class FileAccess {
    Keep, // an existing file's permissions are kept (a new file gets 0600)
    Private, // the file is 0600 and its folder 0700 whatever the umask or the old permissions
};

// Writes text to a temporary file beside path, flushes it to disk and renames it over path, so a
// reader sees the old file or the new one, never a part. Creates the folder. Gives false with
// errno set on failure, path unchanged.
bool ReplaceTextFile(
    const std::filesystem::path& path, const std::string& text, FileAccess access = FileAccess::Keep);

// An exclusive lock on a folder (flock on the folder itself, so no lock file is left behind),
// held for the object's life. Writers of files in one folder take it around read-modify-write, so
// that two processes updating different keys do not lose each other's change. Creates the folder.
class FolderLock : private tlv::NonCopyable {
public:
    explicit FolderLock(const std::filesystem::path& dir);
    ~FolderLock();
    // False (errno set) when the folder could not be made or locked.
    bool Locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace tlv::win::detail
