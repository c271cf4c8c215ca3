// The attachment data stream.
#include "mapi/store/detail/AttachStream.h"

#include <algorithm>
#include <cstring>

namespace tlv::mapi::store {

// Serves an attachment's bytes as a COM stream. Read, Write, Seek and CopyTo work at a cursor of
// their own object, m_pos, and pass each range to the shared AttachData, whose DbStatus this
// function turns into a storage error code. Clones share the data but move separately, so bytes
// written through one can be read through another. The object counts its references and deletes
// itself in Release. Write and SetSize check the access mode before they touch the data.
HRESULT StreamResultFor(const DbStatus& status, bool writing)
{
    switch (status.error) {
    case DbError::None:
        return S_OK;
    case DbError::DiskFull:
    case DbError::TooBig:
        return STG_E_MEDIUMFULL;
    case DbError::NoMemory:
        return STG_E_INSUFFICIENTMEMORY;
    case DbError::ReadOnly:
        return STG_E_ACCESSDENIED;
    default:
        return writing ? STG_E_WRITEFAULT : STG_E_READFAULT;
    }
}

IStream* AttachStream::Create(std::shared_ptr<AttachData> data, StreamAccess access)
{
    return new AttachStream(std::move(data), access);
}

STDMETHODIMP AttachStream::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStream)
        || IsEqualIID(riid, IID_ISequentialStream)) {
        *ppvObject = static_cast<IStream*>(this);
        // The pointer handed out carries its own reference, which the caller gives back with
        // Release.
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) AttachStream::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) AttachStream::Release()
{
    // The new count is kept in a local because m_refs no longer exists once the object has deleted
    // itself.
    ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP AttachStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    // Cleared first, so the error returns below report zero bytes.
    if (pcbRead)
        *pcbRead = 0;
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    std::string bytes;
    DbStatus status = m_data->Read(m_pos, cb, bytes);
    if (!status)
        return StreamResultFor(status, false);
    // The size of the result counts, not cb: if 5 bytes are asked for and 2 come back, 2 are
    // copied, the cursor moves by 2 and the call still gives S_OK. Callers learn of a short read
    // only from pcbRead.
    std::memcpy(pv, bytes.data(), bytes.size());
    m_pos += static_cast<std::int64_t>(bytes.size());
    if (pcbRead)
        *pcbRead = static_cast<ULONG>(bytes.size());
    return S_OK;
}

STDMETHODIMP AttachStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten)
        *pcbWritten = 0;
    if (m_access != StreamAccess::ReadWrite)
        return STG_E_ACCESSDENIED;
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    DbStatus status = m_data->Write(m_pos, pv, cb);
    if (!status)
        return StreamResultFor(status, true);
    // The cursor moves by the full cb on success and stays put on failure; no partial count is
    // reported.
    m_pos += cb;
    if (pcbWritten)
        *pcbWritten = cb;
    return S_OK;
}

STDMETHODIMP AttachStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition)
{
    std::int64_t base = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        base = m_pos;
        break;
    case STREAM_SEEK_END:
        base = m_data->size();
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // The move is signed: with 100 bytes of data, STREAM_SEEK_END and -10 give 90, while -101
    // gives -1, which is refused with the cursor unchanged. There is no upper check, so a position
    // past the end is accepted.
    std::int64_t pos = base + dlibMove.QuadPart;
    if (pos < 0)
        return STG_E_INVALIDFUNCTION;
    m_pos = pos;
    if (plibNewPosition)
        plibNewPosition->QuadPart = static_cast<ULONGLONG>(pos);
    return S_OK;
}

STDMETHODIMP AttachStream::SetSize(ULARGE_INTEGER libNewSize)
{
    if (m_access != StreamAccess::ReadWrite)
        return STG_E_ACCESSDENIED;
    // Compared while still unsigned, so a huge size cannot turn negative in the cast below and
    // slip under the limit.
    if (libNewSize.QuadPart > static_cast<ULONGLONG>(kMaxAttachmentBytes))
        return STG_E_MEDIUMFULL;
    DbStatus status = m_data->Resize(static_cast<std::int64_t>(libNewSize.QuadPart));
    return StreamResultFor(status, true);
}

STDMETHODIMP AttachStream::CopyTo(
    IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    if (!pstm)
        return STG_E_INVALIDPOINTER;
    ULONGLONG read = 0, written = 0;
    HRESULT hr = S_OK;
    std::string chunk;
    // Copies at most kBlobChunkSize bytes a round, which bounds the memory used. An empty chunk
    // marks the end of the data, so cb may exceed what is left.
    while (read < cb.QuadPart) {
        std::int64_t want
            = static_cast<std::int64_t>(std::min<ULONGLONG>(cb.QuadPart - read, kBlobChunkSize));
        DbStatus status = m_data->Read(m_pos, want, chunk);
        if (!status) {
            hr = StreamResultFor(status, false);
            break;
        }
        if (chunk.empty())
            break;
        m_pos += static_cast<std::int64_t>(chunk.size());
        read += chunk.size();
        ULONG w = 0;
        hr = pstm->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &w);
        written += w;
        if (FAILED(hr))
            break;
    }
    if (pcbRead)
        pcbRead->QuadPart = read;
    if (pcbWritten)
        pcbWritten->QuadPart = written;
    return hr;
}

// Written data already belongs to the attachment (as unsaved changes); the attachment's and the
// message's SaveChanges make it durable.
STDMETHODIMP AttachStream::Commit(DWORD)
{
    return S_OK;
}
STDMETHODIMP AttachStream::Revert()
{
    return S_OK;
}
STDMETHODIMP AttachStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}
STDMETHODIMP AttachStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

STDMETHODIMP AttachStream::Stat(STATSTG* pstatstg, DWORD)
{
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    *pstatstg = {};
    // The structure was zeroed above, so the name pointer stays null and the caller has no string
    // to free, whatever the flag asks.
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = static_cast<ULONGLONG>(m_data->size());
    pstatstg->grfMode = m_access == StreamAccess::ReadWrite ? STGM_READWRITE : STGM_READ;
    return S_OK;
}

STDMETHODIMP AttachStream::Clone(IStream** ppstm)
{
    if (!ppstm)
        return STG_E_INVALIDPOINTER;
    // The copy starts with one reference, for the caller, and takes over the access mode and the
    // present position.
    auto* copy = new AttachStream(m_data, m_access);
    copy->m_pos = m_pos;
    *ppstm = copy;
    return S_OK;
}

} // namespace tlv::mapi::store
