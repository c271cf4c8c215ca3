// The by-value data of one attachment (PR_ATTACH_DATA_BIN): read in chunks from the store file, and,
// once changed, staged in an unnamed file beside the store (mode 0600, on the disk that will hold
// the data, never a memory-backed temporary folder) until the message is saved. Neither path holds
// the whole data in memory, and a crash before the save leaves the store as it was.
#pragma once

#include "mapi/store/detail/StoreDb.h"
#include "ole/NonCopyable.h"

#include <memory>

namespace tlv::mapi::store {

class AttachData : private tlv::NonCopyable {
public:
    // blob 0: no data yet (size 0).
    AttachData(std::shared_ptr<StoreDb> db, ObjectId blob, std::int64_t size)
        : m_db(std::move(db))
        , m_blob(blob)
        , m_size(size)
    {
    }
    ~AttachData();

    std::int64_t size() const { return m_size; }
    // Changed since it was loaded or last written to the store.
    bool staged() const { return m_fd >= 0; }
    ObjectId blob() const { return m_blob; }

    // Reads up to length bytes at offset (fewer at the end).
    DbStatus Read(std::int64_t offset, std::int64_t length, std::string& out);
    // Writes at offset, growing the data (a gap reads as zero bytes).
    DbStatus Write(std::int64_t offset, const void* bytes, std::int64_t length);
    DbStatus Resize(std::int64_t size);
    DbStatus Replace(std::string_view bytes);

    // Writes staged data into the store as a new chunked value (inside the caller's transaction) and
    // gives its identifier; unchanged data gives the current one. Commit then forgets the stage.
    DbStatus WriteToStore(ObjectId& blob);
    void Committed(ObjectId blob);

private:
    DbStatus Stage();

    std::shared_ptr<StoreDb> m_db;
    ObjectId m_blob = 0;
    std::int64_t m_size = 0;
    int m_fd = -1; // the staging file
};

} // namespace tlv::mapi::store
