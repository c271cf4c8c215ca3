// Messages to and from MIME on GMime: headers, addresses, bodies, attachments and embedded messages.
#include "mapi/mime/MimeCodec.h"

#include "mapi/MapiFlags.h"
#include "mapi/mime/HeaderMap.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/detail/MimeParts.h"
#include "mapi/postoffice/Reports.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <strings.h>

namespace tlv::mapi::mime {

using namespace postoffice;
using detail::Bag;
using detail::GRef;
using detail::GText;

namespace {

// GDateTime is reference counted, so the deleter drops one reference and does not free the object
// outright. A DatePtr therefore takes over exactly the one reference that the g_date_time_*
// constructors return.
struct SDateDeleter {
    void operator()(GDateTime* p) const { g_date_time_unref(p); }
};
using DatePtr = std::unique_ptr<GDateTime, SDateDeleter>;

// Tells TextPart which charset label to write. The loop variable is unsigned because a plain char
// may be signed, and a byte such as 0xE9 would then be negative and never reach 0x80. Empty text
// counts as ASCII.
bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Turns each run of spaces, tabs and line ends into one space and drops it at both ends, so "
// a\r\n\tb " becomes "a b". Null gives an empty string, which lets callers pass the result of a
// header lookup directly.
std::string Collapse(const char* text)
{
    std::string out;
    bool space = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            // White space is only noted here and written when the next other character arrives.
            // Nothing is noted while the output is empty, which drops leading space, and a note
            // still pending at the end is never written.
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(*p);
    }
    return out;
}

// Takes off one bracket at each end, independently of the other, so "<a@b>" and "a@b" both give
// "a@b". GMime adds the brackets itself when it writes a Message-ID, while the decoder stores the
// identifier with them.
std::string StripBrackets(const std::string& id)
{
    std::string s = id;
    if (!s.empty() && s.front() == '<')
        s.erase(s.begin());
    if (!s.empty() && s.back() == '>')
        s.pop_back();
    return s;
}

// The value of one field in a stored header block (unfolded), or empty.
std::string FieldOfBlock(const std::string& block, const char* name)
{
    size_t n = strlen(name);
    size_t pos = 0;
    while (pos < block.size()) {
        size_t eol = block.find('\n', pos);
        if (eol == std::string::npos)
            eol = block.size();
        // The length test keeps block[pos + n] inside this line, and the colon test keeps a longer
        // field name from matching: "Date" does not match "Date-Received: x". Names compare
        // without case, and the first matching field wins.
        if (eol - pos > n && strncasecmp(block.c_str() + pos, name, n) == 0 && block[pos + n] == ':') {
            std::string value = block.substr(pos + n + 1, eol - pos - n - 1);
            size_t next = eol + 1;
            // A line that begins with a space or tab continues the field above it. That leading
            // white space is copied along, so Collapse can turn the joint into a single space and
            // the words on either side stay apart.
            while (next < block.size() && (block[next] == ' ' || block[next] == '\t')) {
                size_t e = block.find('\n', next);
                if (e == std::string::npos)
                    e = block.size();
                value += block.substr(next, e - next);
                next = e + 1;
            }
            return Collapse(value.c_str());
        }
        pos = eol + 1;
    }
    return {};
}

// The zone the Date field is written in: the message's own when its stored Date is this instant.
int ZoneFor(const SMessageImage& m, const FILETIME& when)
{
    // The result is in minutes east of UTC. A message decoded and written again thus keeps its
    // original offset, but only while both halves of the FILETIME equal the parsed Date; after the
    // time has changed, the old header no longer decides.
    std::string stored = FieldOfBlock(BagString(m.props, PR_TRANSPORT_MESSAGE_HEADERS), "Date");
    FILETIME ft {};
    int zone = 0;
    if (!stored.empty() && ParseDate(stored.c_str(), ft, &zone) && ft.dwLowDateTime == when.dwLowDateTime
        && ft.dwHighDateTime == when.dwHighDateTime)
        return zone;
    // The offset is taken at the message's own instant, not at the present one, so summer time is
    // counted as it was then. If GLib cannot represent the time, the zone falls back to 0, which
    // is UTC.
    DatePtr local(g_date_time_new_from_unix_local(detail::UnixTimeOf(when)));
    return local ? static_cast<int>(g_date_time_get_utc_offset(local.get()) / G_TIME_SPAN_MINUTE) : 0;
}

// A recipient without an address type counts as SMTP. The address is filled in before the type is
// tested, so it may hold a non-SMTP address when the result is false; use it only after true.
bool IsSmtpRecipient(const Bag& r, std::string& address)
{
    address = BagString(r, PR_EMAIL_ADDRESS);
    std::string type = BagString(r, PR_ADDRTYPE, "SMTP");
    return !address.empty() && strcasecmp(type.c_str(), "SMTP") == 0;
}

// The list takes its own reference to the mailbox, so the one from the constructor is released
// here. An empty name is passed as null, which makes a bare address without a display name.
void AddMailbox(GMimeMessage* msg, GMimeAddressType type, const std::string& name, const std::string& address)
{
    InternetAddress* ia
        = internet_address_mailbox_new(name.empty() ? nullptr : name.c_str(), address.c_str());
    internet_address_list_add(g_mime_message_get_addresses(msg, type), ia);
    g_object_unref(ia);
}

// The wrapper holds its own reference to the stream, and the caller owns the returned wrapper. The
// DEFAULT encoding marks these bytes as not yet transfer-encoded; base64 or quoted-printable is
// applied when the part is written.
GMimeDataWrapper* WrapperOf(const char* pb, size_t cb)
{
    GMimeStream* stream = detail::MemoryStream(pb, cb);
    GMimeDataWrapper* w = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    return w;
}

// Returns a new reference that the caller must release. Line ends are made LF first because
// HrEncodeMime writes the whole message with Unix newlines.
GMimeObject* TextPart(const char* subtype, const std::string& utf8)
{
    std::string lf = detail::ToLf(utf8);
    GMimeTextPart* tp = g_mime_text_part_new_with_subtype(subtype);
    GRef<GMimeDataWrapper> w(WrapperOf(lf.data(), lf.size()));
    g_mime_part_set_content(GMIME_PART(tp), w.get());
    g_mime_text_part_set_charset(tp, IsAscii(lf) ? "us-ascii" : "utf-8");
    // The content must be set before this call, since GMime scans it to choose an encoding. The
    // 7-bit constraint means that text with bytes of 0x80 and above goes out as quoted-printable
    // or base64, whichever suits it better.
    g_mime_part_set_content_encoding(GMIME_PART(tp),
        g_mime_part_get_best_content_encoding(GMIME_PART(tp), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(tp);
}

// Boundaries made from the message's identifier and a count, so that one message is always
// written the same way. "=_" never occurs in quoted-printable or base64 text.
void SetBoundary(GMimeMultipart* mp, const std::string& seed, int& index)
{
    // Each byte is mixed in by xor and multiplication, with unsigned wrap-around as part of the
    // hash. The caller's index goes up with each boundary, so nested multiparts of one message,
    // which share the seed, still get different ones: the same 16 hex digits end in ".0" and then
    // ".1".
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : seed)
        h = (h ^ c) * 1099511628211ULL;
    char buf[48];
    std::snprintf(buf, sizeof buf, "=_%016llx.%d", h, index++);
    g_mime_multipart_set_boundary(mp, buf);
}

// Returns null when the message has neither body, the single part when it has one, and
// multipart/alternative when it has both. Only the last case uses up a boundary number. The caller
// owns the result.
GMimeObject* BodyPart(const SMessageImage& m, const std::string& seed, int& index)
{
    const SPropValue* body = m.props.Find(PR_BODY);
    const SPropValue* html = m.props.Find(PR_HTML);
    // A body property that exists but holds a null string still makes an empty text part; only a
    // missing property means that there is no plain body.
    GMimeObject* plain = body ? TextPart("plain", body->Value.lpszA ? body->Value.lpszA : "") : nullptr;
    if (!html)
        return plain;
    std::string h(reinterpret_cast<const char*>(html->Value.bin.lpb), html->Value.bin.cb);
    GMimeObject* htmlPart = TextPart("html", h);
    if (!plain)
        return htmlPart;
    GMimeMultipart* alt = g_mime_multipart_new_with_subtype("alternative");
    SetBoundary(alt, seed, index);
    // In multipart/alternative the richer form comes last, and mail readers show the last one they
    // can handle. With the order reversed, many would show the plain text although HTML is there.
    g_mime_multipart_add(alt, plain);
    g_mime_multipart_add(alt, htmlPart);
    // The multipart took its own references when the parts were added, so the references from
    // TextPart are given up here.
    g_object_unref(plain);
    g_object_unref(htmlPart);
    return GMIME_OBJECT(alt);
}

// Tries the long file name, then the short one, then the display name. The result can be empty,
// and AttachmentPart then writes no filename at all.
std::string AttachmentName(const Bag& a)
{
    std::string name = BagString(a, PR_ATTACH_LONG_FILENAME);
    if (name.empty())
        name = BagString(a, PR_ATTACH_FILENAME);
    if (name.empty())
        name = BagString(a, PR_DISPLAY_NAME);
    return name;
}

// Returns null for an attachment that is not written: a method other than by-value or embedded
// message, an embedded message without content, or one nested too deeply. EncodeMessageObject
// leaves such entries out. Otherwise the caller owns the returned part.
GMimeObject* AttachmentPart(const SAttachmentImage& a, const SEncodeOptions& options, int depth)
{
    LONG method = BagLong(a.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    if (method == ATTACH_EMBEDDED_MSG) {
        // The embedded message would be encoded at depth + 1, so the limit is tested against that
        // number before recursing. This bounds the recursion through EncodeMessageObject; at the
        // limit the attachment is dropped and the outer message is still written.
        if (!a.embedded || depth + 1 >= kMaxMimeDepth)
            return nullptr;
        GRef<GMimeMessage> inner(detail::EncodeMessageObject(*a.embedded, options, depth + 1));
        if (!inner)
            return nullptr;
        // The message part keeps its own reference to the inner message, so the one held by the
        // GRef can go at the end of the scope.
        GMimeMessagePart* mp = g_mime_message_part_new_with_message("rfc822", inner.get());
        return GMIME_OBJECT(mp);
    }
    if (method != ATTACH_BY_VALUE)
        return nullptr;
    const SPropValue* data = a.props.Find(PR_ATTACH_DATA_BIN);
    // A missing MIME tag, or one GMime cannot parse, ends as application/octet-stream, so the part
    // always has a type and a subtype.
    std::string mime = BagString(a.props, PR_ATTACH_MIME_TAG, "application/octet-stream");
    GRef<GMimeContentType> ct(g_mime_content_type_parse(nullptr, mime.c_str()));
    std::string type = ct ? g_mime_content_type_get_media_type(ct.get()) : "application";
    std::string subtype = ct ? g_mime_content_type_get_media_subtype(ct.get()) : "octet-stream";
    GMimePart* part = g_mime_part_new_with_type(type.c_str(), subtype.c_str());
    // An attachment without a data property is written as an empty part, which keeps its name and
    // type in the message.
    GRef<GMimeDataWrapper> w(data
            ? WrapperOf(reinterpret_cast<const char*>(data->Value.bin.lpb), data->Value.bin.cb)
            : WrapperOf("", 0));
    g_mime_part_set_content(part, w.get());
    std::string name = AttachmentName(a.props);
    g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
    if (!name.empty())
        g_mime_part_set_filename(part, name.c_str());
    std::string cid = BagString(a.props, PR_ATTACH_CONTENT_ID);
    if (!cid.empty())
        g_mime_part_set_content_id(part, cid.c_str());
    // Attachment bytes are kept exactly: base64 whatever they are.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

// Joins two random 32-bit numbers and the time as 24 hex digits before the domain, without angle
// brackets. The result differs from call to call, so a message with no stored identifier gets a
// new Message-ID, and with it new boundaries, each time it is encoded.
std::string MakeMessageId(const std::string& domain)
{
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x", rd(), rd(), static_cast<unsigned>(std::time(nullptr)));
    return std::string(buf) + "@" + domain;
}

// Sender and From: the message's own sender, or the one it was sent for.
void WriteOriginator(const SMessageImage& m, GMimeMessage* msg)
{
    std::string fromName = BagString(m.props, PR_SENT_REPRESENTING_NAME);
    std::string fromAddr = BagString(m.props, PR_SENT_REPRESENTING_EMAIL_ADDRESS);
    std::string senderName = BagString(m.props, PR_SENDER_NAME);
    std::string senderAddr = BagString(m.props, PR_SENDER_EMAIL_ADDRESS);
    // Without a represented party the sender becomes From. Name and address move together, so a
    // represented name that has no address is not paired with the sender's address.
    if (fromAddr.empty()) {
        fromAddr = senderAddr;
        fromName = senderName;
    }
    if (!fromAddr.empty())
        AddMailbox(msg, GMIME_ADDRESS_TYPE_FROM, fromName, fromAddr);
    // Sender is written only when it differs from From, ignoring case. If bob@x sends for ann@x,
    // the result is From ann and Sender bob; if bob@x sends for himself, there is only From bob.
    if (!senderAddr.empty() && strcasecmp(senderAddr.c_str(), fromAddr.c_str()) != 0)
        AddMailbox(msg, GMIME_ADDRESS_TYPE_SENDER, senderName, senderAddr);
}

} // namespace

namespace detail {

// A lone CR, a lone LF and a CRLF pair each become one CRLF, so "a\rb\nc\r\n" gives three line
// ends. Text that already has CRLF comes out unchanged, and running it twice does no harm.
std::string ToCrlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string ToLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            // The LF of a CRLF pair is skipped here; otherwise one line end would come out as two
            // and double-space the text.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Writes one sender, recipient or receiver as its group of properties. The address stands in for a
// missing display name. Without an address only the name is set, because type, e-mail and search
// key mean nothing alone. PR_NULL for addrType or searchKey leaves that property out.
void SetSmtpParty(Bag& bag, ULONG name, ULONG addrType, ULONG email, ULONG searchKey,
    const std::string& display, const std::string& address)
{
    if (!display.empty() || !address.empty())
        BagSetString(bag, name, display.empty() ? address : display);
    if (address.empty())
        return;
    if (addrType != PR_NULL)
        BagSetString(bag, addrType, "SMTP");
    BagSetString(bag, email, address);
    if (searchKey != PR_NULL)
        BagSetBinary(bag, searchKey, MakeSearchKey("SMTP", address));
}

// Builds the whole GMime message, for the outermost mail at depth 0 and, through AttachmentPart,
// for each embedded message one level deeper. The caller owns the returned reference. The
// originator is written first because the receipt address further down may be read back from the
// From field.
GMimeMessage* EncodeMessageObject(const SMessageImage& m, const SEncodeOptions& options, int depth)
{
    EnsureGMime();
    GMimeMessage* msg = g_mime_message_new(TRUE);
    GMimeObject* obj = GMIME_OBJECT(msg);
    WriteOriginator(m, msg);

    // A non-null part means the message is a report. It then supplies the whole content: the
    // addressee comes from ReportAddressee and not from the recipient table, and the ordinary body
    // and attachments are not encoded.
    GMimeObject* reportPart = EncodeReportPart(m, options, depth);
    if (reportPart) {
        int index = 0;
        SetBoundary(GMIME_MULTIPART(reportPart), BagString(m.props, PR_INTERNET_MESSAGE_ID, "report"), index);
        std::string name, address;
        ReportAddressee(m, name, address);
        if (!address.empty())
            AddMailbox(msg, GMIME_ADDRESS_TYPE_TO, name, address);
    } else {
        for (const Bag& r : m.recipients) {
            std::string address;
            if (!IsSmtpRecipient(r, address))
                continue;
            // A recipient without a type, or with one other than Cc or Bcc, is written under To.
            // Bcc recipients are left out when the options ask for it, so that their addresses do
            // not reach the other readers.
            LONG type = BagLong(r, PR_RECIPIENT_TYPE, MAPI_TO);
            if (type == MAPI_BCC && options.bcc == SEncodeOptions::Bcc::Omit)
                continue;
            GMimeAddressType at = type == MAPI_CC ? GMIME_ADDRESS_TYPE_CC
                : type == MAPI_BCC                ? GMIME_ADDRESS_TYPE_BCC
                                                  : GMIME_ADDRESS_TYPE_TO;
            AddMailbox(msg, at, BagString(r, PR_DISPLAY_NAME), address);
        }
    }

    if (const SPropValue* subject = m.props.Find(PR_SUBJECT))
        g_mime_message_set_subject(msg, subject->Value.lpszA ? subject->Value.lpszA : "", "utf-8");

    // The submit time is preferred, then the delivery time, then the present moment, so the
    // message always has a time to write. The zone found for it also serves the Received field
    // below.
    const SPropValue* when = m.props.Find(PR_CLIENT_SUBMIT_TIME);
    if (!when)
        when = m.props.Find(PR_MESSAGE_DELIVERY_TIME);
    FILETIME ft = when ? when->Value.ft : FileTimeOfUnix(static_cast<long long>(std::time(nullptr)));
    int zone = ZoneFor(m, ft);
    // The instant is built in UTC and then only shown in the chosen zone, so the offset never
    // moves the time itself. GLib wants seconds: a zone of 120 minutes becomes 7200 and is written
    // as +0200.
    DatePtr utc(g_date_time_new_from_unix_utc(UnixTimeOf(ft)));
    if (utc) {
        GTimeZone* tz = g_time_zone_new_offset(zone * 60);
        DatePtr local(g_date_time_to_timezone(utc.get(), tz));
        g_time_zone_unref(tz);
        if (local)
            g_mime_message_set_date(msg, local.get());
    }

    // Where a received message arrived and when: the delivering server's trace fields.
    std::string receivedBy = BagString(m.props, PR_RECEIVED_BY_EMAIL_ADDRESS);
    if (!receivedBy.empty()) {
        InternetAddress* ia = internet_address_mailbox_new(BagString(m.props, PR_RECEIVED_BY_NAME).empty()
                ? nullptr
                : BagString(m.props, PR_RECEIVED_BY_NAME).c_str(),
            receivedBy.c_str());
        GText text(internet_address_to_string(ia, nullptr, TRUE));
        g_object_unref(ia);
        g_mime_object_set_header(obj, "Delivered-To", text.get(), "utf-8");
    }
    // The field is prepended because trace fields are read from the top: DecodeMessageObject takes
    // the first Received field and parses the date after its last semicolon as the delivery time.
    if (const SPropValue* delivered = m.props.Find(PR_MESSAGE_DELIVERY_TIME)) {
        std::string trace = "by " + options.domain + "; " + FormatDate(delivered->Value.ft, zone);
        g_mime_object_prepend_header(obj, "Received", trace.c_str(), nullptr);
    }

    // The bare identifier goes to GMime and is also the seed for the boundaries of the body and
    // the attachments.
    std::string id = StripBrackets(BagString(m.props, PR_INTERNET_MESSAGE_ID));
    if (id.empty())
        id = MakeMessageId(options.domain);
    g_mime_message_set_message_id(msg, id.c_str());
    // Boundary numbers start at a different hundred for each depth. An embedded message with the
    // same identifier as its parent has the same hash, but it uses .100 and .101 where the parent
    // uses .0 and .1, so its boundary lines cannot end the outer multipart.
    int boundaries = depth * 100;
    std::string inReplyTo = BagString(m.props, PR_IN_REPLY_TO_ID);
    if (!inReplyTo.empty())
        g_mime_object_set_header(obj, "In-Reply-To", inReplyTo.c_str(), nullptr);
    std::string references = BagString(m.props, PR_INTERNET_REFERENCES);
    if (!references.empty())
        g_mime_object_set_header(obj, "References", references.c_str(), nullptr);

    for (const auto& [name, value] : X400Headers(m))
        g_mime_object_set_header(obj, name.c_str(), value.c_str(), "utf-8");
    bool receipt = BagBool(m.props, PR_READ_RECEIPT_REQUESTED, false);
    bool nonReceipt = BagBool(m.props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, false);
    // Reports never ask for a receipt, since two systems could otherwise answer each other's
    // notifications. The stored receipt address is preferred, then the From field; if both are
    // empty, no request is written.
    if ((receipt || nonReceipt) && !IsReportClass(BagString(m.props, PR_MESSAGE_CLASS))) {
        std::string to = BagString(m.props, PR_TLV_RECEIPT_TO);
        if (to.empty()) {
            InternetAddressList* from = g_mime_message_get_from(msg);
            if (internet_address_list_length(from) > 0) {
                GText text(internet_address_list_to_string(from, nullptr, TRUE));
                to = text.str();
            }
        }
        if (!to.empty()) {
            g_mime_object_set_header(obj, "Disposition-Notification-To", to.c_str(), "utf-8");
            std::string opts = DispositionOptions(receipt, nonReceipt);
            if (!opts.empty())
                g_mime_object_set_header(obj, "Disposition-Notification-Options", opts.c_str(), nullptr);
        }
    }

    // The message takes its own reference to the part, so the local one is released before
    // returning.
    if (reportPart) {
        g_mime_message_set_mime_part(msg, reportPart);
        g_object_unref(reportPart);
        return msg;
    }

    GMimeObject* body = BodyPart(m, id, boundaries);
    std::vector<GMimeObject*> attachments;
    for (const SAttachmentImage& a : m.attachments)
        if (GMimeObject* part = AttachmentPart(a, options, depth))
            attachments.push_back(part);
    // The choice depends on the parts actually made, not on the attachment table: if all
    // attachments were skipped, the body stands alone without multipart/mixed. A message with
    // neither body nor attachments gets an empty text/plain part.
    GMimeObject* top = nullptr;
    if (attachments.empty()) {
        top = body ? body : TextPart("plain", "");
    } else {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        SetBoundary(mixed, id, boundaries);
        // The body goes in ahead of the attachments. WalkPart takes the first unnamed text part
        // that is not marked as an attachment for the body, so the order keeps the body first when
        // the message is read back.
        if (body) {
            g_mime_multipart_add(mixed, body);
            g_object_unref(body);
        }
        for (GMimeObject* part : attachments) {
            g_mime_multipart_add(mixed, part);
            g_object_unref(part);
        }
        top = GMIME_OBJECT(mixed);
    }
    g_mime_message_set_mime_part(msg, top);
    g_object_unref(top);
    return msg;
}

} // namespace detail

// Writes the message with LF line ends. The text argument is assigned only on success and keeps
// its old value on failure.
HRESULT HrEncodeMime(const SMessageImage& m, std::string& text, const SEncodeOptions& options)
{
    detail::EnsureGMime();
    GRef<GMimeMessage> msg(detail::EncodeMessageObject(m, options, 0));
    if (!msg)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    GMimeFormatOptions* fo = g_mime_format_options_new();
    // Parameters that need encoding, such as a file name with non-ASCII letters, are written in
    // the RFC 2231 form and not as RFC 2047 encoded words.
    g_mime_format_options_set_param_encoding_method(fo, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    g_mime_format_options_set_newline_format(fo, GMIME_NEWLINE_FORMAT_UNIX);
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    ssize_t n = g_mime_object_write_to_stream(GMIME_OBJECT(msg.get()), fo, out.get());
    g_mime_format_options_free(fo);
    if (n < 0)
        return MAPI_E_CALL_FAILED;
    text = detail::StreamBytes(out.get());
    return S_OK;
}

std::string SafeFileName(const std::string& name)
{
    std::string base = name;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    std::string out;
    for (unsigned char c : base)
        if (c >= 0x20 && c != 0x7F && c != ':')
            out.push_back(static_cast<char>(c));
    // Trimming follows the character filter because removing a character can bring a dot to the
    // front: ":.x" first becomes ".x" and then "x". A name of only dots, such as "..", ends up
    // empty and is replaced by "attachment" below.
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (!g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) {
        GText fixed(g_utf8_make_valid(out.data(), static_cast<gssize>(out.size())));
        out = fixed.str();
    }
    return out.empty() ? std::string("attachment") : out;
}

namespace detail {

// Returns the content with its transfer encoding undone. A part that is not a leaf, has no content
// or cannot be written out gives an empty string, so callers cannot tell these cases from a part
// that is really empty.
std::string PartBytes(GMimeObject* part)
{
    if (!GMIME_IS_PART(part))
        return {};
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return {};
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, out.get()) < 0)
        return {};
    return StreamBytes(out.get());
}

// Returns the part's text as UTF-8 whatever its charset label says. The label is tried first where
// it names a real conversion; the bytes themselves decide when it is missing, unknown or does not
// fit them.
std::string PartText(GMimeObject* part)
{
    std::string bytes = PartBytes(part);
    const char* charset = g_mime_object_get_content_type_parameter(part, "charset");
    bool utf8 = g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    std::string from;
    if (charset && *charset) {
        const char* canon = g_mime_charset_iconv_name(charset);
        from = canon ? canon : charset;
    }
    // For these labels, and for no label, valid UTF-8 is returned as it is. Other bytes are read
    // as windows-1252, so a single 0xE9 in a part marked us-ascii becomes "é" and is not lost.
    if (from.empty() || strcasecmp(from.c_str(), "us-ascii") == 0 || strcasecmp(from.c_str(), "ascii") == 0
        || strcasecmp(from.c_str(), "utf-8") == 0 || strcasecmp(from.c_str(), "utf8") == 0) {
        if (utf8)
            return bytes;
        from = "windows-1252";
    }
    gsize written = 0;
    GError* err = nullptr;
    char* converted = g_convert_with_fallback(
        bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", from.c_str(), "?", nullptr, &written, &err);
    // The conversion fails when iconv does not know the charset or the input is malformed in it.
    // Bytes that form valid UTF-8 are then kept; others are tried as windows-1252, and if that
    // fails too, the invalid bytes are replaced with the Unicode replacement character.
    if (!converted) {
        if (err)
            g_error_free(err);
        if (utf8)
            return bytes;
        converted = g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
            "windows-1252", "?", nullptr, &written, nullptr);
        if (!converted) {
            GText valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
            return valid.str();
        }
    } else if (err) {
        g_error_free(err);
    }
    // The length comes from the converter and not from a terminating zero, so text that contains
    // zero bytes is not cut short.
    std::string out(converted, written);
    g_free(converted);
    return out;
}

} // namespace detail

namespace {

// Appends one recipient row per mailbox, in header order, all with the given type. Groups are
// flattened into their members, and the depth test stops at groups nested more than two deep.
// Mailboxes without an address are skipped, while duplicates are kept.
void ReadAddressList(InternetAddressList* list, LONG type, SMessageImage& m, int depth = 0)
{
    if (!list || depth > 2)
        return;
    int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(ia)) {
            ReadAddressList(
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), type, m, depth + 1);
            continue;
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(ia))
            continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia));
        const char* name = internet_address_get_name(ia);
        if (!addr || !*addr)
            continue;
        m.recipients.emplace_back();
        Bag& r = m.recipients.back();
        BagSetLong(r, PR_RECIPIENT_TYPE, type);
        detail::SetSmtpParty(r, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SEARCH_KEY,
            name ? std::string(name) : std::string(), addr);
    }
}

// Skips groups and looks only at the first mailbox. If that one has no address, the result is
// false although name may have been set; later mailboxes are not tried. Without a mailbox, name
// and address keep their old values.
bool FirstMailbox(InternetAddressList* list, std::string& name, std::string& address)
{
    if (!list)
        return false;
    int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(ia))
            continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia));
        const char* nm = internet_address_get_name(ia);
        name = nm ? nm : "";
        address = addr ? addr : "";
        return !address.empty();
    }
    return false;
}

// Records which bodies the walk has already filled. One object is passed through the whole
// recursion over a message, so a second text part of the same kind becomes an attachment and does
// not overwrite the first. An embedded message gets its own.
struct SBodyState {
    bool fPlain = false;
    bool fHtml = false;
};

// A crude text of an HTML body, for a message that has no plain text: tags dropped, the common
// entities replaced, block ends as line breaks.
std::string TextOfHtml(const std::string& html)
{
    std::string out;
    bool inTag = false;
    std::string tag;
    for (size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (inTag) {
            if (c == '>') {
                inTag = false;
                // The search starts at index 1 so that the slash of a closing tag stays part of
                // the name: "/p" remains "/p", while "br/" and "br class=x" are both cut to "br".
                std::string t = tag.substr(0, tag.find_first_of(" \t/", 1));
                if (strcasecmp(t.c_str(), "br") == 0 || strcasecmp(t.c_str(), "/p") == 0
                    || strcasecmp(t.c_str(), "/div") == 0 || strcasecmp(t.c_str(), "/tr") == 0)
                    out += "\r\n";
            } else {
                tag.push_back(c);
            }
            continue;
        }
        if (c == '<') {
            inTag = true;
            tag.clear();
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, const char*> entities[] = { { "&amp;", "&" }, { "&lt;", "<" },
                { "&gt;", ">" }, { "&quot;", "\"" }, { "&nbsp;", " " } };
            bool done = false;
            for (const auto& [e, r] : entities) {
                if (html.compare(i, strlen(e), e) == 0) {
                    out += r;
                    // Moves to the last character of the entity, as the loop adds one more. The
                    // replacement goes straight to the output and is not scanned again, so
                    // "&amp;lt;" gives the text "&lt;" and not "<".
                    i += strlen(e) - 1;
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
        }
        // Line ends in HTML source are only white space, so they become spaces; the breaks in the
        // result come from the tags handled above.
        if (c == '\n' || c == '\r')
            c = ' ';
        out.push_back(c);
    }
    return out;
}

// Appends a leaf part as a by-value attachment. It also receives text parts that WalkPart could
// not use as a body, which is why a nameless text part gets the name "attachment.txt" and other
// nameless parts just "attachment".
void AddAttachmentOfPart(GMimeObject* part, SMessageImage& m)
{
    m.attachments.emplace_back();
    SAttachmentImage& a = m.attachments.back();
    BagSetLong(a.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    const char* fn = g_mime_part_get_filename(GMIME_PART(part));
    GMimeContentType* ct = g_mime_object_get_content_type(part);
    GText mime(ct ? g_mime_content_type_get_mime_type(ct) : nullptr);
    std::string name;
    if (fn && *fn) {
        name = SafeFileName(fn);
    } else {
        name = "attachment";
        if (ct && g_mime_content_type_is_type(ct, "text", "*"))
            name += ".txt";
    }
    BagSetString(a.props, PR_ATTACH_LONG_FILENAME, name);
    BagSetString(a.props, PR_ATTACH_FILENAME, name);
    BagSetString(a.props, PR_DISPLAY_NAME, name);
    // The extension keeps its dot and starts at the last one: "a.tar.gz" gives ".gz". A name
    // without a dot gets no extension property.
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        BagSetString(a.props, PR_ATTACH_EXTENSION, name.substr(dot));
    if (!mime.str().empty()) {
        std::string tag = mime.str();
        // MIME types compare without case, so the tag is stored in lower case. The GLib function
        // handles ASCII only and does not depend on the locale.
        for (char& c : tag)
            c = static_cast<char>(g_ascii_tolower(c));
        BagSetString(a.props, PR_ATTACH_MIME_TAG, tag);
    }
    const char* cid = g_mime_object_get_content_id(part);
    if (cid && *cid)
        BagSetString(a.props, PR_ATTACH_CONTENT_ID, cid);
    std::string bytes = detail::PartBytes(part);
    BagSetBinary(a.props, PR_ATTACH_DATA_BIN, std::vector<BYTE>(bytes.begin(), bytes.end()));
}

// Visits the parts depth first, in message order, and sorts each leaf into plain body, HTML body
// or attachment. Multipart containers leave no trace of their own. Beyond the depth limit parts
// are left out, which bounds the recursion on deeply nested input.
void WalkPart(GMimeObject* part, int depth, SBodyState& body, SMessageImage& m)
{
    if (!part || depth >= kMaxMimeDepth)
        return;
    if (GMIME_IS_MULTIPART(part)) {
        GMimeMultipart* mp = GMIME_MULTIPART(part);
        int n = g_mime_multipart_get_count(mp);
        for (int i = 0; i < n; ++i)
            WalkPart(g_mime_multipart_get_part(mp, i), depth + 1, body, m);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        if (!inner)
            return;
        m.attachments.emplace_back();
        // This reference stays valid through the recursive decode because the inner message fills
        // its own image and does not add to m.attachments. The depth is passed on, so containers
        // and embedded messages count against the same limit.
        SAttachmentImage& a = m.attachments.back();
        BagSetLong(a.props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
        a.embedded = std::make_unique<SMessageImage>();
        detail::DecodeMessageObject(inner, depth + 1, *a.embedded);
        std::string subject = BagString(a.embedded->props, PR_SUBJECT);
        BagSetString(a.props, PR_DISPLAY_NAME, subject.empty() ? std::string("Message") : subject);
        return;
    }
    if (!GMIME_IS_PART(part))
        return;
    GMimeContentType* ct = g_mime_object_get_content_type(part);
    const char* disposition = g_mime_object_get_disposition(part);
    bool attachment = disposition && strcasecmp(disposition, "attachment") == 0;
    const char* fn = g_mime_part_get_filename(GMIME_PART(part));
    // A part can be a body only if it is not marked as an attachment and has no file name. An
    // inline text part named "notes.txt" therefore becomes an attachment, and so does a second
    // unnamed text/plain part.
    if (!attachment && !(fn && *fn) && ct) {
        if (g_mime_content_type_is_type(ct, "text", "plain") && !body.fPlain) {
            body.fPlain = true;
            BagSetString(m.props, PR_BODY, detail::ToCrlf(detail::PartText(part)));
            return;
        }
        if (g_mime_content_type_is_type(ct, "text", "html") && !body.fHtml) {
            body.fHtml = true;
            std::string html = detail::PartText(part);
            BagSetBinary(m.props, PR_HTML, std::vector<BYTE>(html.begin(), html.end()));
            return;
        }
    }
    AddAttachmentOfPart(part, m);
}

} // namespace

namespace detail {

// Fills the image from the header fields first and then from the content. The fields must come
// first because a report returns early after DecodeReportPart. It calls itself through WalkPart
// for embedded messages, with depth telling how far down this one is.
void DecodeMessageObject(GMimeMessage* msg, int depth, SMessageImage& m)
{
    GMimeObject* obj = GMIME_OBJECT(msg);
    BagSetString(m.props, PR_MESSAGE_CLASS, "IPM.Note");
    const char* subject = g_mime_message_get_subject(msg);
    if (subject)
        BagSetString(m.props, PR_SUBJECT, subject);

    std::string fromName, fromAddr, senderName, senderAddr;
    bool from = FirstMailbox(g_mime_message_get_from(msg), fromName, fromAddr);
    bool sender = FirstMailbox(g_mime_message_get_sender(msg), senderName, senderAddr);
    // Sender is written only when it differs from From, so a missing one means they are the same
    // and From fills both sets of properties. If only Sender is present, it also serves as the
    // represented party below.
    if (!sender) {
        senderName = fromName;
        senderAddr = fromAddr;
    }
    if (from || sender) {
        SetSmtpParty(m.props, PR_SENT_REPRESENTING_NAME, PR_SENT_REPRESENTING_ADDRTYPE,
            PR_SENT_REPRESENTING_EMAIL_ADDRESS, PR_SENT_REPRESENTING_SEARCH_KEY, from ? fromName : senderName,
            from ? fromAddr : senderAddr);
        SetSmtpParty(m.props, PR_SENDER_NAME, PR_SENDER_ADDRTYPE, PR_SENDER_EMAIL_ADDRESS,
            PR_SENDER_SEARCH_KEY, senderName, senderAddr);
    }

    // Delivered when the last server's trace field says (the first Received), else when written.
    FILETIME delivered {};
    bool fDelivered = false;
    if (const char* received = g_mime_object_get_header(obj, "Received")) {
        const char* semi = strrchr(received, ';');
        fDelivered = semi && ParseDate(semi + 1, delivered);
    }
    // The Date field gives the submit time, and also the delivery time when no Received date could
    // be parsed. With neither, both properties stay unset.
    if (GDateTime* date = g_mime_message_get_date(msg)) {
        FILETIME ft = FileTimeOfUnix(g_date_time_to_unix(date));
        BagSetTime(m.props, PR_CLIENT_SUBMIT_TIME, ft);
        if (!fDelivered) {
            delivered = ft;
            fDelivered = true;
        }
    }
    if (fDelivered)
        BagSetTime(m.props, PR_MESSAGE_DELIVERY_TIME, delivered);
    if (const char* deliveredTo = g_mime_object_get_header(obj, "Delivered-To")) {
        GRef<InternetAddressList> list(internet_address_list_parse(nullptr, deliveredTo));
        std::string name, address;
        if (list && FirstMailbox(list.get(), name, address)) {
            SetSmtpParty(m.props, PR_RECEIVED_BY_NAME, PR_RECEIVED_BY_ADDRTYPE, PR_RECEIVED_BY_EMAIL_ADDRESS,
                PR_RECEIVED_BY_SEARCH_KEY, name, address);
            // Compares the Delivered-To address with the mailboxes that stand directly in To,
            // ignoring case. Addresses inside a group, or in Cc, do not count. The property is set
            // to false as well as true, but only when Delivered-To names a mailbox.
            bool toMe = false;
            InternetAddressList* to = g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_TO);
            for (int i = 0; to && i < internet_address_list_length(to); ++i) {
                InternetAddress* ia = internet_address_list_get_address(to, i);
                const char* a = INTERNET_ADDRESS_IS_MAILBOX(ia)
                    ? internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia))
                    : nullptr;
                toMe = toMe || (a && strcasecmp(a, address.c_str()) == 0);
            }
            BagSetBool(m.props, PR_MESSAGE_TO_ME, toMe);
        }
    }
    // GMime returns the identifier without brackets; they are put back for storage, and
    // StripBrackets takes them off again on encoding.
    if (const char* id = g_mime_message_get_message_id(msg); id && *id)
        BagSetString(m.props, PR_INTERNET_MESSAGE_ID, "<" + std::string(id) + ">");
    std::string inReplyTo = Collapse(g_mime_object_get_header(obj, "In-Reply-To"));
    if (!inReplyTo.empty())
        BagSetString(m.props, PR_IN_REPLY_TO_ID, inReplyTo);
    std::string references = Collapse(g_mime_object_get_header(obj, "References"));
    if (!references.empty())
        BagSetString(m.props, PR_INTERNET_REFERENCES, references);

    // GMime files every Content-* field under the top part, Content-Return among them.
    GMimeObject* top = g_mime_message_get_mime_part(msg);
    ReadX400Headers(
        [obj, top](const char* name) {
            // The message's own field wins; the top part is asked only when the message does not
            // have the field.
            const char* v = g_mime_object_get_header(obj, name);
            return v || !top ? v : g_mime_object_get_header(top, name);
        },
        m);
    if (const char* dnt = g_mime_object_get_header(obj, "Disposition-Notification-To"); dnt && *dnt) {
        // The presence of the address field is itself a request for a read receipt, so receipt
        // starts as true; the options field is then parsed on top of these starting values.
        bool receipt = true, nonReceipt = false;
        ParseDispositionOptions(
            g_mime_object_get_header(obj, "Disposition-Notification-Options"), receipt, nonReceipt);
        if (receipt)
            BagSetBool(m.props, PR_READ_RECEIPT_REQUESTED, true);
        if (nonReceipt)
            BagSetBool(m.props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true);
        BagSetString(m.props, PR_TLV_RECEIPT_TO, Collapse(dnt));
    }

    ReadAddressList(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_TO), MAPI_TO, m);
    ReadAddressList(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_CC), MAPI_CC, m);
    ReadAddressList(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_BCC), MAPI_BCC, m);

    // Keeps the whole header block as text. ZoneFor later reads the Date field from it to write
    // the message again in its original zone.
    GMimeFormatOptions* fo = g_mime_format_options_new();
    GText headers(g_mime_object_get_headers(obj, fo));
    g_mime_format_options_free(fo);
    std::string block = headers.str();
    // Header fields can carry raw 8-bit bytes in an unknown charset. Invalid sequences are
    // replaced so that the stored property is always valid UTF-8.
    if (!g_utf8_validate(block.data(), static_cast<gssize>(block.size()), nullptr)) {
        GText valid(g_utf8_make_valid(block.data(), static_cast<gssize>(block.size())));
        block = valid.str();
    }
    if (!block.empty())
        BagSetString(m.props, PR_TRANSPORT_MESSAGE_HEADERS, block);

    // If DecodeReportPart accepts the part, it has dealt with the content and the walk is skipped.
    // If it returns false, the multipart/report is read like an ordinary message, and its parts
    // become body and attachments.
    if (top && GMIME_IS_MULTIPART(top)
        && g_mime_content_type_is_type(g_mime_object_get_content_type(top), "multipart", "report")
        && DecodeReportPart(msg, GMIME_MULTIPART(top), depth, m))
        return;
    SBodyState body;
    WalkPart(top, depth, body, m);
    // An HTML-only message also gets a plain body derived from the HTML. The flag fHtml guarantees
    // that the property exists, because WalkPart sets it together with the flag.
    if (!body.fPlain && body.fHtml) {
        const SPropValue* html = m.props.Find(PR_HTML);
        BagSetString(m.props, PR_BODY,
            TextOfHtml(std::string(reinterpret_cast<const char*>(html->Value.bin.lpb), html->Value.bin.cb)));
    }
}

} // namespace detail

// The same rule as for parsed headers, applied to an address list given as text. False when the
// text does not parse or its first mailbox has no address.
bool FirstMailboxOf(const std::string& text, std::string& name, std::string& address)
{
    detail::EnsureGMime();
    GRef<InternetAddressList> list(internet_address_list_parse(nullptr, text.c_str()));
    return list && FirstMailbox(list.get(), name, address);
}

HRESULT HrDecodeMime(const char* pb, size_t cb, SMessageImage& m)
{
    detail::EnsureGMime();
    // The image is cleared before parsing, so nothing from an earlier message is mixed in. When
    // parsing fails the caller is left with an empty image and not with its old content.
    m = SMessageImage {};
    GRef<GMimeStream> stream(detail::MemoryStream(pb, cb));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GRef<GMimeMessage> msg(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!msg)
        return MAPI_E_CORRUPT_DATA;
    detail::DecodeMessageObject(msg.get(), 0, m);
    return S_OK;
}

} // namespace tlv::mapi::mime
