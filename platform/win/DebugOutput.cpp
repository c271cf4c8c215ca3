// The debug-output sinks: a test sink, standard error, or the rotated log file.
#include "win/DebugOutput.h"

#include "win/detail/XdgPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sends each debug string to one place: an installed sink first, else standard error, else a log
// file opened for appending. A single shared state holds the sink, the flag and the open
// descriptor. The public functions lock its mutex; the log helpers take no lock themselves and
// rely on the caller holding it. The log folder is worked out again for each line, while the
// descriptor stays open between lines.
struct DebugState {
    std::mutex mutex;
    tlv::win::DebugSink sink;
    bool toStderr = false;
    int fd = -1;
    std::string path;
};

DebugState& State()
{
    static DebugState state;
    return state;
}

// A write may take only part of the text, so the loop drops the written bytes and goes on. An
// interrupted call is retried; after another error the rest is lost.
void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CloseLog(DebugState& s)
{
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
}

// Keeps the log open between lines, reopening when the folder changed or another process rotated it.
void EnsureLogOpen(DebugState& s, const std::string& path)
{
    if (s.fd >= 0 && s.path == path) {
        struct stat onDisk { };
        struct stat open { };
        // An open descriptor follows a renamed file, so inode and device are compared with what
        // the path names now.
        if (::stat(path.c_str(), &onDisk) == 0 && ::fstat(s.fd, &open) == 0 && onDisk.st_ino == open.st_ino
            && onDisk.st_dev == open.st_dev)
            return;
    }
    CloseLog(s);
    s.path = path;
    s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void WriteLog(DebugState& s, std::string_view text)
{
    std::error_code ec;
    std::filesystem::path dir = tlv::win::detail::StateDir();
    std::filesystem::create_directories(dir, ec);
    std::string path = (dir / "debug.log").string();
    EnsureLogOpen(s, path);
    if (s.fd < 0)
        return;
    // Rotates before writing: 1,048,570 bytes plus a text of 10 exceeds 1,048,576. An empty file
    // is not rotated, so an oversized text still gets written whole.
    struct stat st { };
    if (::fstat(s.fd, &st) == 0 && st.st_size > 0
        && static_cast<std::size_t>(st.st_size) + text.size() > tlv::win::kDebugLogLimit) {
        CloseLog(s);
        std::filesystem::rename(path, path + ".1", ec);
        EnsureLogOpen(s, path);
        if (s.fd < 0)
            return;
    }
    WriteAll(s.fd, text);
}

bool EnvAsksStderr()
{
    const char* v = std::getenv("TELVANE_DEBUG");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

} // namespace

void OutputDebugString(LPCSTR text)
{
    if (text == nullptr)
        return;
    std::string_view view(text);
    DebugState& s = State();
    std::unique_lock lock(s.mutex);
    if (s.sink) {
        // Called without the lock, so a sink may itself write debug output or replace the sink.
        tlv::win::DebugSink sink = s.sink;
        lock.unlock();
        sink(view);
    } else if (s.toStderr || EnvAsksStderr())
        WriteAll(STDERR_FILENO, view);
    else
        WriteLog(s, view);
}

namespace tlv::win {

void SetDebugToStderr(bool on)
{
    DebugState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

DebugSink SetDebugSink(DebugSink sink)
{
    DebugState& s = State();
    std::lock_guard lock(s.mutex);
    DebugSink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

} // namespace tlv::win
