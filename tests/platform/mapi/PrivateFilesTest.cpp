// The user's files stay private: everything the subsystem makes for a profile under the data,
// config and state folders (profiles.ini, the store, the address book, the default post office and
// their SQLite journal files, and the folders that hold them) is 0600 or 0700 under any umask;
// loosened ones are tightened at the next logon, and a post office elsewhere keeps its permissions.
#include "MapiTestSupport.h"
#include "ScratchFolder.h"

#include "mapi/Provider.h"
#include "mapi/Profiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const fs::path& p)
{
    struct stat st { };
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}

// Every file and folder below root (root included) that others could read or enter.
std::vector<std::string> NotPrivate(const fs::path& root)
{
    std::vector<std::string> loose;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return loose;
    auto check = [&](const fs::path& p) {
        mode_t m = ModeOf(p);
        mode_t want = S_ISDIR(m) ? 0700 : 0600;
        if ((m & 07777) != want)
            loose.push_back(p.string() + " has mode " + std::to_string(m & 07777));
    };
    check(root);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        check(entry.path());
    return loose;
}

class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.path("data").c_str(), 1);
        setenv("XDG_STATE_HOME", dir.path("state").c_str(), 1);
        m_oldMask = ::umask(022);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    }
    void TearDown() override
    {
        MAPIUninitialize();
        ::umask(m_oldMask);
    }

    // Logs on to the profile and keeps the session while check runs (the journal files exist then).
    void WhileLoggedOn(const std::string& profile, const std::function<void()>& check)
    {
        LPMAPISESSION session = nullptr;
        ASSERT_EQ(MAPILogon(0, profile.c_str(), nullptr, MAPI_NEW_SESSION, 0, &session), S_OK)
            << tlv::mapi::GetLastLogonErrorText();
        check();
        session->Logoff(0, 0, 0);
        session->Release();
    }

    std::vector<std::string> LooseFiles() const
    {
        std::vector<std::string> all;
        for (const char* root : { "config/telvane", "data/telvane", "state/telvane" }) {
            auto some = NotPrivate(dir.path(root));
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    mapitest::ScratchFolder dir { "mapi-private-files" };
    mode_t m_oldMask = 022;
};

TEST_F(PrivateFilesTest, EverythingAProfileMakesIsPrivateUnderAnyUmask)
{
    struct Case {
        const char* name;
        mode_t umask;
    } cases[] = { { "usual umask", 022 }, { "no umask", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* root : { "config", "data", "state" })
            fs::remove_all(dir.path(root));
        ::umask(c.umask);
        ASSERT_EQ(tlv::mapi::HrCreateProfile("Ann", {}, true), S_OK) << tlv::mapi::GetLastLogonErrorText();
        // The store, the address book and the post office each made their files.
        ASSERT_TRUE(fs::exists(dir.path("data/telvane/postoffice")));
        WhileLoggedOn("Ann", [&] {
            std::size_t journals = 0;
            for (const auto& e : fs::recursive_directory_iterator(dir.path("data/telvane")))
                journals += e.path().string().ends_with("-wal") || e.path().string().ends_with("-shm");
            EXPECT_GE(journals, 2u) << "the check would miss the journal files";
            EXPECT_EQ(LooseFiles(), std::vector<std::string> {});
        });
        EXPECT_EQ(LooseFiles(), std::vector<std::string> {});
    }
}

TEST_F(PrivateFilesTest, LooseFilesAreTightenedAtLogonAndASharedPostOfficeKeepsItsPermissions)
{
    // A post office that users share on purpose, outside the user's folders.
    std::string shared = dir.path("shared/po");
    ASSERT_EQ(tlv::mapi::HrCreateProfile("Bo", { { "PostOffice", shared } }, true), S_OK)
        << tlv::mapi::GetLastLogonErrorText();
    ASSERT_EQ(tlv::mapi::HrCreateProfile("Ann", {}, false), S_OK) << tlv::mapi::GetLastLogonErrorText();
    // As an older version left them: readable by everyone.
    std::vector<fs::path> sharedEntries { shared };
    for (const auto& e : fs::recursive_directory_iterator(shared))
        sharedEntries.push_back(e.path());
    for (const char* root : { "config", "data", "shared" }) {
        for (const auto& e : fs::recursive_directory_iterator(dir.path(root)))
            fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(shared, fs::perms(0755));
    ASSERT_FALSE(LooseFiles().empty());

    WhileLoggedOn("Ann", [] {});
    WhileLoggedOn("Bo", [] {});
    EXPECT_EQ(LooseFiles(), std::vector<std::string> {});
    for (const fs::path& p : sharedEntries) {
        mode_t m = ModeOf(p);
        EXPECT_EQ(m & 07777, S_ISDIR(m) ? 0755u : 0644u) << p;
    }
}

} // namespace
