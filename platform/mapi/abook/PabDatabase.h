// The personal address book's file: an SQLite database of containers, mail users, distribution
// lists and their members, with a schema version. It knows nothing of MAPI objects; the personal
// address-book provider maps these records to containers, mail users and lists.
#pragma once

#include "mapi/detail/Sqlite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tlv::mapi::abook {

// Outcome of every database operation. Opening never changes a file it refuses.
enum class PabStatus {
    Ok,
    Missing, // no file at the path
    Exists, // creating over an existing file
    Locked, // another connection holds the file
    Newer, // written by a later schema version; left untouched
    NotAddressBook, // an SQLite file of something else, or not SQLite at all
    Corrupt, // damaged database or broken schema
    ReadOnlyFile, // the file or its folder cannot be written
    DiskError, // any other input/output failure
    NotFound, // no record with that identifier
    Cycle, // a distribution list would contain itself
    Invalid, // an argument the records cannot hold (empty name, wrong kind)
};

// A short English explanation of a status, for GetLastError and traces.
const char* PabStatusText(PabStatus st);

// Object kinds as stored; the numbers are MAPI's object types.
enum class PabKind : std::uint32_t { MailUser = 6, DistList = 8 };

// A further property of an entry beyond the fixed fields, by MAPI property tag. Integers hold
// PT_LONG, PT_BOOLEAN, PT_I8 and PT_SYSTIME values; text PT_STRING8; bytes PT_BINARY.
struct SPabProp {
    std::uint32_t ulPropTag = 0;
    std::variant<std::int64_t, std::string, std::vector<std::uint8_t>> value;
    bool operator==(const SPabProp&) const = default;
};

struct SPabContainer {
    std::int64_t id = 0;
    std::optional<std::int64_t> parent; // empty for the top container
    std::string strDisplayName;
    std::int64_t ftModified = 0; // FILETIME ticks
};

struct SPabEntry {
    std::int64_t id = 0;
    std::int64_t container = 0;
    PabKind kind = PabKind::MailUser;
    std::string strDisplayName;
    std::string strAddrType; // empty for lists
    std::string strEmailAddress; // empty for lists
    std::string strComment;
    std::int64_t ftCreated = 0;
    std::int64_t ftModified = 0;
    std::vector<SPabProp> props; // sorted by tag, one value per tag
};

// A list member: an entry of this book (by record id) or any other entry identifier (a directory
// entry or a one-off), kept as its bytes.
struct SPabMember {
    std::int64_t position = 0;
    std::optional<std::int64_t> localEntry;
    std::vector<std::uint8_t> entryId; // empty when localEntry is set
};

// FILETIME ticks (100 ns since 1601-01-01 UTC) of the present moment.
std::int64_t PabNowFileTime();

class CPabDatabase {
public:
    static constexpr int kSchemaVersion = 2; // older books are migrated when opened
    static constexpr std::int32_t kApplicationId = 0x544C5042; // "TLPB"

    // Makes a new file with one top container named strRootName; refuses an existing file.
    static PabStatus Create(const std::string& strPath, const std::string& strRootName,
        std::unique_ptr<CPabDatabase>& pdbOut); // out: the open database
    // Opens an existing file after checking that it is an address book of a known version.
    static PabStatus Open(const std::string& strPath, std::unique_ptr<CPabDatabase>& pdbOut);

    const std::string& path() const { return m_strPath; }
    // Details of the last failure (SQLite's text), for diagnostics.
    const std::string& lastErrorText() const { return m_strLastError; }

    // The book's own 16-byte identifier, chosen at random when the file is made; entry identifiers
    // of this book carry it, so the entries of two books never compare equal.
    const std::array<std::uint8_t, 16>& uid() const { return m_uid; }
    std::int64_t rootContainer() const { return m_idRoot; }
    PabStatus listContainers(std::optional<std::int64_t> parent,
        std::vector<SPabContainer>& out); // ordered by id
    PabStatus getContainer(std::int64_t id, SPabContainer& out);
    PabStatus createContainer(std::int64_t parent, const std::string& strName, std::int64_t& idOut);
    PabStatus renameContainer(std::int64_t id, const std::string& strName);
    PabStatus hasSubcontainers(std::int64_t id, bool& fOut);

    PabStatus listEntryIds(std::int64_t container, std::vector<std::int64_t>& out); // ordered by id
    PabStatus getEntry(std::int64_t id, SPabEntry& out);
    // Inserts e (its id and times are set here) into e.container.
    PabStatus createEntry(SPabEntry& e);
    // Replaces the stored fields and properties of e.id; refreshes e.ftModified.
    PabStatus updateEntry(SPabEntry& e);
    // Removes the entry, its properties, its members and every membership of it in other lists.
    PabStatus deleteEntry(std::int64_t id);

    PabStatus listMembers(std::int64_t list, std::vector<SPabMember>& out); // ordered by position
    // Appends a member; a local distribution list that already contains `list`, directly or
    // through other lists, is refused with Cycle, as is the list itself.
    PabStatus addMember(std::int64_t list, const SPabMember& m, std::int64_t& positionOut);
    PabStatus removeMember(std::int64_t list, std::int64_t position);

private:
    CPabDatabase() = default;
    static PabStatus MakeFile(
        const std::string& strPath, const std::string& strRootName, std::unique_ptr<CPabDatabase>& pdbOut);
    PabStatus fail(int rc);
    PabStatus prepareConnection();
    PabStatus containsList(std::int64_t from, std::int64_t target, bool& fOut);

    mapi::sqlite::Database m_db;
    std::string m_strPath;
    std::string m_strLastError;
    std::int64_t m_idRoot = 0;
    std::array<std::uint8_t, 16> m_uid {};
};

} // namespace tlv::mapi::abook
