// The files telvane-admin reads on the user's behalf (--body-file, --attach): regular files only,
// opened without blocking, so a directory, a FIFO or a device is refused with a clear reason
// instead of being read as empty or waited on forever.
#pragma once

#include <string>

namespace tlv::admin {

// An open regular file, closed with the object.
class CInputFile {
public:
    CInputFile() = default;
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // Opens path for reading when it is a regular file. false with *why: "it does not exist", "it
    // is a directory", "it is a FIFO", "it is a device", ... (for "<what> '<path>' cannot be read: <why>").
    bool Open(const std::string& path, std::string& why);
    int Fd() const { return m_fd; }
    // Reads up to cb bytes; 0 at the end, -1 on an error (errno set).
    long Read(char* pb, unsigned long cb);
    // Reads the rest of the file into data. false with *why on an error.
    bool ReadAll(std::string& data, std::string& why);

private:
    int m_fd = -1;
};

} // namespace tlv::admin
