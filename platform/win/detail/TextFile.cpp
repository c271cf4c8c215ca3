// POSIX implementation of the whole-file read and the temporary-file-and-rename replacement.
#include "win/detail/TextFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::win::detail {
namespace {

// Closes a descriptor when it leaves scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f)
        : fd(f)
    {
    }
    // A copy would close the same descriptor a second time.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// write may take only part of the bytes, so done tracks how far it got and the rest is offered
// again; a call interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ReadStatus ReadTextFile(const std::filesystem::path& path, std::string& text)
{
    text.clear();
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st { };
    if (::fstat(f.fd, &st) != 0)
        return ReadStatus::Failed;
    // Opening a folder for reading succeeds, so the kind of file is checked here.
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return ReadStatus::Failed;
    }
    if (static_cast<std::size_t>(st.st_size) > kTextFileLimit) {
        errno = EFBIG;
        return ReadStatus::Failed;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadStatus::Failed;
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        // The file can grow after fstat, so the limit is checked again on the bytes actually read.
        if (text.size() > kTextFileLimit) {
            errno = EFBIG;
            return ReadStatus::Failed;
        }
    }
    return ReadStatus::Ok;
}

bool ReplaceTextFile(const std::filesystem::path& path, const std::string& text, FileAccess access)
{
    std::filesystem::path dir = path.parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            errno = ec.value();
            return false;
        }
        if (access == FileAccess::Private)
            ::chmod(dir.c_str(), 0700);
    }
    // Beside the target, so that the rename stays within one file system. mkostemp overwrites the
    // X characters in place, after which temp holds the real name.
    std::string temp = path.string() + ".XXXXXX";
    Fd f(::mkostemp(temp.data(), O_CLOEXEC));
    if (f.fd < 0)
        return false;
    struct stat old { };
    bool ok = true;
    // mkostemp creates the file as 0600, so with Keep and no existing file nothing has to be
    // changed.
    if (access == FileAccess::Private)
        ok = ::fchmod(f.fd, 0600) == 0;
    else if (::stat(path.c_str(), &old) == 0)
        ok = ::fchmod(f.fd, old.st_mode & 07777) == 0;
    // The data is flushed before the rename; otherwise a crash could leave the new name on a file
    // whose contents never reached the disk.
    ok = ok && WriteAll(f.fd, text) && ::fsync(f.fd) == 0;
    int err = errno;
    if (ok) {
        // Closed by hand because close can report a write error; the -1 then keeps the destructor
        // from closing the number again.
        ok = ::close(f.fd) == 0;
        err = errno;
        f.fd = -1;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        // Flushes the folder so that the rename itself survives a crash. The new file is already
        // in place, so the result does not count.
        if (Fd d(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); d.fd >= 0)
            ::fsync(d.fd);
        return true;
    }
    // ok is still true here only when the rename failed, so errno is the rename's; for earlier
    // failures err already holds the cause, and unlink may overwrite errno.
    if (ok)
        err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
}

FolderLock::FolderLock(const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        errno = ec.value();
        return;
    }
    m_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    int rc;
    // Waits until the current holder lets go; a signal during the wait only restarts it.
    while ((rc = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) { }
    if (rc != 0) {
        // close may change errno, so the reason flock gave is kept for the caller.
        int err = errno;
        ::close(m_fd);
        m_fd = -1;
        errno = err;
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor of the open file releases the lock
}

} // namespace tlv::win::detail
