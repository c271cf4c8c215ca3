// telvane-admin check: every file of a profile is checked whole and read-only; a sound profile
// exits 0, and a damaged, newer, foreign or missing file is named with what was found (exit 1)
// while the file itself is left exactly as it was.
#include "AdminRunner.h"
#include "MiniJson.h"

#include <fstream>
#include <functional>
#include <sqlite3.h>

namespace tlv::admin::test {
namespace {

// Builds a fresh profile and post office for each kind of fault, spoils one file through a
// callback, and expects the check to blame that file alone. A first JSON check must report three
// sound files, and its report supplies the path to spoil by matching the kind. The file's bytes
// are read after the spoiling and compared again after a text run and a JSON run, so a write by
// either run shows up. The helpers ahead of the test do the spoiling, by SQL or by garbage written
// over pages.
void Sql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from this helper and not from the calling test, and it compiles here
    // because the helper returns void.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Overwrites part of every third page after the first two with garbage: the header and schema
// stay readable, the tables' pages do not.
void DamagePages(const std::string& path)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    const std::string junk(256, '\xA5');
    // Counts in 4096-byte pages, starting 100 bytes into the third. In a file of 40960 bytes the
    // writes go to 8292, 20580 and 32868, and the next offset, 45156, is past the end. A file of
    // 8548 bytes or less is left undamaged, so the profile must be seeded first.
    for (std::streamoff at = 2 * 4096 + 100; at + 256 < size; at += 3 * 4096) {
        f.seekp(at);
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
}

TEST(AdminCheck, EachKindOfFaultIsFoundInItsFileAndNothingIsChanged)
{
    ScratchHome home;
    struct Case {
        const char* name;
        const char* kind; // the file changed, by kind
        std::function<void(const std::string& path)> spoil;
        const char* health;
        const char* finding; // in the text report
    } cases[] = {
        { "sound", "", nullptr, "sound", "all files are sound" },
        { "damaged store", "message store", DamagePages, "damaged", "out of" },
        { "newer address book", "personal address book",
            [](const std::string& p) { Sql(p, "PRAGMA user_version=99"); }, "newer",
            "written by a newer version of Telvane (schema 99; this one reads up to 2)" },
        { "post office of another program", "post office",
            [](const std::string& p) {
                // sqlite3_open creates a database when the file is missing, so after the removal
                // the SQL builds an unrelated one at the same path, with just table t and its own
                // application id.
                std::filesystem::remove(p);
                Sql(p, "CREATE TABLE t(x); PRAGMA application_id=7;");
            },
            "foreign", "the file is not a post office" },
        { "store gone", "message store", [](const std::string& p) { std::filesystem::remove(p); }, "missing",
            "the file does not exist" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string number = std::to_string(n++);
        const std::string profile = std::string("p").append(number), po = std::string("po").append(number);
        home.Ok({ "postoffice", "create", po });
        home.Ok({ "profile", "create", profile, "--post-office", po });
        home.Ok({ "seed", "--profile", profile, "--folder", "Inbox", "--count", "40" });
        JValue before;
        ASSERT_TRUE(
            JsonReader::Parse(home.Ok({ "check", "--profile", profile, "--format", "json" }), before));
        ASSERT_EQ(before["files"].size(), 3u);
        std::string path, bytes;
        for (const JValue& f : before["files"].items) {
            EXPECT_EQ(f["health"].s, "sound") << f["path"].s;
            if (f["kind"].s == c.kind)
                path = f["path"].s;
        }
        if (c.spoil) {
            ASSERT_FALSE(path.empty());
            c.spoil(path);
            bytes = ReadAll(path);
        }

        SRun text = home.Run({ "check", "--profile", profile });
        SRun json = home.Run({ "check", "--profile", profile, "--format", "json" });
        const int status = c.spoil ? 1 : 0;
        EXPECT_EQ(text.status, status) << text.err;
        EXPECT_EQ(json.status, status) << json.err;
        EXPECT_NE(text.out.find(c.finding), std::string::npos) << text.out;
        JValue after;
        ASSERT_TRUE(JsonReader::Parse(json.out, after)) << json.out;
        EXPECT_EQ(after["sound"].b, !c.spoil);
        for (const JValue& f : after["files"].items) {
            // An empty callback counts as false, so in the sound case no file is expected to have
            // problems.
            const bool spoilt = c.spoil && f["path"].s == path;
            EXPECT_EQ(f["health"].s, spoilt ? c.health : "sound") << f["path"].s;
            EXPECT_EQ(f["problems"].size() > 0, spoilt) << f["path"].s;
        }
        if (c.spoil && std::filesystem::exists(path)) {
            EXPECT_TRUE(ReadAll(path) == bytes) << "the check changed " << path;
        }
    }
    SRun unknown = home.Run({ "check", "--profile", "nobody" });
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no profile named 'nobody'"), std::string::npos) << unknown.err;
}

} // namespace
} // namespace tlv::admin::test
