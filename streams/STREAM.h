// CFileStream, an IStream over an ordinary disk file, and OpenFileStream, which opens a file and
// wraps it. Saving attachments and printing use it; only reading, writing, seeking, growing,
// copying and cloning are provided, the other stream operations answer E_NOTIMPL.
#pragma once

#include "ole/Ole.h"

#include <memory>
#include <string>

// The mode a stream made by the constructor may carry: delete the file when the last stream on it
// goes. OpenFileStream never sets it.
inline constexpr ULONG grfFileStreamDeleteOnRelease = 0x04000000;

class CFileStream : public IStream {
public:
    // Takes over hfile (an open descriptor; it is closed when the last stream on it goes).
    // szFileName (may be null) names the file for delete-on-release; grfMode 0 or
    // grfFileStreamDeleteOnRelease. The stream starts at the descriptor's present position with
    // one reference.
    CFileStream(int hfile, const char* szFileName, ULONG grfMode);
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // A short count only at the end of the file (0 there, with S_OK).
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    // dwOrigin STREAM_SEEK_SET, _CUR or _END; a position before the start fails with E_FAIL.
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    // The stream only grows: a size at or below the present one fails with E_FAIL and changes
    // nothing; a larger one appends zero bytes and keeps the position.
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) override;
    // Copies up to cb bytes from the present position to pstm in chunks of 8192 bytes; the counts
    // (optional) are what was really read and written. Only E_FAIL from pstm's Write stops it.
    STDMETHOD(CopyTo)
    (IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    STDMETHOD(Commit)(DWORD grfCommitFlags) override;
    STDMETHOD(Revert)() override;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) override;
    // out *ppstm: a stream on the same open file, starting at this stream's position and with a
    // position of its own from then on, as IStream clones have. The file stays open while any of
    // them exists.
    STDMETHOD(Clone)(IStream** ppstm) override;

protected:
    // Only Release destroys a stream.
    virtual ~CFileStream();

private:
    // The open file that a stream and its clones share; it closes the descriptor (and deletes the
    // file in delete-on-release mode) when the last of them lets it go.
    struct SFile {
        int m_hFile = -1;
        std::string m_strFileName;
        ULONG m_grfMode = 0;
        ~SFile();
    };

    CFileStream(std::shared_ptr<SFile> spFile, long long llPosition);

    std::shared_ptr<SFile> m_spFile;
    long long m_llPosition = 0; // this stream's own position
    int m_cRef = 0;
};

// Opens pwcsName with grfMode's access bits (0 read, 1 write, 2 read and write) and create bit
// 0x1000 (create, or truncate an existing file); the sharing bits 0x10 to 0x40 are accepted but
// have no effect on this system, and other bits are dropped. Only regular files open.
// out *ppStm: the stream with one reference; NULL with STG_E_ACCESSDENIED when the file cannot be
// opened, STG_E_INSUFFICIENTMEMORY when memory runs out.
HRESULT OpenFileStream(const char* pwcsName, ULONG grfMode, IStream** ppStm);
