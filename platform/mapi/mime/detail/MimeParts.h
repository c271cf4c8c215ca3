// What the MIME codec and its report part share: whole messages to and from GMime objects, the
// decoded bytes and text of a part, and the parties of a message as SMTP addresses.
#pragma once

#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/detail/GMimeSupport.h"

namespace tlv::mapi::mime::detail {

using Bag = decltype(postoffice::SMessageImage::props);

// A new GMime message for m (null when memory runs out).
GMimeMessage* EncodeMessageObject(
    const postoffice::SMessageImage& m, const SEncodeOptions& options, int depth);
// Reads a parsed message into m.
void DecodeMessageObject(GMimeMessage* msg, int depth, postoffice::SMessageImage& m);

// The report part of a report class message (multipart/report), or null when m is not a report.
GMimeObject* EncodeReportPart(const postoffice::SMessageImage& m, const SEncodeOptions& options, int depth);
// The recipient a report goes to, for its To field: the original's sender.
void ReportAddressee(const postoffice::SMessageImage& m, std::string& name, std::string& address);
// Reads a multipart/report into m (class, report properties, one recipient row per reported
// recipient); false when it is not a report this codec knows, and m is then left as it was.
bool DecodeReportPart(GMimeMessage* msg, GMimeMultipart* report, int depth, postoffice::SMessageImage& m);

// The decoded bytes of a leaf part; its text converted to UTF-8 from its charset (windows-1252
// when the charset is missing or wrong and the bytes are not UTF-8).
std::string PartBytes(GMimeObject* part);
std::string PartText(GMimeObject* part);
// LF or CRLF line ends to CRLF, and CRLF to LF.
std::string ToCrlf(const std::string& text);
std::string ToLf(const std::string& text);

// Sets a party (name, SMTP address type, address, search key) under the five tags given.
void SetSmtpParty(Bag& bag, ULONG name, ULONG addrType, ULONG email, ULONG searchKey,
    const std::string& display, const std::string& address);

} // namespace tlv::mapi::mime::detail
