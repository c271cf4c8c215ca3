// The read-only integrity check of store, address book and post office files: opened with SQLite's
// read-only flag, so a damaged or newer file is reported on as it is and never touched.
#include "mapi/Integrity.h"

#include "mapi/Profiles.h"
#include "mapi/abook/AbServices.h"
#include "mapi/abook/PabDatabase.h"
#include "mapi/detail/Sqlite.h"
#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/Transport.h"
#include "mapi/store/StoreProvider.h"
#include "ole/EnumTable.h"

#include <sqlite3.h>

#include <cstdio>
#include <sys/stat.h>

namespace tlv::mapi {
namespace {

// SQLite reports at most this many faults of a damaged file.
constexpr int kMaxProblems = 100;

// One read-only connection, closed with the object.
class CReadOnlyDb {
public:
    // SQLite can hand back a handle even when opening fails, so the close depends on the pointer
    // and not on whether Open succeeded.
    ~CReadOnlyDb()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    int Open(const std::string& path)
    {
        // Without the create flag a missing file is not brought into being. The no-mutex flag
        // requires that two threads never use this connection at once, which holds while each
        // check keeps its own local object.
        int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // A file locked by another connection is retried for up to 5 seconds before SQLite gives
        // up with a busy code.
        if (rc == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 5000);
        return rc;
    }
    // Runs a pragma; out rows: its text column 0, row by row.
    int Rows(const char* sql, std::vector<std::string>& rows)
    {
        rows.clear();
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        // A failed prepare leaves st null, so there is nothing to finalize on this path.
        if (rc != SQLITE_OK)
            return rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // A NULL column still adds a row, as an empty string, so that callers can rely on the
            // row count.
            const unsigned char* t = sqlite3_column_text(st, 0);
            rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        sqlite3_finalize(st);
        // Stepping ends with SQLITE_DONE on success, which callers see as SQLITE_OK. On any other
        // code the rows read before the failure stay in rows.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    std::string Error() const { return m_db ? sqlite3_errmsg(m_db) : "out of memory"; }

private:
    sqlite3* m_db = nullptr;
};

std::string Hex(std::int32_t v)
{
    char buf[16];
    // The cast prints the bit pattern of a negative id: -1 gives 0xFFFFFFFF, 10 characters and the
    // terminator, which fit the buffer.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
    return buf;
}

// The health a failing SQLite call shows.
FileHealth HealthOf(int rc)
{
    // Whatever is classed neither as corruption nor as a foreign file ends as Unreadable.
    const sqlite::DbError kind = sqlite::ClassifySqliteCode(rc);
    if (kind == sqlite::DbError::Corrupt)
        return FileHealth::Damaged;
    if (kind == sqlite::DbError::NotAStore)
        return FileHealth::Foreign;
    return FileHealth::Unreadable;
}

// Works on its own copy of check, so the result keeps the fields filled in before the failing
// step.
SFileCheck Failed(SFileCheck check, FileHealth health, std::string why)
{
    check.health = health;
    check.problems.push_back(std::move(why));
    return check;
}

} // namespace

const char* FileHealthName(FileHealth health)
{
    // The names stand in the order of the enumerators; a new FileHealth value needs its name at
    // the same position.
    static constexpr const char* kNames[]
        = { "sound", "damaged", "newer", "foreign", "missing", "unreadable" };
    return EnumTableEntry<FileHealth::Unreadable>(kNames, health, "unknown");
}

// Goes from cheap tests to the costly one: path, application id, schema version, then the full
// scan. A failure to open or query the file ends the check at once, while faults found by the scan
// are gathered in problems.
SFileCheck CheckDatabaseFile(const std::string& path, const SFileKind& kind)
{
    SFileCheck check;
    check.kind = kind.name;
    check.path = path;
    check.newestVersion = kind.newestVersion;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return Failed(check, FileHealth::Missing, "the file does not exist");
    if (!S_ISREG(st.st_mode))
        return Failed(check, FileHealth::Foreign, "it is not a regular file");

    CReadOnlyDb db;
    if (int rc = db.Open(path); rc != SQLITE_OK)
        return Failed(check, HealthOf(rc), "the file cannot be opened: " + std::string(sqlite3_errstr(rc)));
    std::vector<std::string> rows;
    // SQLite reads the file only when a statement needs it, so content that is no database can
    // pass Open and fail here.
    if (int rc = db.Rows("PRAGMA application_id", rows); rc != SQLITE_OK || rows.size() != 1)
        return Failed(check, HealthOf(rc), "the file's header cannot be read: " + db.Error());
    // SQLite gives the id as signed decimal text, so an id with the top bit set arrives as a
    // negative number.
    const std::int32_t appId = static_cast<std::int32_t>(std::stoll(rows[0]));
    // Tested before the scan, so a database of another kind is not searched for faults.
    if (appId != kind.applicationId)
        return Failed(check, FileHealth::Foreign,
            "the file is not a " + kind.name + " (application id " + Hex(appId) + ", expected "
                + Hex(kind.applicationId) + ")");
    if (int rc = db.Rows("PRAGMA user_version", rows); rc != SQLITE_OK || rows.size() != 1)
        return Failed(check, HealthOf(rc), "the file's schema version cannot be read: " + db.Error());
    check.version = std::stoi(rows[0]);

    // The whole check, not the quick one: indexes are compared with their tables too.
    std::string sql = "PRAGMA integrity_check(" + std::to_string(kMaxProblems) + ")";
    if (int rc = db.Rows(sql.c_str(), rows); rc != SQLITE_OK)
        return Failed(check, HealthOf(rc), "the integrity check could not run: " + db.Error());
    // A faultless file yields exactly one row, "ok"; anything else is a list of findings.
    if (!(rows.size() == 1 && rows[0] == "ok")) {
        check.health = FileHealth::Damaged;
        // One finding per line, whether SQLite gives them as rows or as lines of one row.
        for (const std::string& row : rows) {
            size_t start = 0;
            // For "a\nb" start goes from 0 to 2 and gives "a" and "b". With "a\n" start reaches 2,
            // the row's size, where substr still validly returns an empty line, which is dropped.
            while (start <= row.size()) {
                size_t nl = row.find('\n', start);
                std::string line
                    = row.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                if (!line.empty())
                    check.problems.push_back(line);
                if (nl == std::string::npos)
                    break;
                start = nl + 1;
            }
        }
    }
    // SQLite reports 0 for a database whose version was never set. This adds to the findings of
    // the scan instead of replacing them.
    if (check.version < 1) {
        check.health = FileHealth::Damaged;
        check.problems.push_back("the file has no schema version");
    } else if (check.version > kind.newestVersion && check.health == FileHealth::Sound) {
        // Reached only while health is still Sound, so a newer file with faults stays Damaged.
        check.health = FileHealth::Newer;
        check.problems.push_back("written by a newer version of Telvane (schema "
            + std::to_string(check.version) + "; this one reads up to " + std::to_string(kind.newestVersion)
            + ")");
    }
    return check;
}

// S_OK means only that the profile was found and its files were looked at; a damaged or missing
// file shows in the health of its entry. On failure checks is left empty and error says why; on
// success error is not touched.
HRESULT HrCheckProfileFiles(
    const std::string& profileName, std::vector<SFileCheck>& checks, std::string& error)
{
    checks.clear();
    ProfileFile file;
    if (HRESULT hr = file.Load(); FAILED(hr)) {
        error = file.ErrorText();
        return hr;
    }
    const ProfileConfig* profile = file.Find(profileName);
    if (!profile) {
        error = "no such profile";
        return MAPI_E_NOT_FOUND;
    }
    // The three kinds live outside the loop because kind points at one of them during each pass.
    const SFileKind store { "message store", tlv::mapi::store::StoreFileApplicationId(),
        tlv::mapi::store::StoreFileSchemaVersion() };
    const SFileKind book { "personal address book", tlv::mapi::abook::CPabDatabase::kApplicationId,
        tlv::mapi::abook::CPabDatabase::kSchemaVersion };
    const SFileKind office { "post office", tlv::mapi::postoffice::kPostOfficeApplicationId,
        tlv::mapi::postoffice::kPostOfficeSchemaVersion };
    for (const ServiceConfig& s : profile->services) {
        std::string path;
        const SFileKind* kind = nullptr;
        if (s.provider == tlv::mapi::store::kStoreProviderName) {
            path = s.Get("Path"), kind = &store;
        } else if (s.provider == tlv::mapi::abook::kPabProviderName) {
            path = s.Get("File"), kind = &book;
        } else if (s.provider == tlv::mapi::postoffice::kPostOfficeProviderName) {
            // This setting names a folder, from which the post office derives the path of its
            // database.
            path = tlv::mapi::postoffice::CPostOffice::DatabasePath(
                s.Get(tlv::mapi::postoffice::kFolderSetting));
            kind = &office;
        }
        // Services of other providers get no entry, so checks can be shorter than the profile's
        // service list and must not be matched to it by index.
        if (!kind)
            continue;
        SFileCheck check = CheckDatabaseFile(path, *kind);
        check.service = s.id;
        checks.push_back(std::move(check));
    }
    return S_OK;
}

} // namespace tlv::mapi
