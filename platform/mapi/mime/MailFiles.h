// Mail kept in files as other mail programs keep it: an mbox file (mboxrd quoting of "From "
// lines), a maildir (tmp/new/cur, the "S" flag for read mail) or .eml files, one message each. This
// reads and writes the messages' bytes; the MIME codec turns them into messages.
#pragma once

#include "mapi/MapiTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace tlv::mapi::mime {

enum class MailFormat { Mbox, Maildir, Eml };

struct SMailItem {
    std::string bytes; // the message, LF or CRLF line ends as stored
    bool fRead = false; // maildir "S" flag; in mbox and .eml files "Status: R"
};

// What a path holds: a folder with cur/ or new/ is a maildir, another folder holds .eml files, a
// file starting with "From " is an mbox and any other file one message. MAPI_E_NOT_FOUND when the
// path does not exist. out format.
HRESULT HrDetectMailFormat(const std::string& path, MailFormat& format);

// How many messages the path holds (an mbox is scanned for its separator lines). out count.
HRESULT HrCountMail(const std::string& path, MailFormat format, size_t& count);

// Calls fn with every message in order (maildir and .eml files by name); fn returns false to stop.
// out error: what could not be read, on failure.
HRESULT HrReadMail(const std::string& path, MailFormat format, const std::function<bool(SMailItem&)>& fn,
    std::string& error);

class CMailWriter {
public:
    virtual ~CMailWriter() = default;
    // Adds one message (LF line ends). A maildir message is complete in tmp/ before it appears in
    // new/ or cur/.
    virtual HRESULT Write(const std::string& bytes, bool fRead) = 0;
    // Flushes what is buffered; an mbox is complete only after this.
    virtual HRESULT Close() = 0;
};

// Makes the mbox file (appending to an existing one), the maildir or the folder of .eml files.
// out writer; out error on failure.
HRESULT HrOpenMailWriter(
    const std::string& path, MailFormat format, std::unique_ptr<CMailWriter>& writer, std::string& error);

} // namespace tlv::mapi::mime
