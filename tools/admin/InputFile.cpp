// Opening the user's input files: O_NONBLOCK so that opening a FIFO never waits for a writer, then
// fstat on the descriptor itself so that what is checked is what is read.
#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::admin {
namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a directory";
    if (S_ISFIFO(mode))
        return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is not a regular file";
}

} // namespace

CInputFile::~CInputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CInputFile::Open(const std::string& path, std::string& why)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? "it does not exist" : std::strerror(errno);
        return false;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        ::close(fd);
        return false;
    }
    // Reads of a regular file never block; the flag is dropped only to read as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

long CInputFile::Read(char* pb, unsigned long cb)
{
    for (;;) {
        ssize_t n = ::read(m_fd, pb, cb);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool CInputFile::ReadAll(std::string& data, std::string& why)
{
    data.clear();
    char buf[64 * 1024];
    for (;;) {
        long n = Read(buf, sizeof buf);
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        data.append(buf, static_cast<size_t>(n));
    }
}

} // namespace tlv::admin
