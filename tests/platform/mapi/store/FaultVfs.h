// A test SQLite VFS over the default one that fails writes after a set number of write operations
// (writes, syncs, truncates), with "disk full" or an I/O error, to show what a save does on a fault;
// or fails reads after a set number of reads, to show what an open does when the disk fails; or
// holds the reads of read-only connections until released, to show what happens while a check on a
// connection of its own has not answered yet.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace tlv::mapi::store::testing {

enum class Fault { DiskFull, IoError, ReadError };

struct FaultState {
    long failAfter = -1; // write operations allowed before faults start; -1 never fails
    long ops = 0;
    Fault fault = Fault::DiskFull;
    sqlite3_vfs* real = nullptr;
};

inline FaultState& Faults()
{
    static FaultState state;
    return state;
}

// Arms the fault: the next `after` write operations pass, every later one fails.
inline void ArmFault(long after, Fault fault)
{
    Faults().ops = 0;
    Faults().failAfter = after;
    Faults().fault = fault;
}
inline void DisarmFault()
{
    Faults().failAfter = -1;
}

// The gate of read-only connections' reads: closed, they wait at their next read until it opens.
struct ReadGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool closed = false;
};
inline ReadGate& Gate()
{
    static ReadGate gate;
    return gate;
}
inline void HoldReadOnlyReads()
{
    std::lock_guard lock(Gate().mutex);
    Gate().closed = true;
}
inline void ReleaseReadOnlyReads()
{
    {
        std::lock_guard lock(Gate().mutex);
        Gate().closed = false;
    }
    Gate().opened.notify_all();
}

namespace detail {

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool readOnly;
};

inline sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<FaultFile*>(f)->real;
}

// Counts one operation of its kind (reads only for ReadError, writes only for the others).
inline bool Failing(bool read = false)
{
    FaultState& s = Faults();
    if (s.failAfter < 0 || read != (s.fault == Fault::ReadError))
        return false;
    return s.ops++ >= s.failAfter;
}

inline int FaultCode(int ioerr)
{
    return Faults().fault == Fault::DiskFull ? SQLITE_FULL : ioerr;
}

inline int Close(sqlite3_file* f)
{
    int rc = Real(f)->pMethods->xClose(Real(f));
    return rc;
}
inline int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off)
{
    if (Failing(true))
        return SQLITE_IOERR_READ;
    if (reinterpret_cast<FaultFile*>(f)->readOnly) {
        std::unique_lock lock(Gate().mutex);
        Gate().opened.wait(lock, [] { return !Gate().closed; });
    }
    return Real(f)->pMethods->xRead(Real(f), p, n, off);
}
inline int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    if (Failing())
        return FaultCode(SQLITE_IOERR_WRITE);
    return Real(f)->pMethods->xWrite(Real(f), p, n, off);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (Failing())
        return FaultCode(SQLITE_IOERR_TRUNCATE);
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
inline int Sync(sqlite3_file* f, int flags)
{
    if (Failing())
        return FaultCode(SQLITE_IOERR_FSYNC);
    return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
inline int Lock(sqlite3_file* f, int l)
{
    return Real(f)->pMethods->xLock(Real(f), l);
}
inline int Unlock(sqlite3_file* f, int l)
{
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
inline int CheckReservedLock(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
inline int FileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
inline int SectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
inline int DeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
inline int ShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp)
{
    return Real(f)->pMethods->xShmMap(Real(f), pg, sz, ext, pp);
}
inline int ShmLock(sqlite3_file* f, int off, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), off, n, flags);
}
inline void ShmBarrier(sqlite3_file* f)
{
    Real(f)->pMethods->xShmBarrier(Real(f));
}
inline int ShmUnmap(sqlite3_file* f, int del)
{
    return Real(f)->pMethods->xShmUnmap(Real(f), del);
}

inline const sqlite3_io_methods kMethods = {
    2,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    nullptr,
    nullptr,
};

inline int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* ff = reinterpret_cast<FaultFile*>(f);
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    int rc = real->xOpen(real, name, ff->real, flags, outFlags);
    ff->base.pMethods = (rc == SQLITE_OK && ff->real->pMethods) ? &kMethods : nullptr;
    return rc;
}

} // namespace detail

// Registers the VFS once under the name "fault" and gives that name.
inline const char* FaultVfsName()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        Faults().real = real;
        sqlite3_vfs v = *real;
        v.szOsFile = static_cast<int>(sizeof(detail::FaultFile)) + real->szOsFile;
        v.zName = "fault";
        v.pAppData = real;
        v.pNext = nullptr;
        v.xOpen = detail::Open;
        // mmap would bypass xWrite; this VFS has no xFetch, so SQLite uses plain reads.
        v.iVersion = 1;
        return v;
    }();
    static bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? "fault" : nullptr;
}

} // namespace tlv::mapi::store::testing
