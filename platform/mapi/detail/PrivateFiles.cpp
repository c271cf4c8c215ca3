// Private files and folders under the program's own XDG folders.
#include "mapi/detail/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::mapi::files {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

// XDG base directories ignore relative values, but not every reader of them does:
// a relative value gives both folders, so that whichever one a file went to is covered.
void AddXdgBase(std::vector<fs::path>& roots, const char* variable, const char* fallbackUnderHome)
{
    const char* home = std::getenv("HOME");
    fs::path fallback = fs::path(home && *home ? home : "/tmp") / fallbackUnderHome / "telvane";
    const char* v = std::getenv(variable);
    if (v && *v)
        roots.push_back(fs::path(v) / "telvane");
    if (!v || v[0] != '/')
        roots.push_back(fallback);
}

fs::path Normal(const fs::path& p)
{
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

bool IsWithin(const fs::path& path, const fs::path& root)
{
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end())
            break; // a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// The root that holds path, in the form path is written in (lexical or resolved).
std::optional<std::pair<fs::path, fs::path>> RootOf(const fs::path& path)
{
    fs::path lexical = Normal(path);
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(lexical, ec);
    for (const fs::path& root : PrivateRoots()) {
        fs::path r = Normal(root);
        if (IsWithin(lexical, r))
            return std::make_pair(r, lexical);
        fs::path rr = fs::weakly_canonical(r, ec);
        if (!ec && !resolved.empty() && IsWithin(resolved, rr))
            return std::make_pair(rr, resolved);
    }
    return std::nullopt;
}

// Takes the group and other bits off one existing entry of ours; symbolic links are left alone.
void TightenOne(const fs::path& p)
{
    struct stat st { };
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return;
    if ((st.st_mode & 077) != 0)
        ::chmod(p.c_str(), st.st_mode & 07700);
}

} // namespace

std::vector<fs::path> PrivateRoots()
{
    std::vector<fs::path> roots;
    AddXdgBase(roots, "XDG_DATA_HOME", ".local/share");
    AddXdgBase(roots, "XDG_CONFIG_HOME", ".config");
    AddXdgBase(roots, "XDG_STATE_HOME", ".local/state");
    return roots;
}

bool IsPrivate(const fs::path& path)
{
    return RootOf(path).has_value();
}

bool MakeDirs(const fs::path& dir, std::error_code& ec)
{
    ec.clear();
    auto root = RootOf(dir);
    if (!root) {
        fs::create_directories(dir, ec);
        return !ec;
    }
    const auto& [r, p] = *root;
    if (r.has_parent_path()) {
        fs::create_directories(r.parent_path(), ec);
        if (ec)
            return false;
    }
    // The root first, then each folder below it down to dir.
    std::vector<fs::path> chain { r };
    for (const fs::path& part : p.lexically_relative(r)) {
        if (!part.empty() && part != ".")
            chain.push_back(chain.back() / part);
    }
    for (const fs::path& at : chain) {
        if (::mkdir(at.c_str(), kPrivateFolder) == 0) {
            // Exactly 0700, also under a umask that takes owner bits.
            ::chmod(at.c_str(), kPrivateFolder);
        } else if (errno == EEXIST) {
            struct stat st { };
            if (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                ec = std::make_error_code(std::errc::not_a_directory);
                return false;
            }
            TightenOne(at);
        } else {
            ec = std::error_code(errno, std::generic_category());
            return false;
        }
    }
    return true;
}

void Tighten(const fs::path& path)
{
    auto root = RootOf(path);
    if (!root)
        return;
    const auto& [r, p] = *root;
    for (fs::path at = p;; at = at.parent_path()) {
        TightenOne(at);
        if (at == r || !at.has_relative_path() || at == at.parent_path())
            break;
    }
}

void TightenDatabase(const fs::path& path)
{
    Tighten(path);
    for (const char* suffix : { "-wal", "-shm", "-journal" })
        TightenOne(Normal(fs::path(path.string() + suffix)));
}

bool CreateFile(const fs::path& path, std::error_code& ec)
{
    ec.clear();
    bool fPrivate = IsPrivate(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fPrivate ? kPrivateFile : 0666);
    if (fd < 0) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    if (fPrivate && ::fchmod(fd, kPrivateFile) != 0) {
        ec = std::error_code(errno, std::generic_category());
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

int OpenAnonymousFile(const fs::path& dir)
{
    fs::path folder = dir.empty() ? fs::path(".") : dir;
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateFile);
    if (fd >= 0) {
        ::fchmod(fd, kPrivateFile);
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
#endif
    // File systems without unnamed files: a named one, removed at once.
    std::string name = (folder / ".tlv-stage-XXXXXX").string();
    int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        return -1;
    ::unlink(name.c_str());
    ::fchmod(named, kPrivateFile);
    return named;
}

} // namespace tlv::mapi::files
