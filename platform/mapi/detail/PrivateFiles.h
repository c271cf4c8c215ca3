// Keeps the user's own files private: what the subsystem makes under the program's data, config and
// state folders is readable by its owner only (0600 files, 0700 folders) whatever the umask, and
// such files found looser are tightened when opened. Paths elsewhere (a post office that users
// share on purpose) keep the permissions they have.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tlv::mapi::files {

// $XDG_DATA_HOME/telvane, $XDG_CONFIG_HOME/telvane and $XDG_STATE_HOME/telvane, with the usual
// defaults under $HOME for variables that are unset or not absolute. Read at each call.
std::vector<std::filesystem::path> PrivateRoots();

// True when path is one of the roots or lies below one (also through symbolic links).
bool IsPrivate(const std::filesystem::path& path);

// Makes dir and its missing parents. Folders at or below a private root are made 0700 and existing
// ones there tightened; folders elsewhere get the process's usual permissions. out: ec on failure.
bool MakeDirs(const std::filesystem::path& dir, std::error_code& ec);

// When path is private: takes the group and other bits off it and off every folder between it and
// its root. Elsewhere it does nothing. A missing path is not an error.
void Tighten(const std::filesystem::path& path);

// Tighten for an SQLite database: the file and the -wal, -shm and -journal files beside it.
void TightenDatabase(const std::filesystem::path& path);

// Creates path as a new empty file (O_EXCL): exactly 0600 when private, else as the umask gives.
// out: ec, with EEXIST when the file is already there.
bool CreateFile(const std::filesystem::path& path, std::error_code& ec);

// An open, unnamed file in folder dir, mode 0600, removed when closed; -1 with errno set on
// failure. Used to stage large data on the disk that will hold it, never in memory.
int OpenAnonymousFile(const std::filesystem::path& dir);

} // namespace tlv::mapi::files
