// Spool files of attachment data: writing them durably, linking them per queued copy, reading
// them back, and sweeping away the ones no queued message names.
#include "mapi/postoffice/ContentSpool.h"

#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/PostOffice.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::mapi::postoffice {

namespace {

// Keeps attachment data in files of a spool folder, while queued messages carry their names and
// sizes. Data is written under a temporary name and renamed when complete; CContentBatch::Encode
// then gives each queued copy its own hard links, so copies share the data but are released
// separately. A batch destroyed without Commit takes its links back. Sweep removes old files that
// no queued message names, paced by g_lastSweep within the process and by a mark file between
// processes.
constexpr const char* kTempPrefix = ".tmp-";
// Its modification time tells when a process last swept the spool.
constexpr const char* kSweepMark = ".swept";
constexpr size_t kChunk = 64 * 1024;
// The most a queued message may hold inside the queue's row: its properties, recipients and small
// attachments. Room for the largest value a store keeps (512 MiB), below the database's own limit
// on one value (a billion bytes).
constexpr size_t kMaxQueuedBytes = 640u * 1024 * 1024;
// How often one process sweeps a post office's spool.
constexpr std::chrono::minutes kSweepInterval { 10 };

// Owns one descriptor and closes it at scope end; a negative value means none. It cannot be
// copied, as two owners would close the same number twice. release hands the descriptor over
// without closing it.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

HRESULT ErrnoResult(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return MAPI_E_NOT_ENOUGH_DISK;
    case EACCES:
    case EPERM:
    case EROFS:
        return MAPI_E_NO_ACCESS;
    case ENOENT:
        return MAPI_E_NOT_FOUND;
    default:
        return MAPI_E_DISK_ERROR;
    }
}

std::string NewName()
{
    static const char* digits = "0123456789abcdef";
    std::random_device rd;
    std::string name;
    // Each random number gives up to eight digits, lowest four bits first: 0x1a2b3c4d adds
    // "d4c3b2a1". The inner length test stops in the middle of a number when the name is full.
    while (name.size() < kContentNameLength) {
        unsigned int r = rd();
        for (int i = 0; i < 8 && name.size() < kContentNameLength; ++i, r >>= 4)
            name.push_back(digits[r & 15]);
    }
    return name;
}

bool WriteAll(int fd, const BYTE* pb, size_t cb)
{
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from where it stopped until nothing is left.
    while (cb > 0) {
        ssize_t n = ::write(fd, pb, cb);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pb += n;
        cb -= static_cast<size_t>(n);
    }
    return true;
}

HRESULT SyncFolder(const std::string& folder)
{
    // A new, renamed or linked name survives a crash only when the folder itself is synced; fsync
    // on the file covers its data, not its directory entry.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        return ErrnoResult(errno);
    return S_OK;
}

// One spool file being written under a temporary name; removed unless Finish renames it.
class CSpoolWriter {
public:
    explicit CSpoolWriter(const CContentSpool& spool)
        : m_spool(spool)
    {
    }
    ~CSpoolWriter()
    {
        // m_strTemp is non-empty only while a temporary file of this writer exists, so a writer
        // that never began, failed to create its file or finished removes nothing.
        if (!m_strTemp.empty()) {
            m_fd.reset();
            ::unlink(m_strTemp.c_str());
        }
    }

    HRESULT Begin(mode_t mode)
    {
        m_strName = NewName();
        m_strTemp = m_spool.Folder() + "/" + kTempPrefix + m_strName;
        // O_EXCL makes a name already in use an error instead of opening that file. The mode
        // starts at 0600 and is widened only by the fchmod below, which the umask does not affect.
        int fd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Cleared so that the destructor does not unlink a file this writer did not create.
            m_strTemp.clear();
            return ErrnoResult(errno);
        }
        m_fd.reset(fd);
        // The data is as private as the queue that names it, whatever the umask.
        if (::fchmod(fd, mode) != 0)
            return ErrnoResult(errno);
        return S_OK;
    }

    HRESULT Write(const BYTE* pb, size_t cb)
    {
        // The limit is checked against the running total before writing, so it also holds for
        // sources whose size is not known beforehand.
        if (m_cb + cb > kMaxContentBytes)
            return MAPI_E_TOO_BIG;
        if (!WriteAll(m_fd.get(), pb, cb))
            return ErrnoResult(errno);
        m_cb += cb;
        return S_OK;
    }

    // out ref: the finished file's name and size.
    HRESULT Finish(SContentRef& ref)
    {
        // The data is synced before the rename, so the final name does not appear for a file whose
        // content is not yet on disk. The folder entry is made durable separately, by Sync.
        if (::fsync(m_fd.get()) != 0)
            return ErrnoResult(errno);
        // Ownership is given up before close, whose result is needed here; otherwise the
        // destructor of m_fd would close the same number again.
        int fd = m_fd.release();
        if (::close(fd) != 0)
            return ErrnoResult(errno);
        std::string path = m_spool.PathOf(m_strName);
        if (::rename(m_strTemp.c_str(), path.c_str()) != 0)
            return ErrnoResult(errno);
        // From here on the file belongs to the spool, and the destructor must leave it alone.
        m_strTemp.clear();
        ref.name = m_strName;
        ref.cb = m_cb;
        return S_OK;
    }

private:
    const CContentSpool& m_spool;
    std::string m_strName, m_strTemp;
    Fd m_fd;
    ULONGLONG m_cb = 0;
};

mode_t FileMode(const CContentSpool& spool)
{
    struct stat st { };
    // Spool files take the read and write bits of the database file, without execute bits: 0664
    // stays 0664. When the database cannot be examined, only the owner gets access.
    if (::stat(CPostOffice::DatabasePath(spool.PostOfficeFolder()).c_str(), &st) == 0)
        return st.st_mode & 0666;
    return 0600;
}

std::atomic<long long> g_lastSweep { -1 }; // steady-clock seconds of this process's last sweep

} // namespace

CContentSpool::CContentSpool(const std::string& postOfficeFolder)
    : m_strPostOffice(postOfficeFolder)
    , m_strFolder(postOfficeFolder + "/" + kSpoolFolderName)
{
}

std::string CContentSpool::PathOf(const std::string& name) const
{
    return m_strFolder + "/" + name;
}

HRESULT CContentSpool::EnsureFolder() const
{
    struct stat st { };
    // lstat does not follow links, so a symbolic link in place of the folder is refused even if it
    // leads to a directory.
    if (::lstat(m_strFolder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? S_OK : MAPI_E_NO_ACCESS;
    // EEXIST is accepted because another process may create the folder between the lstat and this
    // call.
    if (::mkdir(m_strFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return ErrnoResult(errno);
    // As open to others as the post office's own folder, so every user of a shared post office
    // can collect; private when the post office is.
    struct stat parent { };
    if (::stat(m_strPostOffice.c_str(), &parent) == 0)
        ::chmod(m_strFolder.c_str(), parent.st_mode & 0777);
    return S_OK;
}

HRESULT CContentSpool::Add(ISequentialStream* source, SContentRef& ref) const
{
    if (!source)
        return MAPI_E_INVALID_PARAMETER;
    if (HRESULT hr = EnsureFolder(); FAILED(hr))
        return hr;
    CSpoolWriter writer(*this);
    if (HRESULT hr = writer.Begin(FileMode(*this)); FAILED(hr))
        return hr;
    std::unique_ptr<BYTE[]> buf(new BYTE[kChunk]);
    for (;;) {
        ULONG cb = 0;
        HRESULT hr = source->Read(buf.get(), kChunk, &cb);
        if (FAILED(hr))
            return hr;
        // A successful read of 0 bytes ends the data; shorter reads than asked are written as they
        // come. Each early return lets the writer remove its temporary file.
        if (cb == 0)
            break;
        if (FAILED(hr = writer.Write(buf.get(), cb)))
            return hr;
    }
    return writer.Finish(ref);
}

HRESULT CContentSpool::AddFile(const std::string& path, SContentRef& ref, std::string& why) const
{
    // Not blocking on a FIFO or a device: only a regular file is read.
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) {
        why = std::strerror(errno);
        return ErrnoResult(errno);
    }
    struct stat st { };
    if (::fstat(in.get(), &st) != 0) {
        why = std::strerror(errno);
        return ErrnoResult(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return MAPI_E_INVALID_PARAMETER;
    }
    // Refuses an oversized file before anything is copied. The file may still grow during the
    // copy, which Write catches with the same limit.
    if (static_cast<ULONGLONG>(st.st_size) > kMaxContentBytes) {
        why = "it is larger than the post office accepts (1 TB)";
        return MAPI_E_TOO_BIG;
    }
    HRESULT hr = EnsureFolder();
    // Constructed even when EnsureFolder failed: without Begin it holds no file, and the loop
    // below is skipped because hr is a failure.
    CSpoolWriter writer(*this);
    if (SUCCEEDED(hr))
        hr = writer.Begin(FileMode(*this));
    std::unique_ptr<BYTE[]> buf(new BYTE[kChunk]);
    while (SUCCEEDED(hr)) {
        ssize_t n = ::read(in.get(), buf.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::string("reading it failed: ") + std::strerror(errno);
            return ErrnoResult(errno);
        }
        if (n == 0)
            break;
        hr = writer.Write(buf.get(), static_cast<size_t>(n));
    }
    if (SUCCEEDED(hr))
        hr = writer.Finish(ref);
    if (hr == MAPI_E_TOO_BIG)
        why = "it is larger than the post office accepts (1 TB)";
    else if (FAILED(hr))
        why = "the post office has no room for it";
    return hr;
}

HRESULT CContentSpool::Link(const SContentRef& ref, SContentRef& link) const
{
    if (!IsValidContentName(ref.name))
        return MAPI_E_INVALID_PARAMETER;
    // The link is a second name for the same data, so nothing is copied and the data stays on disk
    // until its last name is removed. Sync must follow before the new name can be relied on after
    // a crash.
    link.name = NewName();
    link.cb = ref.cb;
    if (::link(PathOf(ref.name).c_str(), PathOf(link.name).c_str()) != 0)
        return ErrnoResult(errno);
    return S_OK;
}

HRESULT CContentSpool::Sync() const
{
    return SyncFolder(m_strFolder);
}

HRESULT CContentSpool::Open(const SContentRef& ref, int& fd) const
{
    fd = -1;
    if (!IsValidContentName(ref.name))
        return MAPI_E_CORRUPT_DATA;
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW makes a symbolic link fail.
    Fd in(::open(PathOf(ref.name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.get() < 0)
        return errno == ENOENT ? MAPI_E_NOT_FOUND : ErrnoResult(errno);
    struct stat st { };
    if (::fstat(in.get(), &st) != 0)
        return ErrnoResult(errno);
    // The size must equal the one recorded in the message, so a truncated or extended file is
    // reported as corrupt before any of it is read.
    if (!S_ISREG(st.st_mode) || static_cast<ULONGLONG>(st.st_size) != ref.cb)
        return MAPI_E_CORRUPT_DATA;
    // On success the caller owns the descriptor and must close it; on failure fd stays -1.
    fd = in.release();
    return S_OK;
}

void CContentSpool::Remove(const std::string& name) const
{
    if (IsValidContentName(name))
        ::unlink(PathOf(name).c_str());
}

void CContentSpool::Sweep(CPostOffice& po, std::chrono::seconds grace) const
{
    // Candidates are collected before the queues are read, so a name created later is not among
    // them and cannot be removed by this sweep.
    std::vector<std::string> old;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(m_strFolder.c_str()), ::closedir);
        if (!dir)
            return;
        std::time_t now = std::time(nullptr);
        while (dirent* e = ::readdir(dir.get())) {
            std::string name = e->d_name;
            // The 5 is the length of kTempPrefix and must change with it. Names that fit neither
            // form, such as the sweep mark, are passed over.
            bool temp = name.rfind(kTempPrefix, 0) == 0 && IsValidContentName(name.substr(5));
            if (!temp && !IsValidContentName(name))
                continue;
            struct stat st { };
            // The change time moves with every new link and rename, so it tells when a file was
            // last given to a submission.
            if (::lstat(PathOf(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)
                || now - st.st_ctime < grace.count())
                continue;
            old.push_back(name);
        }
    }
    if (old.empty())
        return;
    std::set<std::string> named;
    std::vector<SMailboxInfo> mailboxes;
    // If a mailbox list or queue cannot be read, the set of names in use is incomplete, so the
    // sweep ends without deleting anything.
    if (!po.ListMailboxes(mailboxes))
        return;
    for (const SMailboxInfo& mb : mailboxes) {
        std::vector<SQueuedMessage> queue;
        if (!po.PeekQueue(mb.id, size_t { 1 } << 30, queue))
            return;
        for (const SQueuedMessage& q : queue) {
            SMessageImage m;
            if (DecodeMessage(q.data.data(), q.data.size(), m) == DecodeError::None)
                ForEachContent(m, [&named](const SContentRef& ref) { named.insert(ref.name); });
        }
    }
    // A temporary name carries its prefix and so does not match the plain name in a reference;
    // leftovers of interrupted writers go once the grace period is over.
    for (const std::string& name : old)
        if (!named.count(name))
            ::unlink(PathOf(name).c_str());
}

void SweepContentIfDue(CPostOffice& po)
{
    using namespace std::chrono;
    long long now = duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
    long long last = g_lastSweep.load();
    // -1 means this process has not swept yet. The steady clock keeps the interval right when the
    // system time is changed.
    if (last >= 0 && now - last < duration_cast<seconds>(kSweepInterval).count())
        return;
    // Threads may get here together with the same last value; the exchange succeeds for one of
    // them and the others leave.
    if (!g_lastSweep.compare_exchange_strong(last, now))
        return;
    // One sweep per interval for all processes: short-lived commands do not each read the queue.
    CContentSpool spool(po.Folder());
    std::string mark = spool.Folder() + "/" + kSweepMark;
    struct stat st { };
    if (::stat(mark.c_str(), &st) == 0
        && std::time(nullptr) - st.st_mtime < duration_cast<seconds>(kSweepInterval).count())
        return;
    // The mark is touched before the sweep starts, so other processes hold back while it runs. A
    // null time argument sets the current time.
    Fd touched(::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, FileMode(spool)));
    if (touched.get() < 0 || ::futimens(touched.get(), nullptr) != 0)
        return; // no spool folder yet, or none to write: nothing to sweep either
    spool.Sweep(po);
}

CContentBatch::CContentBatch(CPostOffice& po)
    : m_spool(po.Folder())
{
    SweepContentIfDue(po);
}

CContentBatch::~CContentBatch()
{
    for (const std::string& name : m_links)
        m_spool.Remove(name);
    // Data names go even after Commit: the queued copies hold links of their own, which keep the
    // data on disk.
    for (const std::string& name : m_data)
        m_spool.Remove(name);
}

void CContentBatch::Added(const SContentRef& ref)
{
    m_data.push_back(ref.name);
}

std::vector<BYTE> CContentBatch::Encode(SMessageImage& image)
{
    bool linked = false;
    // Each reference in image is replaced by its new link, so the caller's image then names the
    // files of this queued copy. Every link is noted in m_links at once, so that the destructor
    // can undo a batch that fails halfway.
    ChangeEachContent(image, [&](SContentRef& ref) {
        SContentRef link;
        // m_hr keeps the first failure for the whole batch: later references are skipped, and
        // later Encode calls return no bytes.
        if (FAILED(m_hr))
            return;
        if (FAILED(m_hr = m_spool.Link(ref, link)))
            return;
        m_links.push_back(link.name);
        ref = link;
        linked = true;
    });
    // The links are synced before the bytes naming them are returned, so a message cannot be
    // queued ahead of its files. Without links the sync is saved.
    if (SUCCEEDED(m_hr) && linked)
        m_hr = m_spool.Sync();
    if (FAILED(m_hr))
        return {};
    std::vector<BYTE> bytes = EncodeMessage(image);
    if (bytes.empty() || bytes.size() > kMaxQueuedBytes) {
        m_hr = MAPI_E_TOO_BIG;
        return {};
    }
    return bytes;
}

void CContentBatch::Commit()
{
    // To be called once the messages are in the queue: from then on the links belong to them and
    // the destructor no longer removes them.
    m_links.clear();
}

bool LimitToTheQueue(const SMessageImage& outgoing, SMessageImage& original, std::string& why)
{
    // Encodes only to measure, against the same limit as CContentBatch::Encode. original is
    // changed and why is set only when the message is refused.
    std::vector<BYTE> bytes = EncodeMessage(outgoing);
    if (!bytes.empty() && bytes.size() <= kMaxQueuedBytes)
        return true;
    why = "The message is too large for the post office: without its attachments it may hold at most "
        + std::to_string(kMaxQueuedBytes / (1024 * 1024)) + " MB of text and properties.";
    original.props.Delete(PR_CONTENT_RETURN_REQUESTED);
    return false;
}

void ReleaseContent(CPostOffice& po, const SMessageImage& image)
{
    CContentSpool spool(po.Folder());
    // Removes the names this image refers to; other copies of the message have different links and
    // keep their data. Afterwards the references in image can no longer be opened.
    ForEachContent(image, [&spool](const SContentRef& ref) { spool.Remove(ref.name); });
    SweepContentIfDue(po);
}

} // namespace tlv::mapi::postoffice
