// CFileStream and OpenFileStream: every read, write and seek goes to the file at once (positioned
// reads and writes, so each stream keeps its own position), and the shared open file is closed
// when the last stream on it is released.
#include "streams/STREAM.h"

#include "afx/Afx.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr ULONG cbCopyChunk = 0x2000;

// The file's size; -1 when the system cannot tell.
long long FileSize(int hFile)
{
    struct stat st { };
    if (::fstat(hFile, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

} // namespace

CFileStream::SFile::~SFile()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
    if (m_grfMode == grfFileStreamDeleteOnRelease) {
        ASSERT(!m_strFileName.empty());
        if (m_strFileName.empty() || ::unlink(m_strFileName.c_str()) != 0)
            TRACE("CFileStream::Release() - Failed to remove the temporary file %s\n", m_strFileName.c_str());
    }
}

CFileStream::CFileStream(int hfile, const char* szFileName, ULONG grfMode)
    : m_spFile(std::make_shared<SFile>())
{
    m_spFile->m_hFile = hfile;
    m_spFile->m_strFileName = szFileName ? szFileName : "";
    m_spFile->m_grfMode = grfMode;
    off_t pos = hfile >= 0 ? ::lseek(hfile, 0, SEEK_CUR) : -1;
    m_llPosition = pos < 0 ? 0 : static_cast<long long>(pos);
    AddRef();
}

CFileStream::CFileStream(std::shared_ptr<SFile> spFile, long long llPosition)
    : m_spFile(std::move(spFile))
    , m_llPosition(llPosition)
{
    AddRef();
}

CFileStream::~CFileStream() = default;

STDMETHODIMP CFileStream::QueryInterface(REFIID, void**)
{
    TRACE("WARNING: Unimplemented CFileStream function called\n");
    return E_NOTIMPL;
}

STDMETHODIMP_(ULONG) CFileStream::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CFileStream::Release()
{
    int cRef = --m_cRef;
    if (cRef == 0)
        delete this;
    return static_cast<ULONG>(cRef);
}

STDMETHODIMP CFileStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    ASSERT(pv != nullptr);
    if (!pv)
        return E_FAIL;
    ULONG cbDone = 0;
    while (cbDone < cb) {
        ssize_t n = ::pread(m_spFile->m_hFile, static_cast<char*>(pv) + cbDone, cb - cbDone,
            static_cast<off_t>(m_llPosition));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            TRACE("Failed to read from the file stream on the file \n");
            return E_FAIL;
        }
        if (n == 0)
            break;
        cbDone += static_cast<ULONG>(n);
        m_llPosition += n;
    }
    if (pcbRead)
        *pcbRead = cbDone;
    return S_OK;
}

STDMETHODIMP CFileStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    ASSERT(pv != nullptr);
    if (!pv)
        return E_FAIL;
    ULONG cbDone = 0;
    while (cbDone < cb) {
        ssize_t n = ::pwrite(m_spFile->m_hFile, static_cast<const char*>(pv) + cbDone, cb - cbDone,
            static_cast<off_t>(m_llPosition));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            TRACE("Failed to write from stream to file !\n");
            return E_FAIL;
        }
        cbDone += static_cast<ULONG>(n);
        m_llPosition += n;
    }
    if (pcbWritten)
        *pcbWritten = cbDone;
    return S_OK;
}

STDMETHODIMP CFileStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition)
{
    long long llBase = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        llBase = m_llPosition;
        break;
    case STREAM_SEEK_END:
        llBase = FileSize(m_spFile->m_hFile);
        break;
    default:
        llBase = -1;
        break;
    }
    long long llNew = 0;
    if (llBase < 0 || __builtin_add_overflow(llBase, dlibMove.QuadPart, &llNew) || llNew < 0) {
        TRACE("CFileStream::Seek Failed to seek to specified position %li\n", LONG(dlibMove.LowPart));
        return E_FAIL;
    }
    m_llPosition = llNew;
    if (plibNewPosition)
        plibNewPosition->QuadPart = static_cast<ULONGLONG>(llNew);
    TRACE("CFileStream::Seek(%li) Successfully seeked to  position %li\n", LONG(dlibMove.LowPart),
        LONG(static_cast<ULONG>(llNew)));
    return S_OK;
}

STDMETHODIMP CFileStream::SetSize(ULARGE_INTEGER libNewSize)
{
    long long llEnd = FileSize(m_spFile->m_hFile);
    if (llEnd < 0) {
        TRACE("CFileStream::Seek Failed to seek to specified position - End Of File \n");
        return E_FAIL;
    }
    if (libNewSize.QuadPart > static_cast<ULONGLONG>(INT64_MAX)
        || static_cast<long long>(libNewSize.QuadPart) <= llEnd)
        return E_FAIL;
    // Growing the file fills the new part with zero bytes; no position moves.
    if (::ftruncate(m_spFile->m_hFile, static_cast<off_t>(libNewSize.QuadPart)) != 0)
        return E_FAIL;
    return S_OK;
}

STDMETHODIMP CFileStream::CopyTo(
    IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    if (pcbRead)
        pcbRead->QuadPart = 0;
    if (pcbWritten)
        pcbWritten->QuadPart = 0;
    if (!pstm)
        return E_FAIL;
    ULONGLONG cbRemaining = cb.QuadPart;
    std::vector<char> buffer;
    try {
        buffer.resize(static_cast<size_t>(std::min<ULONGLONG>(cbRemaining, cbCopyChunk)) + 1);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    while (cbRemaining > 0) {
        ULONG cbChunk = static_cast<ULONG>(std::min<ULONGLONG>(cbRemaining, cbCopyChunk));
        ULONG cbRead = 0;
        if (FAILED(Read(buffer.data(), cbChunk, &cbRead))) {
            TRACE("Read failed from file \n");
            return E_FAIL;
        }
        if (pcbRead)
            pcbRead->QuadPart += cbRead;
        if (cbRead == 0)
            break; // the end of the file: there is nothing more to copy
        ULONG cbWritten = 0;
        HRESULT hr = pstm->Write(buffer.data(), cbRead, &cbWritten);
        if (pcbWritten)
            pcbWritten->QuadPart += cbWritten;
        // Any failure of the target, and a target that takes fewer bytes than it was given, ends
        // the copy as a failure: the caller must not believe the data arrived.
        if (FAILED(hr) || cbWritten != cbRead) {
            TRACE("Write Failure Copying a stream to file !");
            return FAILED(hr) ? hr : E_FAIL;
        }
        cbRemaining -= cbRead;
        if (cbRead < cbChunk)
            break;
    }
    return S_OK;
}

STDMETHODIMP CFileStream::Commit(DWORD)
{
    TRACE("WARNING: Unimplemented CFileStream function called\n");
    return E_NOTIMPL;
}

STDMETHODIMP CFileStream::Revert()
{
    TRACE("WARNING: Unimplemented CFileStream function called\n");
    return E_NOTIMPL;
}

STDMETHODIMP CFileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    TRACE("WARNING: Unimplemented CFileStream function called\n");
    return E_NOTIMPL;
}

STDMETHODIMP CFileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    TRACE("WARNING: Unimplemented CFileStream function called\n");
    return E_NOTIMPL;
}

STDMETHODIMP CFileStream::Stat(STATSTG*, DWORD)
{
    TRACE("WARNING: Unimplemented CFileStream function called\n");
    return E_NOTIMPL;
}

STDMETHODIMP CFileStream::Clone(IStream** ppstm)
{
    if (!ppstm)
        return E_FAIL;
    *ppstm = nullptr;
    try {
        *ppstm = new CFileStream(m_spFile, m_llPosition);
    } catch (const std::bad_alloc&) {
    }
    if (!*ppstm) {
        TRACE("Failed Trying to Clone a stream - new failure");
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT OpenFileStream(const char* pwcsName, ULONG grfMode, IStream** ppStm)
{
    if (!ppStm)
        return STG_E_INVALIDPOINTER;
    *ppStm = nullptr;
    if (!pwcsName || !*pwcsName)
        return STG_E_ACCESSDENIED;

    int nFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (grfMode & 0x3) {
    case STGM_READ:
        nFlags |= O_RDONLY;
        break;
    case STGM_WRITE:
        nFlags |= O_WRONLY;
        break;
    case STGM_READWRITE:
        nFlags |= O_RDWR;
        break;
    default:
        return STG_E_ACCESSDENIED;
    }
    if (grfMode & STGM_CREATE)
        nFlags |= O_CREAT | O_TRUNC;

    // Opened without waiting, so that a named pipe cannot hold the window's thread; only regular
    // files are streams (a folder or a device is refused).
    int hFile = ::open(pwcsName, nFlags, 0666);
    if (hFile < 0)
        return STG_E_ACCESSDENIED;
    struct stat st { };
    if (::fstat(hFile, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(hFile);
        return STG_E_ACCESSDENIED;
    }
    ::fcntl(hFile, F_SETFL, ::fcntl(hFile, F_GETFL) & ~O_NONBLOCK);

    CFileStream* pStream = nullptr;
    try {
        pStream = new CFileStream(hFile, pwcsName, 0);
    } catch (const std::bad_alloc&) {
    }
    if (!pStream) {
        ::close(hFile);
        return STG_E_INSUFFICIENTMEMORY;
    }
    *ppStm = pStream;
    return S_OK;
}
