// Resolves the XDG folders from the environment, falling back to the password database for HOME.
#include "win/detail/XdgPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tlv::win::detail {
namespace {

// Builds the per-user folder paths without creating them. Each public function supplies a variable
// and a default, XdgDir picks between the two, and Home is asked only when the variable holds no
// absolute path.
std::filesystem::path Home()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    std::vector<char> buf(16384);
    passwd pw {};
    passwd* result = nullptr;
    // getpwuid_r can return 0 with a null result when the user has no entry, so both are tested.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr && pw.pw_dir)
        return pw.pw_dir;
    return "/tmp";
}

std::filesystem::path XdgDir(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return std::filesystem::path(value) / "telvane";
    return Home() / fallback / "telvane";
}

} // namespace

std::filesystem::path ConfigDir()
{
    return XdgDir("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path StateDir()
{
    return XdgDir("XDG_STATE_HOME", ".local/state");
}

} // namespace tlv::win::detail
