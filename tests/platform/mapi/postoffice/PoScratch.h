// A fresh folder under the test HOME for each post office test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tlv::postoffice::test {

class ScratchDir {
public:
    ScratchDir()
    {
        const char* home = std::getenv("HOME");
        std::filesystem::path base = home ? home : std::filesystem::temp_directory_path().string();
        // Null when no test is running, in which case the folder is just "po". Names of
        // parameterized tests contain '/', which would otherwise make nested folders.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "po";
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = base / "postoffice-tests" / name;
        // Clears what an interrupted run of the same test left behind.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path(const std::string& leaf = {}) const
    {
        return leaf.empty() ? m_path.string() : (m_path / leaf).string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace tlv::postoffice::test
