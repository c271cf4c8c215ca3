// The IStream that OpenProperty(PR_ATTACH_DATA_BIN, IID_IStream) gives: seeks, reads, writes and
// sizes an attachment's data through AttachData, so large data is never loaded whole. A stream
// opened without MAPI_MODIFY refuses writes.
#pragma once

#include "mapi/store/detail/AttachData.h"

#include "ole/Ole.h"

#include <atomic>
#include <memory>

namespace tlv::mapi::store {

enum class StreamAccess { ReadOnly, ReadWrite };

class AttachStream final : public IStream {
public:
    // out: a stream with one reference.
    static IStream* Create(std::shared_ptr<AttachData> data, StreamAccess access);

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) override;
    STDMETHOD(CopyTo)
    (IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    STDMETHOD(Commit)(DWORD grfCommitFlags) override;
    STDMETHOD(Revert)() override;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) override;
    STDMETHOD(Clone)(IStream** ppstm) override;

private:
    AttachStream(std::shared_ptr<AttachData> data, StreamAccess access)
        : m_data(std::move(data))
        , m_access(access)
    {
    }
    ~AttachStream() = default;

    std::atomic<ULONG> m_refs { 1 };
    std::shared_ptr<AttachData> m_data;
    StreamAccess m_access = StreamAccess::ReadOnly;
    std::int64_t m_pos = 0;
};

// The stream status for a store error.
HRESULT StreamResultFor(const DbStatus& status, bool writing);

} // namespace tlv::mapi::store
