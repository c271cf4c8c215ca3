// A fresh folder under the test HOME for each test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tlv::abook::test {

// Gives each test an empty folder named after its suite and name, below HOME or the system's
// temporary folder. The constructor first deletes whatever an earlier run left there, and the
// destructor deletes the folder again.
class ScratchDir {
public:
    ScratchDir()
    {
        const char* home = std::getenv("HOME");
        std::filesystem::path base = home ? home : std::filesystem::temp_directory_path().string();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "abook";
        // Parameterised tests have slashes in their names, which would create nested folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = base / "abook-tests" / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir()
    {
        // The overload with an error code does not throw, as a destructor must not.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& leaf) const { return (m_path / leaf).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace tlv::abook::test
