// The MIME codec of the Internet mail providers: a whole MAPI message (an SMessageImage) to an
// RFC 5322/MIME message and back, on GMime. Bodies travel as UTF-8 text parts, attachments by
// value as parts with RFC 2231 file names, embedded messages as message/rfc822, the X.400 fields as
// the header fields of HeaderMap.h, and the report classes as multipart/report (MimeReports.h).
#pragma once

#include "mapi/postoffice/MessageImage.h"

#include <string>
#include <vector>

namespace tlv::mapi::mime {

struct SEncodeOptions {
    // Blind copies are kept in files (export) and left out of what a server is sent.
    enum class Bcc { Keep, Omit } bcc = Bcc::Keep;
    // The domain of a Message-ID made for a message without PR_INTERNET_MESSAGE_ID.
    std::string domain = "localhost";
};

// Writes m (attachment data inline: PR_ATTACH_DATA_BIN, or embedded messages; by-reference
// attachments and content references are not written). The Date keeps the zone of the message's
// own Date header when PR_TRANSPORT_MESSAGE_HEADERS has one for the same instant, and is written in
// this machine's zone otherwise. out text: the message with LF line ends.
HRESULT HrEncodeMime(
    const postoffice::SMessageImage& m, std::string& text, const SEncodeOptions& options = {});

// Reads one message. Broken structure is read as far as it goes; attachment names are reduced to
// a plain file name (no folders, no "..", no control characters). MAPI_E_CORRUPT_DATA when there is
// no message at all. out m.
HRESULT HrDecodeMime(const char* pb, size_t cb, postoffice::SMessageImage& m);

// The first mailbox of an address list ("Ann <ann@example.org>, ..."), encoded words decoded.
// false when there is none. out name, address.
bool FirstMailboxOf(const std::string& text, std::string& name, std::string& address);

// Embedded messages and multiparts nest at most this deep; what is deeper is dropped.
inline constexpr int kMaxMimeDepth = 32;

// Makes an attachment's name safe to use as a file name: its last path component, without control
// characters, leading dots or trailing spaces; "attachment" when nothing is left.
std::string SafeFileName(const std::string& name);

} // namespace tlv::mapi::mime
