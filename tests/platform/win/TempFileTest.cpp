// Tests of the temporary folder and of unique temporary file names.
#include "win/TempFile.h"
#include "win/LastError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder named after the process id and removes it with its contents
// afterwards, so the tests can leave their files behind. The folder is placed under the system's
// temporary directory, which the standard library looks up through TMPDIR; the test that changes
// this variable therefore unsets it before it ends. The path is computed once in SetUp and kept,
// so TearDown removes the right folder whatever TMPDIR says by then.
class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tlv-temp-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would otherwise bring old files
        // into the test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

TEST_F(TempFileTest, TempPathFollowsTmpdirAndEndsInSlash)
{
    ::setenv("TMPDIR", dir.c_str(), 1);
    char buf[MAX_PATH];
    DWORD n = GetTempPath(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), dir.string() + "/");
    EXPECT_EQ(n, dir.string().size() + 1);
    char tiny[4] = "abc";
    // On success the result leaves out the NUL, but when the buffer is too small it counts it,
    // hence n + 1. The buffer keeps its old text.
    EXPECT_EQ(GetTempPath(sizeof tiny, tiny), n + 1) << "too small gives the size needed";
    EXPECT_STREQ(tiny, "abc");
    ::setenv("TMPDIR", "relative/dir", 1);
    GetTempPath(sizeof buf, buf);
    EXPECT_STREQ(buf, "/tmp/");
    ::unsetenv("TMPDIR");
}

TEST_F(TempFileTest, EachCallCreatesADistinctEmptyFile)
{
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        char name[MAX_PATH];
        // Number 0 asks for a free number and creates the file. Only three characters of the
        // prefix are used, so "rtfx" with number 0x1A2B gives "rtf1A2B.tmp".
        UINT number = GetTempFileName(dir.c_str(), "rtfx", 0, name);
        ASSERT_NE(number, 0u);
        fs::path p(name);
        EXPECT_EQ(p.parent_path(), dir);
        std::string file = p.filename().string();
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number);
        EXPECT_EQ(file, std::string("rtf") + hex + ".tmp");
        EXPECT_TRUE(fs::is_regular_file(p));
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_TRUE(names.insert(name).second) << "name given twice: " << name;
    }
}

TEST_F(TempFileTest, GivenNumberOnlyNamesAndBadInputFails)
{
    std::string folder = dir.string() + "/";
    char name[MAX_PATH];
    // A nonzero number is only formatted into the name and no file is created. 0x1BEEF keeps its
    // low 16 bits, 0xBEEF.
    EXPECT_EQ(GetTempFileName(folder.c_str(), "ab", 0x1BEEF, name), 0xBEEFu);
    EXPECT_EQ(std::string(name), folder + "abBEEF.tmp") << "no doubled slash, low 16 bits";
    EXPECT_FALSE(fs::exists(name));

    struct Case {
        const char* name;
        std::string path;
        const char* prefix;
        DWORD error;
    };
    const Case cases[] = {
        { "missing folder", (dir / "absent").string(), "rtf", ERROR_PATH_NOT_FOUND },
        { "prefix that leaves the folder", dir.string(), "../", ERROR_INVALID_PARAMETER },
        { "name longer than MAX_PATH", dir.string() + "/" + std::string(300, 'd'), "rtf",
            ERROR_BUFFER_OVERFLOW },
    };
    for (const Case& c : cases) {
        // Clearing the error first keeps a code left by the previous row from satisfying this one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetTempFileName(c.path.c_str(), c.prefix, 0, name), 0u) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(dir));
}
