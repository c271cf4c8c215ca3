// A fresh folder per test under the test HOME, for the tests of the messaging subsystem and its
// providers: made empty at the start, and (through ScratchFolder) removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace mapitest {

// Makes HOME/group/<suite>.<test><suffix> afresh (empty) and returns it; the folder stays afterwards.
inline std::filesystem::path MakeScratchFolder(std::string_view group, std::string_view suffix = {})
{
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string(group);
    for (char& c : name)
        if (c == '/')
            c = '_';
    name += suffix;
    std::filesystem::path dir = base / group / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A scratch folder for the length of one test.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view group = "mapi-tests")
        : m_path(MakeScratchFolder(group))
    {
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself, or the path of leaf inside it.
    std::string path(const std::string& leaf = {}) const
    {
        return leaf.empty() ? m_path.string() : (m_path / leaf).string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace mapitest
