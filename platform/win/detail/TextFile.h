// Whole-file reads and atomic whole-file replacement, for the layer's small text files.
#pragma once

#include <filesystem>
#include <string>

namespace tlv::win::detail {

enum class ReadStatus { Ok, Missing, Failed };

// Larger files are refused as not being the layer's small text files.
inline constexpr std::size_t kTextFileLimit = 16 * 1024 * 1024;

// out text: the bytes of a regular file. Missing: no such file (text empty). Failed: anything else
// (a folder, unreadable, too large); errno says why.
ReadStatus ReadTextFile(const std::filesystem::path& path, std::string& text);

// Writes text to a temporary file beside path, flushes it to disk and renames it over path, so a
// reader sees the old file or the new one, never a part. Creates the folder; keeps an existing
// file's permissions (a new file gets 0600). Gives false with errno set on failure, path unchanged.
bool ReplaceTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace tlv::win::detail
