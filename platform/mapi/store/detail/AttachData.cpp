// Attachment data between the store file's chunks and a temporary staging file.
#include "mapi/store/detail/AttachData.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tlv::mapi::store {

namespace {

// Keeps an attachment's bytes in one of two places: the stored blob while unchanged, or a
// temporary file once something writes. Write and Resize call Stage first, which copies the blob
// into the file; from then on m_file decides, and Read and WriteToStore take the data from there.
// m_size is the logical length in both cases. To save, the caller runs WriteToStore inside its
// transaction and calls Committed with the new identifier after the commit, which drops the file.
// Until then the staged data stays, so a save that was rolled back can be tried again.
DbStatus FileError(const char* what)
{
    return { errno == ENOSPC ? DbError::DiskFull : DbError::Io,
        std::string("attachment data: ") + what + " of the staging file failed" };
}

} // namespace

AttachData::~AttachData()
{
    if (m_file)
        std::fclose(m_file);
}

DbStatus AttachData::Stage()
{
    if (m_file)
        return {};
    std::FILE* file = std::tmpfile();
    if (!file)
        return FileError("creation");
    // The stored data is copied chunk by chunk: memory use stays one chunk whatever its size.
    if (m_blob) {
        std::string chunk;
        for (std::int64_t at = 0; at < m_size; at += kBlobChunkSize) {
            DbStatus status = m_db->ReadBlob(m_blob, at, kBlobChunkSize, chunk);
            if (!status) {
                std::fclose(file);
                return status;
            }
            if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
                std::fclose(file);
                return FileError("writing");
            }
        }
    }
    // Empties stdio's buffer before descriptor calls touch the file, then fixes its length at
    // exactly m_size.
    if (std::fflush(file) != 0 || ::ftruncate(fileno(file), m_size) != 0) {
        std::fclose(file);
        return FileError("sizing");
    }
    // Set last, so a failed copy leaves the object unstaged and still reading the blob.
    m_file = file;
    return {};
}

DbStatus AttachData::Read(std::int64_t offset, std::int64_t length, std::string& out)
{
    out.clear();
    if (offset >= m_size || length <= 0)
        return {};
    // Cut at the end of the data: of 10 bytes, 5 asked for at offset 8 give 2.
    length = std::min(length, m_size - offset);
    if (!m_file)
        return m_blob ? m_db->ReadBlob(m_blob, offset, length, out) : DbStatus {};
    out.resize(static_cast<size_t>(length));
    ssize_t n = ::pread(fileno(m_file), out.data(), static_cast<size_t>(length), offset);
    if (n < 0)
        return FileError("reading");
    out.resize(static_cast<size_t>(n));
    return {};
}

DbStatus AttachData::Write(std::int64_t offset, const void* bytes, std::int64_t length)
{
    if (offset + length > kMaxAttachmentBytes)
        return { DbError::TooBig, "attachment data exceeds the store's limit of 2 GB" };
    if (DbStatus status = Stage(); !status)
        return status;
    std::fflush(m_file);
    const char* p = static_cast<const char*>(bytes);
    std::int64_t done = 0;
    while (done < length) {
        ssize_t n = ::pwrite(fileno(m_file), p + done, static_cast<size_t>(length - done), offset + done);
        if (n <= 0)
            return FileError("writing");
        done += n;
    }
    // The size only grows here: with 10 bytes, 3 written at offset 12 make it 15 and bytes 10 and
    // 11 read as zero, while 3 written at offset 2 leave it at 10.
    m_size = std::max(m_size, offset + length);
    return {};
}

DbStatus AttachData::Resize(std::int64_t size)
{
    if (size > kMaxAttachmentBytes)
        return { DbError::TooBig, "attachment data exceeds the store's limit of 2 GB" };
    if (DbStatus status = Stage(); !status)
        return status;
    if (::ftruncate(fileno(m_file), size) != 0)
        return FileError("sizing");
    m_size = size;
    return {};
}

DbStatus AttachData::Replace(std::string_view bytes)
{
    // Without the cut to zero, a shorter value would keep the old tail.
    if (DbStatus status = Resize(0); !status)
        return status;
    return Write(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

DbStatus AttachData::WriteToStore(ObjectId& blob)
{
    if (!m_file) {
        blob = m_blob;
        return {};
    }
    ObjectId id = 0;
    DbStatus status = m_db->CreateBlob(id);
    if (!status)
        return status;
    std::string chunk(static_cast<size_t>(kBlobChunkSize), '\0');
    for (std::int64_t at = 0, n = 0; at < m_size; at += kBlobChunkSize, ++n) {
        // The last chunk may be short: a size of two and a half chunks gives chunks 0, 1 and 2,
        // the last half full.
        std::int64_t len = std::min(kBlobChunkSize, m_size - at);
        chunk.resize(static_cast<size_t>(len));
        ssize_t got = ::pread(fileno(m_file), chunk.data(), static_cast<size_t>(len), at);
        if (got != len)
            return FileError("reading");
        if (!(status = m_db->WriteBlobChunk(id, n, chunk)))
            return status;
    }
    if (!(status = m_db->SetBlobSize(id, m_size)))
        return status;
    // Given out only once the chunks and the size are written; m_blob stays the old identifier
    // until Committed.
    blob = id;
    return {};
}

void AttachData::Committed(ObjectId blob)
{
    m_blob = blob;
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

} // namespace tlv::mapi::store
