// The integrity check of a profile's files: every SQLite file of its services (message store,
// personal address book, post office) opened read-only and checked whole (SQLite's integrity
// check, the file's identity and its schema version), with what was found for each file.
#pragma once

#include "mapi/MapiStatus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tlv::mapi {

enum class FileHealth {
    Sound, // the check found nothing wrong
    Damaged, // SQLite's check found faults, or the file has no schema version
    Newer, // written by a later version (checked all the same)
    Foreign, // a file, or database, of something else
    Missing, // no file at the path
    Unreadable, // the file cannot be opened or read (permissions, locks, I/O)
};
// "sound", "damaged", "newer", "foreign", "missing", "unreadable".
const char* FileHealthName(FileHealth health);

// What marks one kind of file.
struct SFileKind {
    std::string name; // for people: "message store"
    std::int32_t applicationId = 0; // the SQLite header's application id
    int newestVersion = 0; // the newest schema this build reads
};

struct SFileCheck {
    std::string service; // the profile's service the file belongs to ("MsgStore")
    std::string kind; // SFileKind::name
    std::string path;
    FileHealth health = FileHealth::Sound;
    int version = 0; // the file's schema version (0 when it could not be read)
    int newestVersion = 0;
    std::vector<std::string> problems; // SQLite's findings, or why the file could not be checked
};

// Checks one file read-only against kind; never changes it.
SFileCheck CheckDatabaseFile(const std::string& path, const SFileKind& kind);

// Checks every file of the named profile's services, in service order. MAPI_E_NOT_FOUND when there
// is no such profile; the profiles file's own failures as ProfileFile::Load gives them (out
// *error: why).
HRESULT HrCheckProfileFiles(
    const std::string& profileName, std::vector<SFileCheck>& checks, std::string& error);

} // namespace tlv::mapi
