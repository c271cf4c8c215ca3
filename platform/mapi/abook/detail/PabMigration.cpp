// Migrations of the personal address book's file.
#include "mapi/abook/detail/PabMigration.h"

#include "mapi/abook/PabDatabase.h"
#include "mapi/detail/RenumberedTags.h"

#include <string>

namespace tlv::mapi::abook::detail {

using tlv::mapi::sqlite::Database;
using tlv::mapi::sqlite::DbError;
using tlv::mapi::sqlite::DbStatus;

namespace {

// Further properties kept under an old number move to the new one, replacing a value kept there
// (the one written by name is kept).
DbStatus MigrateToStandardTags(Database& db)
{
    const char* const kSteps[] = {
        "DELETE FROM entry_props WHERE (tag >> 16) = ?2 AND entry IN "
        "(SELECT entry FROM entry_props WHERE (tag >> 16) = ?1)",
        "UPDATE entry_props SET tag = (?2 << 16) | (tag & 65535) WHERE (tag >> 16) = ?1",
    };
    for (const auto& r : ::tlv::mapi::detail::kRenumberedIds)
        for (const char* sql : kSteps)
            if (DbStatus status = db.Run(sql, std::int64_t(r.oldId), std::int64_t(r.newId)); !status)
                return status;
    return {};
}

// kMigrations[i] takes a book from version i + 1 to version i + 2.
using Migration = DbStatus (*)(Database&);
const Migration kMigrations[] = { MigrateToStandardTags };
static_assert(std::size(kMigrations) == CPabDatabase::kSchemaVersion - 1, "one migration per version");

} // namespace

DbStatus MigratePabSchema(Database& db, int fromVersion)
{
    for (int v = fromVersion; v < CPabDatabase::kSchemaVersion; ++v) {
        if (v < 1)
            return { DbError::Corrupt, "no schema version" };
        if (DbStatus status = kMigrations[v - 1](db); !status)
            return status;
    }
    // The pragma takes no bound parameter; the version is a constant of this build.
    static const std::string setVersion
        = "PRAGMA user_version = " + std::to_string(CPabDatabase::kSchemaVersion);
    return db.Exec(setVersion.c_str());
}

} // namespace tlv::mapi::abook::detail
