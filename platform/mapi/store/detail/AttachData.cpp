// Attachment data between the store file's chunks and a temporary staging file.
#include "mapi/store/detail/AttachData.h"

#include "mapi/detail/PrivateFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace tlv::mapi::store {

namespace {

// Reads errno, so it must be called straight after the failing call. Stage builds its error before
// closing the descriptor for this reason, as close may overwrite errno.
DbStatus FileError(const char* what)
{
    return { errno == ENOSPC ? DbError::DiskFull : DbError::Io,
        std::string("attachment data: ") + what + " of the staging file failed" };
}

} // namespace

// The staging file has no name, so closing it frees its space and drops changes that were not
// saved.
AttachData::~AttachData()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

// pwrite may take fewer bytes than asked: if 6 of 10 are written, the next round writes 4 from p +
// 6 at offset + 6. A result of 0 counts as failure, or the loop could spin forever.
bool WriteAllAt(int fd, const char* p, std::int64_t length, std::int64_t offset)
{
    std::int64_t done = 0;
    while (done < length) {
        ssize_t n = ::pwrite(fd, p + done, static_cast<size_t>(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

// Does nothing when a stage exists. m_fd is set only after the whole copy succeeded, so a failure
// leaves the object reading the stored data.
DbStatus AttachData::Stage()
{
    if (m_fd >= 0)
        return {};
    int fd = mapi::files::OpenAnonymousFile(std::filesystem::path(m_db->path()).parent_path());
    if (fd < 0)
        return FileError("creation");
    // The stored data is copied chunk by chunk: memory use stays one chunk whatever its size.
    if (m_blob) {
        std::string chunk;
        for (std::int64_t at = 0; at < m_size; at += kBlobChunkSize) {
            DbStatus status = m_db->ReadBlob(m_blob, at, kBlobChunkSize, chunk);
            if (!status) {
                ::close(fd);
                return status;
            }
            if (!WriteAllAt(fd, chunk.data(), static_cast<std::int64_t>(chunk.size()), at)) {
                DbStatus failed = FileError("writing");
                ::close(fd);
                return failed;
            }
        }
    }
    if (::ftruncate(fd, m_size) != 0) {
        DbStatus failed = FileError("sizing");
        ::close(fd);
        return failed;
    }
    m_fd = fd;
    return {};
}

DbStatus AttachData::Read(std::int64_t offset, std::int64_t length, std::string& out)
{
    out.clear();
    if (offset >= m_size || length <= 0)
        return {};
    // With 100 bytes of data, a read of 20 at offset 90 gives 10.
    length = std::min(length, m_size - offset);
    if (m_fd < 0)
        return m_blob ? m_db->ReadBlob(m_blob, offset, length, out) : DbStatus {};
    out.resize(static_cast<size_t>(length));
    ssize_t n;
    while ((n = ::pread(m_fd, out.data(), static_cast<size_t>(length), offset)) < 0 && errno == EINTR) { }
    if (n < 0)
        return FileError("reading");
    out.resize(static_cast<size_t>(n));
    return {};
}

DbStatus AttachData::Write(std::int64_t offset, const void* bytes, std::int64_t length)
{
    // Written as a subtraction because offset + length could overflow; length is known not to be
    // negative by then.
    if (offset < 0 || length < 0 || offset > kMaxAttachmentBytes - length)
        return { DbError::TooBig, kAttachmentTooBigText };
    if (DbStatus status = Stage(); !status)
        return status;
    if (!WriteAllAt(m_fd, static_cast<const char*>(bytes), length, offset))
        return FileError("writing");
    // Writing inside the data keeps its size: of 100 bytes, 10 written at 50 leave 100, while 10
    // written at 95 give 105.
    m_size = std::max(m_size, offset + length);
    return {};
}

DbStatus AttachData::Resize(std::int64_t size)
{
    if (size > kMaxAttachmentBytes)
        return { DbError::TooBig, kAttachmentTooBigText };
    if (DbStatus status = Stage(); !status)
        return status;
    if (::ftruncate(m_fd, size) != 0)
        return FileError("sizing");
    m_size = size;
    return {};
}

DbStatus AttachData::Replace(std::string_view bytes)
{
    // Emptied first, or a shorter value would keep the tail of the old one.
    if (DbStatus status = Resize(0); !status)
        return status;
    return Write(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// The data goes into a new blob, and m_blob and the stage stay as they are until Committed. If the
// caller's transaction is rolled back, the save can be tried again.
DbStatus AttachData::WriteToStore(ObjectId& blob)
{
    if (m_fd < 0) {
        blob = m_blob;
        return {};
    }
    ObjectId id = 0;
    DbStatus status = m_db->CreateBlob(id);
    if (!status)
        return status;
    std::string chunk(static_cast<size_t>(kBlobChunkSize), '\0');
    // Chunks are numbered from 0 and only the last may be shorter: two chunk sizes plus 5 bytes
    // give chunks 0 and 1 full and chunk 2 with 5 bytes.
    for (std::int64_t at = 0, n = 0; at < m_size; at += kBlobChunkSize, ++n) {
        std::int64_t len = std::min(kBlobChunkSize, m_size - at);
        chunk.resize(static_cast<size_t>(len));
        ssize_t got;
        while ((got = ::pread(m_fd, chunk.data(), static_cast<size_t>(len), at)) < 0 && errno == EINTR) { }
        if (got != len)
            return FileError("reading");
        if (!(status = m_db->WriteBlobChunk(id, n, chunk)))
            return status;
    }
    if (!(status = m_db->SetBlobSize(id, m_size)))
        return status;
    blob = id;
    return {};
}

// Call only after the transaction has committed: the staged copy is gone afterwards, and reads
// come from the given blob.
void AttachData::Committed(ObjectId blob)
{
    m_blob = blob;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace tlv::mapi::store
