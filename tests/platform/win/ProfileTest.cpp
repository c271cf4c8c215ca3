// Tests of the private profile functions: exact round trips, file creation, malformed files,
// case-insensitive names, deletion, rejected input and cut results.
#include "win/Profile.h"
#include "win/LastError.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Reads one value through a fixed buffer and checks on each call that the returned count is the
// length of the text, the terminating null left out. A value of 512 bytes or more would come back
// cut, and strlen stops at the first null of a name list, so tests of cuts and lists call the
// profile functions with a buffer of their own.
std::string Get(const char* section, const char* key, const char* def, const std::string& file)
{
    char buf[512];
    DWORD n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

// Gives each test its own configuration folder, which does not exist yet.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the variable is set anew before each
        // test. Only the scratch root is made here; the "config" folder below it is left for the
        // first write to create.
        root = ScratchFolder("tlv-profile-");
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    // Removes the whole root, which also takes the files some tests put outside the configuration
    // folder, such as those under "deep" and "shared".
    void TearDown() override { fs::remove_all(root); }
    // Where a file name without a folder ends up: "values.ini" becomes
    // root/config/telvane/values.ini.
    fs::path ConfigDir() const { return root / "config" / "telvane"; }
    fs::path root;
};

} // namespace

TEST_F(ProfileTest, ValuesReadBackExactlyAsWritten)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // Blanks at the ends and a pair of quotes around the whole value are what reading strips from
    // a line, so a writer that stored these values bare would lose them. The lone and the open
    // quote must not be taken for such a pair.
    const Case cases[] = {
        { "Plain", "MS Sans Serif" },
        { "Commas", "8,0,0,0,400,0,0,0,0,0,0,0,0,Arial" },
        { "InnerQuotes", "say \"hi\", 'you'" },
        { "WhollyDoubleQuoted", "\"quoted\"" },
        { "WhollySingleQuoted", "'single'" },
        { "LoneQuote", "\"" },
        { "OpenQuote", "\"open" },
        { "LeadingAndTrailingBlanks", "  padded\t " },
        { "OnlyBlanks", "   " },
        { "Empty", "" },
        { "EqualsAndSemicolon", "a=b; c" },
        { "Brackets", "[not a section]" },
        { "Tabs", "a\tb" },
        { "Backslashes", "C:\\path\\n" },
        { "Utf8", "Grüße – 日本" },
        { "WindowPos", "0,1,-1,-1,-1,-1,22,22,822,622" },
    };
    std::string file = "values.ini";
    for (const Case& c : cases)
        ASSERT_TRUE(WritePrivateProfileString("Settings", c.key, c.value, file.c_str())) << c.key;
    // Read after all writes, so a later write that disturbed an earlier line shows too.
    for (const Case& c : cases)
        EXPECT_EQ(Get("Settings", c.key, "<default>", file), c.value) << c.key;
}

TEST_F(ProfileTest, FirstWriteCreatesFileAndFolder)
{
    ASSERT_FALSE(fs::exists(ConfigDir()));
    EXPECT_EQ(Get("Settings", "Font", "none", "telvane.ini"), "none");
    // Filled beforehand so that the two nulls checked below must come from the call. The
    // comparison gives its length because a plain literal would end at the first null.
    char list[4] = "abc";
    EXPECT_EQ(GetProfileString(nullptr, nullptr, "", list, sizeof list), 0u);
    EXPECT_EQ(std::string(list, 2), std::string("\0\0", 2)) << "an empty list of sections";
    EXPECT_FALSE(fs::exists(ConfigDir())) << "reading must not create anything";

    // The functions that take no file name use telvane.ini in the configuration folder.
    ASSERT_TRUE(WriteProfileString("Settings", "StoreShowCmd", "3"));
    EXPECT_EQ(ReadFile(ConfigDir() / "telvane.ini"), "[Settings]\nStoreShowCmd=3\n");
    EXPECT_EQ(GetProfileInt("Settings", "StoreShowCmd", 7), 3u);
    char buf[16];
    EXPECT_EQ(GetProfileString("settings", "storeshowcmd", "", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "3");

    // A full path is used as it stands, and both missing folders above the file are created.
    fs::path explicitPath = root / "deep" / "er" / "own.ini";
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", explicitPath.c_str()));
    EXPECT_EQ(ReadFile(explicitPath), "[A]\nk=v\n");

    for (const auto& entry : fs::directory_iterator(ConfigDir()))
        EXPECT_EQ(entry.path().filename(), "telvane.ini") << "left a temporary file behind";
}

// The program's own settings are the user's alone whatever the umask, and a file left readable by
// others is tightened at the next write; a file the caller names elsewhere keeps its permissions.
TEST_F(ProfileTest, OwnSettingsFileIsPrivateWhateverTheUmask)
{
    // Drops the file type from st_mode and keeps the permission bits, so a regular file's 0100600
    // compares as 0600.
    auto mode = [](const fs::path& p) {
        struct stat st { };
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    fs::path elsewhere = root / "shared" / "own.ini";
    // Default creation would give a folder 0755 under mask 022 and 0777 under mask 0; both rounds
    // must end at 0700 for the folder and 0600 for the file.
    for (mode_t mask : { mode_t(022), mode_t(0) }) {
        SCOPED_TRACE(mask);
        // Makes the second round create the folder and file again rather than find the ones the
        // first round already tightened.
        fs::remove_all(ConfigDir());
        // The umask is shared by the whole process, so it is put back at the end of the round. The
        // checks in between are EXPECT, not ASSERT, because a return from the test would skip
        // that.
        mode_t old = ::umask(mask);
        EXPECT_TRUE(WriteProfileString("Settings", "Font", "a"));
        EXPECT_TRUE(WritePrivateProfileString("A", "k", "v", elsewhere.c_str()));
        EXPECT_EQ(mode(ConfigDir()), 0700u);
        EXPECT_EQ(mode(ConfigDir() / "telvane.ini"), 0600u);

        // Loosens everything, so the next write meets existing files rather than new ones. The
        // file elsewhere gets a fixed 0644, which makes its expected mode independent of the
        // umask.
        fs::permissions(ConfigDir(), fs::perms(0755));
        fs::permissions(ConfigDir() / "telvane.ini", fs::perms(0644));
        fs::permissions(elsewhere, fs::perms(0644));
        EXPECT_TRUE(WriteProfileString("Settings", "Font", "b"));
        EXPECT_TRUE(WritePrivateProfileString("A", "k", "w", elsewhere.c_str()));
        EXPECT_EQ(mode(ConfigDir()), 0700u);
        EXPECT_EQ(mode(ConfigDir() / "telvane.ini"), 0600u);
        EXPECT_EQ(mode(elsewhere), 0644u);
        ::umask(old);
    }
}

TEST_F(ProfileTest, MissingOrMalformedFileReadsAsEmpty)
{
    struct Case {
        const char* name;
        std::string content;
    };
    // In none of these files does a key Font with a value stand under a valid [Settings] header,
    // so each read must fall back to its default. The binary case gives its length because its
    // content starts with a null.
    const Case cases[] = {
        { "empty file", "" },
        { "binary bytes", std::string("\x00\xff\xfe[\x01=\x02\n\x00", 9) },
        { "header without bracket hides its keys", "[Settings\nFont=Arial\n" },
        { "key before any section", "Font=Arial\n[Other]\nx=1\n" },
        { "lone bracket", "[" },
        { "empty key", "[Settings]\n=Arial\n" },
        { "line without equals", "[Settings]\nFont\n" },
        { "commented key", "[Settings]\n;Font=Arial\n#Font=Arial\n" },
        { "only carriage returns", std::string(100, '\r') },
        { "invalid utf-8", "[Sett\xc3\x28ings]\n\xe2\x28\xa1=\xf0\x28\x8c\xbc\n" },
        { "very long line", "[Settings]\nNotFont=" + std::string(200000, 'x') },
        { "empty section name", "[]\nFont=Arial\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is reused, and the round before left Font=Courier under it, so getting the
        // default also shows that reads follow the file as it now is on disk.
        fs::path path = ConfigDir() / "bad.ini";
        WriteFile(path, c.content);
        EXPECT_EQ(Get("Settings", "Font", "def", "bad.ini"), "def");
        EXPECT_EQ(GetPrivateProfileInt("Settings", "Font", 42, "bad.ini"), 42u);
        // A write still works and keeps the other bytes of the file in front of it.
        ASSERT_TRUE(WritePrivateProfileString("Settings", "Font", "Courier", "bad.ini"));
        EXPECT_EQ(Get("Settings", "Font", "def", "bad.ini"), "Courier");
        std::string after = ReadFile(path);
        // Takes the first line only; without a line feed, find gives npos and substr returns the
        // whole content. When nothing is left, as with the empty file or only carriage returns,
        // the search below matches trivially.
        std::string kept = c.content.substr(0, c.content.find('\n'));
        while (!kept.empty() && kept.back() == '\r')
            kept.pop_back(); // carriage returns before the line end are part of the line end
        EXPECT_NE(after.find(kept), std::string::npos);
    }
    EXPECT_EQ(Get("Settings", "Font", "def", "never-written.ini"), "def");
    // The default is returned without failing, so the last error is what tells a missing file from
    // a missing key.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProfileTest, FolderInPlaceOfFileReadsEmptyAndRefusesWrites)
{
    // A folder takes the place of the settings file. The read gives the default, while the write
    // must fail, set some error and leave the folder standing.
    fs::create_directories(ConfigDir() / "dir.ini");
    EXPECT_EQ(Get("Settings", "Font", "def", "dir.ini"), "def");
    EXPECT_FALSE(WritePrivateProfileString("Settings", "Font", "x", "dir.ini"));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(fs::is_directory(ConfigDir() / "dir.ini"));
}

TEST_F(ProfileTest, HandWrittenFileIsReadAndEditedInPlace)
{
    fs::path path = ConfigDir() / "hand.ini";
    WriteFile(path,
        "; settings of Telvane\r\n"
        "[Settings]\r\n"
        "  Font = Arial,10  \r\n"
        "Title=\"  spaced  \"\r\n"
        "\r\n"
        "[Debug]\r\n"
        "TraceOpts=0x3\r\n");
    // Blanks around the key and the value do not count, so "  Font = Arial,10  " reads as
    // "Arial,10". Quotes are how a value keeps its outer blanks, and they are not part of the
    // result.
    EXPECT_EQ(Get("SETTINGS", "font", "", "hand.ini"), "Arial,10");
    EXPECT_EQ(Get("Settings", "Title", "", "hand.ini"), "  spaced  ");
    EXPECT_EQ(Get(" debug ", "TRACEOPTS", "", "hand.ini"), "0x3");

    // The first call replaces an existing line although the names differ in case; the other two
    // add keys, one to a section followed by another and one to the last section.
    ASSERT_TRUE(WritePrivateProfileString("settings", "FONT", "Courier", "hand.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Settings", "WindowPos", "1,2", "hand.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Debug", "HeapChecking", "1", "hand.ini"));
    // The replaced line takes the caller's spelling of the key and loses its indentation.
    // WindowPos goes in front of the blank line that ends its section, the comment and Title stay
    // as they were, and all line ends become single line feeds.
    EXPECT_EQ(ReadFile(path),
        "; settings of Telvane\n"
        "[Settings]\n"
        "FONT=Courier\n"
        "Title=\"  spaced  \"\n"
        "WindowPos=1,2\n"
        "\n"
        "[Debug]\n"
        "TraceOpts=0x3\n"
        "HeapChecking=1\n");
}

TEST_F(ProfileTest, ByteOrderMarkIsKeptAndExtraCarriageReturnsAreLineEnd)
{
    fs::path path = ConfigDir() / "bom.ini";
    // The header must be recognised right behind the byte order mark, or Font would belong to no
    // section.
    WriteFile(path, "\xEF\xBB\xBF[Settings]\r\r\nFont=Arial\r\r\n");
    EXPECT_EQ(Get("Settings", "Font", "", "bom.ini"), "Arial");
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Size", "10", "bom.ini"));
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Settings]\nFont=Arial\nSize=10\n");
    EXPECT_EQ(Get("Settings", "Font", "", "bom.ini"), "Arial") << "a rewrite does not change other values";
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection)
{
    const char* f = "del.ini";
    ASSERT_TRUE(WritePrivateProfileString("One", "a", "1", f));
    ASSERT_TRUE(WritePrivateProfileString("One", "b", "2", f));
    ASSERT_TRUE(WritePrivateProfileString("Two", "c", "3", f));

    char list[64];
    // With a null section the names come back each ended by a null: "One" and "Two" make 4 + 4 =
    // 8. The extra null closing the list is not counted, so the comparison below covers 9 bytes.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, f), 8u);
    EXPECT_EQ(std::string(list, 9), std::string("One\0Two\0\0", 9));
    EXPECT_EQ(GetPrivateProfileString("one", nullptr, "", list, sizeof list, f), 4u);
    EXPECT_EQ(std::string(list, 5), std::string("a\0b\0\0", 5));

    ASSERT_TRUE(WritePrivateProfileString("ONE", "A", nullptr, f));
    EXPECT_EQ(Get("One", "a", "gone", f), "gone");
    EXPECT_EQ(Get("One", "b", "", f), "2");
    // Removes the header together with the key b still under it; the file check below shows that
    // no empty [One] remains.
    ASSERT_TRUE(WritePrivateProfileString("one", nullptr, nullptr, f));
    EXPECT_EQ(Get("One", "b", "gone", f), "gone");
    EXPECT_EQ(Get("Two", "c", "", f), "3");
    EXPECT_EQ(ReadFile(ConfigDir() / f), "[Two]\nc=3\n");
    EXPECT_TRUE(WritePrivateProfileString("Absent", "x", nullptr, f))
        << "deleting what is not there succeeds";
}

TEST_F(ProfileTest, UnstorableNamesAndValuesAreRefusedAndChangeNothing)
{
    const char* f = "refuse.ini";
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", f));
    std::string before = ReadFile(ConfigDir() / f);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would read back as something else: "a=b" with value "v" gives the line a=b=v,
    // which is key a with value b=v, and a key "[x]" would look like a section header. A key of
    // blanks alone counts as empty.
    const Case cases[] = {
        { "line feed in value would add a key", "S", "k", "v\nInjected=1" },
        { "carriage return in value", "S", "k", "v\r" },
        { "equals in key", "S", "a=b", "v" },
        { "line feed in key", "S", "a\nb", "v" },
        { "bracket starting key", "S", "[x]", "v" },
        { "empty key", "S", "  ", "v" },
        { "bracket in section", "S]x", "k", "v" },
        { "empty section", "", "k", "v" },
        { "no section", nullptr, "k", "v" },
    };
    for (const Case& c : cases) {
        // Cleared first, so the error checked below must come from this call and not from the case
        // before.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, f)) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
    }
    EXPECT_EQ(ReadFile(ConfigDir() / f), before);
}

TEST_F(ProfileTest, IntegersAndCutStrings)
{
    const char* f = "num.ini";
    struct Case {
        const char* value;
        UINT want;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so "  7 apples" gives 7. A negative number wraps into the unsigned result. A key that
    // exists but holds no number gives 0, not the default 99.
    const Case cases[] = { { "12", 12u }, { "  7 apples", 7u }, { "-3", static_cast<UINT>(-3) }, { "+5", 5u },
        { "abc", 0u }, { "", 0u } };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePrivateProfileString("N", "v", c.value, f));
        EXPECT_EQ(GetPrivateProfileInt("N", "v", 99, f), c.want) << c.value;
    }
    EXPECT_EQ(GetPrivateProfileInt("N", "absent", -1, f), static_cast<UINT>(-1));

    ASSERT_TRUE(WritePrivateProfileString("N", "s", "abcdef", f));
    // Room for three characters and the null, so "abcdef" is cut to "abc" and the count is 3, the
    // characters copied rather than the full length.
    char buf[4];
    EXPECT_EQ(GetPrivateProfileString("N", "s", "", buf, sizeof buf, f), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(GetPrivateProfileString("N", "absent", "xy   ", buf, sizeof buf, f), 2u)
        << "trailing blanks of the default are dropped";
    EXPECT_STREQ(buf, "xy");
    // Two characters of two bytes each. Three bytes would fit, but the third is only the first
    // half of the second character, so the cut falls back to 2.
    ASSERT_TRUE(WritePrivateProfileString("N", "u", "\xC3\xA9\xC3\xA9", f));
    EXPECT_EQ(GetPrivateProfileString("N", "u", "", buf, sizeof buf, f), 2u) << "no half character";
    EXPECT_STREQ(buf, "\xC3\xA9");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoChange)
{
    // Each writer opens the file on its own, as separate processes would.
    constexpr int kWriters = 6;
    constexpr int kKeys = 15;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            // Keys such as "w2k7" differ between all writers, so no write replaces another's
            // value. A missing key can then only mean that one writer put back content it had read
            // before another's change.
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                EXPECT_TRUE(WritePrivateProfileString("Race", key.c_str(), key.c_str(), "race.ini"));
            }
        });
    for (std::thread& t : writers)
        t.join();
    // Runs after all threads have joined and looks for each of the 6 * 15 = 90 keys, whose value
    // is its own name.
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
            EXPECT_EQ(Get("Race", key.c_str(), "lost", "race.ini"), key);
        }
}

TEST_F(ProfileTest, RelativeOrMissingConfigHomeFallsBackToHome)
{
    const char* oldHome = std::getenv("HOME");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", root.c_str(), 1);
    // A relative path and an empty one are both treated as if the variable were not set, which
    // puts the file under .config in the home folder.
    for (const char* xdg : { "relative/config", "" }) {
        SCOPED_TRACE(xdg);
        ::setenv("XDG_CONFIG_HOME", xdg, 1);
        ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "home.ini"));
        EXPECT_EQ(ReadFile(root / ".config" / "telvane" / "home.ini"), "[S]\nk=v\n");
        // Clears the result, so the next round has to create the file itself instead of finding
        // this one.
        fs::remove_all(root / ".config");
    }
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "home.ini"));
    EXPECT_TRUE(fs::exists(root / ".config" / "telvane" / "home.ini"));
    EXPECT_FALSE(fs::exists("relative")) << "nothing written relative to the working folder";
    ::setenv("HOME", savedHome.c_str(), 1);
}
