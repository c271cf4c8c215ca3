// File helpers the tests of file-backed layer parts share: whole-file reads and writes, and a
// scratch folder of the test process's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes text as the whole file, making its folder first.
inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A folder named for the prefix and this process in the temporary folder, emptied: it does not
// exist on return.
inline fs::path ScratchFolder(const std::string& prefix)
{
    fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
    fs::remove_all(folder);
    return folder;
}
