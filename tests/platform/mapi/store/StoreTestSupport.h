// Scratch store files for the store tests: a fresh folder per test under the test HOME, and the
// bytes of a file for checking that a refused file was left untouched.
#pragma once

#include "platform/mapi/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tlv::mapi::store::testing {

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace tlv::mapi::store::testing
