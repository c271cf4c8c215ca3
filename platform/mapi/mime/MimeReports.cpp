// Delivery status and disposition notifications to and from the report classes.
#include "mapi/mime/MimeReports.h"

#include "mapi/MapiFlags.h"
#include "mapi/detail/HexText.h"
#include "mapi/mime/HeaderMap.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/StatusCodes.h"
#include "mapi/mime/detail/MimeParts.h"
#include "mapi/postoffice/Reports.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace tlv::mapi::mime {

using namespace postoffice;
using detail::Bag;
using detail::GRef;
using detail::GText;

// A field of our own in each recipient block of a delivery status notification: the X.400 reason
// and diagnostic codes exactly, as several of them share one status code (RFC 3464 section 2.4
// allows extension fields).
static constexpr const char* kX400CodesField = "X-X400-Codes";

// Names compare without regard to case, and the first field of that name wins when a block repeats
// one. The pointer reaches into this object's own fields, so it is good only while the block lives
// unchanged; a missing field gives nullptr, which TypedAddress accepts as it is.
const std::string* SReportFields::Find(const char* name) const
{
    for (const auto& [n, v] : fields)
        if (strcasecmp(n.c_str(), name) == 0)
            return &v;
    return nullptr;
}

// Walks the text line by line and gathers "Name: value" lines into the current block until a blank
// line closes it. "A: 1\nB: 2\n\nC: 3" gives two blocks, the first with A and B, the second with
// C. Order is kept, since DecodeDeliveryStatus takes block 0 as the fields of the whole message
// and the later ones as recipients.
std::vector<SReportFields> ParseReportBlocks(const std::string& text)
{
    std::vector<SReportFields> blocks;
    SReportFields current;
    size_t pos = 0;
    // A block without fields is not stored, so several blank lines in a row, or blank lines at the
    // start, do not shift the block numbers. Once kMaxReportBlocks are stored, later ones are
    // dropped. The reset gives the next block a fresh start after the move.
    auto flush = [&] {
        if (!current.fields.empty() && blocks.size() < kMaxReportBlocks)
            blocks.push_back(std::move(current));
        current = SReportFields {};
    };
    // The test is <= so that a text ending in a line feed gets one last, empty line, and an empty
    // text one pass that stores nothing.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line of only spaces and tabs counts as blank. This test must precede the one for
        // folded lines, which would otherwise take it as a continuation.
        if (line.find_first_not_of(" \t") == std::string::npos) {
            flush();
        } else if ((line[0] == ' ' || line[0] == '\t') && !current.fields.empty()) {
            // A folded line joins the value before it with one space in place of its indentation:
            // "smtp; 550" followed by "   no such user" becomes "smtp; 550 no such user".
            std::string& value = current.fields.back().second;
            value += ' ';
            value.append(line, line.find_first_not_of(" \t"));
        } else if (size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
            // Lines without a colon, or with nothing before it, are skipped without ending the
            // block. The value loses spaces and tabs at both ends, which Unhex depends on, as it
            // accepts nothing but hex digits.
            std::string value = line.substr(colon + 1);
            size_t b = value.find_first_not_of(" \t");
            value = b == std::string::npos ? std::string() : value.substr(b);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            current.fields.emplace_back(line.substr(0, colon), value);
        }
        if (eol == std::string::npos)
            break;
        pos = eol + 1;
    }
    flush();
    return blocks;
}

namespace {

enum class Kind { None, Delivery, NonDelivery, Receipt, NonReceipt };

// Judges by the part after the last dot, without regard to case: "REPORT.IPM.Note.NDR" gives "NDR"
// and so NonDelivery. A report class with another suffix gives None, and EncodeReportPart then
// builds no report.
Kind KindOfClass(const std::string& cls)
{
    if (!IsReportClass(cls))
        return Kind::None;
    std::string suffix = cls.substr(cls.find_last_of('.') + 1);
    if (strcasecmp(suffix.c_str(), "DR") == 0)
        return Kind::Delivery;
    if (strcasecmp(suffix.c_str(), "NDR") == 0)
        return Kind::NonDelivery;
    if (strcasecmp(suffix.c_str(), "IPNRN") == 0)
        return Kind::Receipt;
    if (strcasecmp(suffix.c_str(), "IPNNRN") == 0)
        return Kind::NonReceipt;
    return Kind::None;
}

// Takes pairs of hex digits, "0A1F" giving the bytes 0x0A and 0x1F. Empty text, an odd length,
// more than 512 digits (256 bytes) or any other character fails. A bad digit can leave out partly
// filled, so out counts only when the result is true.
bool Unhex(const std::string& text, std::vector<BYTE>& out)
{
    if (text.empty() || text.size() % 2 || text.size() > 512)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = g_ascii_xdigit_value(text[i]), lo = g_ascii_xdigit_value(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    return true;
}

// An absent property gives an empty string, on which DeliveryStatusText leaves the whole field
// out.
std::string TimeField(const Bag& bag, ULONG tag)
{
    const SPropValue* v = bag.Find(tag);
    return v ? FormatDate(v->Value.ft, 0) : std::string();
}

// Wraps the field text as a message/<subtype> part. The caller owns the returned reference and
// must drop it once the part has been added to the multipart.
GMimeObject* FieldsPart(const char* subtype, const std::string& text)
{
    GMimePart* part = g_mime_part_new_with_type("message", subtype);
    GMimeStream* stream = detail::MemoryStream(text.data(), text.size());
    GMimeDataWrapper* w = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, w);
    // The part holds its own reference to the wrapper, and the wrapper one to the stream, so the
    // local ones are released here.
    g_object_unref(w);
    g_object_unref(stream);
    // One byte of 0x80 or above, as in a UTF-8 diagnostic text, is enough to send the part as
    // quoted-printable; plain ASCII goes out unchanged as 7bit.
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    g_mime_part_set_content_encoding(
        part, ascii ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(part);
}

// The original's header as a report returns it when it does not return the whole original.
GMimeObject* OriginalHeadersPart(const SMessageImage& m)
{
    // This message is never sent itself. It exists so that GMime formats and encodes the header
    // fields, and only its header block is taken from it below.
    GRef<GMimeMessage> h(g_mime_message_new(FALSE));
    std::string name = BagString(m.props, PR_ORIGINAL_SENDER_NAME);
    std::string addr = BagString(m.props, PR_ORIGINAL_SENDER_EMAIL_ADDRESS);
    if (!addr.empty())
        g_mime_message_add_mailbox(
            h.get(), GMIME_ADDRESS_TYPE_FROM, name.empty() ? nullptr : name.c_str(), addr.c_str());
    if (const SPropValue* sent = m.props.Find(PR_ORIGINAL_SUBMIT_TIME))
        g_mime_object_set_header(
            GMIME_OBJECT(h.get()), "Date", FormatDate(sent->Value.ft, 0).c_str(), nullptr);
    if (m.props.Find(PR_ORIGINAL_SUBJECT))
        g_mime_message_set_subject(h.get(), BagString(m.props, PR_ORIGINAL_SUBJECT).c_str(), "utf-8");
    // The report tag holds the original's Message-ID as bytes, in the form SetReportBasics stores.
    // It is set as a plain header so that the angle brackets already in it are kept.
    std::vector<BYTE> tag = BagBinary(m.props, PR_REPORT_TAG);
    std::string id(tag.begin(), tag.end());
    if (!id.empty())
        g_mime_object_set_header(GMIME_OBJECT(h.get()), "Message-ID", id.c_str(), nullptr);
    GMimeFormatOptions* fo = g_mime_format_options_new();
    GText text(g_mime_object_get_headers(GMIME_OBJECT(h.get()), fo));
    g_mime_format_options_free(fo);
    GMimePart* part = g_mime_part_new_with_type("text", "rfc822-headers");
    std::string bytes = text.str();
    GMimeStream* stream = detail::MemoryStream(bytes.data(), bytes.size());
    GMimeDataWrapper* w = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, w);
    g_object_unref(w);
    g_object_unref(stream);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_7BIT);
    return GMIME_OBJECT(part);
}

// Falls back to the display name, so that a recipient without an address can still be named in its
// block.
std::string RecipientAddress(const Bag& r)
{
    std::string a = BagString(r, PR_EMAIL_ADDRESS);
    return a.empty() ? BagString(r, PR_DISPLAY_NAME) : a;
}

// Line breaks inside a property would otherwise start a new field or, as a blank line, a new
// recipient block in the report. Each CR and LF becomes its own space, so "a\r\nb" turns into "a
// b".
std::string OneLine(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Writes one block for the message and then one for each recipient, the counterpart of what
// DecodeDeliveryStatus reads. The kind comes from the message class and holds for every recipient;
// a message with both delivered and failed recipients therefore has to be two reports, as
// HrDecodeMail makes them.
std::string DeliveryStatusText(const SMessageImage& m, Kind kind, const SEncodeOptions& options)
{
    std::string t = "Reporting-MTA: dns; " + options.domain + "\n";
    // The identifier is binary and travels as hex, which Unhex turns back into PR_CORRELATE_MTSID
    // when a report is read.
    std::vector<BYTE> mtsid = BagBinary(m.props, PR_CORRELATE_MTSID);
    if (!mtsid.empty())
        t += "Original-Envelope-Id: " + mapi::detail::HexText(mtsid, true) + "\n";
    std::string arrival = TimeField(m.props, PR_ORIGINAL_SUBMIT_TIME);
    if (!arrival.empty())
        t += "Arrival-Date: " + arrival + "\n";
    for (const Bag& r : m.recipients) {
        // The leading line feed makes the blank line that separates this recipient's block from
        // the one before.
        t += "\nFinal-Recipient: rfc822; " + OneLine(RecipientAddress(r)) + "\n";
        if (kind == Kind::Delivery) {
            t += "Action: delivered\nStatus: 2.0.0\n";
        } else {
            // The recipient's own code wins, then the message's, then the default: reason 0 and
            // MAPI_DIAG_NO_DIAGNOSTIC.
            LONG reason = BagLong(r, PR_NDR_REASON_CODE, BagLong(m.props, PR_NDR_REASON_CODE, 0));
            LONG diag
                = BagLong(r, PR_NDR_DIAG_CODE, BagLong(m.props, PR_NDR_DIAG_CODE, MAPI_DIAG_NO_DIAGNOSTIC));
            t += "Action: failed\nStatus: " + FormatStatusCode(StatusOfNdr(reason, diag)) + "\n";
            std::string why = BagString(r, PR_SUPPLEMENTARY_INFO, BagString(r, PR_REPORT_TEXT));
            if (!why.empty())
                t += "Diagnostic-Code: x-telvane; " + OneLine(why) + "\n";
            // Two 64-bit numbers fit: 12 characters of field name, 2 for ": ", 20 for each number,
            // a space, the line feed and the terminator make 57 of the 64.
            char codes[64];
            std::snprintf(codes, sizeof codes, "%s: %ld %ld\n", kX400CodesField, static_cast<long>(reason),
                static_cast<long>(diag));
            t += codes;
        }
        std::string when = TimeField(r, PR_REPORT_TIME);
        if (!when.empty())
            t += "Last-Attempt-Date: " + when + "\n";
    }
    return t;
}

// Describes a single reader, the first recipient row, in one block. The last word of the
// Disposition line carries the kind: "displayed" for a receipt and "deleted" for a non-receipt,
// the two words DecodeDisposition knows.
std::string DispositionText(const SMessageImage& m, Kind kind, const SEncodeOptions& options)
{
    std::string t = "Reporting-UA: " + options.domain + "; Telvane\n";
    std::string reader = m.recipients.empty() ? std::string() : RecipientAddress(m.recipients.front());
    if (!reader.empty())
        t += "Final-Recipient: rfc822; " + OneLine(reader) + "\n";
    std::vector<BYTE> tag = BagBinary(m.props, PR_REPORT_TAG);
    if (!tag.empty())
        t += "Original-Message-ID: " + OneLine(std::string(tag.begin(), tag.end())) + "\n";
    t += kind == Kind::Receipt ? "Disposition: manual-action/MDN-sent-manually; displayed\n"
                               : "Disposition: automatic-action/MDN-sent-automatically; deleted\n";
    return t;
}

// The address of "rfc822; someone@example.org".
std::string TypedAddress(const std::string* value)
{
    // A null value is allowed so that the result of Find can be passed straight in; like a value
    // without an address, it gives an empty string.
    if (!value)
        return {};
    size_t semi = value->find(';');
    std::string a = semi == std::string::npos ? *value : value->substr(semi + 1);
    size_t b = a.find_first_not_of(" \t<");
    if (b == std::string::npos)
        return {};
    a = a.substr(b);
    while (!a.empty() && (a.back() == ' ' || a.back() == '>'))
        a.pop_back();
    return a;
}

// What the returned original tells about itself, gathered by ReadOriginal from either form and
// used by SetReportBasics. Fields the original lacks stay empty, and fSent tells a missing date
// from a date. whole is set only for a returned message/rfc822, so its being null also means that
// there is nothing to attach.
struct SOriginal {
    std::string id, subject, senderName, senderAddress;
    FILETIME sent {};
    bool fSent = false;
    GMimeMessage* whole = nullptr; // a returned message/rfc822 (owned by the report)
};

// Accepts a complete returned message or a part holding just its header, and reads the same fields
// from both. With neither, o is left as it was.
void ReadOriginal(GMimeObject* part, SOriginal& o)
{
    GMimeMessage* msg = nullptr;
    GRef<GMimeMessage> parsed;
    if (GMIME_IS_MESSAGE_PART(part)) {
        msg = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        o.whole = msg;
    } else if (GMIME_IS_PART(part)) {
        // The added line feeds end the header block, so that the parser also sees the end of a
        // header sent without the blank line after it.
        std::string bytes = detail::PartBytes(part) + "\n\n";
        GRef<GMimeStream> stream(detail::MemoryStream(bytes.data(), bytes.size()));
        GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
        // parsed owns the message built here and msg only borrows it, so parsed is declared
        // outside this branch to last until the fields have been read.
        parsed.Reset(g_mime_parser_construct_message(parser.get(), nullptr));
        msg = parsed.get();
    }
    if (!msg)
        return;
    // GMime gives the identifier without angle brackets. They are put back because PR_REPORT_TAG,
    // and the headers written from it, carry them.
    if (const char* id = g_mime_message_get_message_id(msg); id && *id)
        o.id = "<" + std::string(id) + ">";
    if (const char* s = g_mime_message_get_subject(msg))
        o.subject = s;
    if (GDateTime* d = g_mime_message_get_date(msg)) {
        o.sent = detail::FileTimeOfUnix(g_date_time_to_unix(d));
        o.fSent = true;
    }
    InternetAddressList* from = g_mime_message_get_from(msg);
    // Takes the first real mailbox and stops; address groups are passed over. The test of from
    // covers an original without a sender.
    for (int i = 0; from && i < internet_address_list_length(from); ++i) {
        InternetAddress* ia = internet_address_list_get_address(from, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(ia))
            continue;
        const char* name = internet_address_get_name(ia);
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia));
        o.senderName = name ? name : "";
        o.senderAddress = addr ? addr : "";
        break;
    }
}

// The same fields can come from GMime as a parsed message or as a plain part. A parsed message is
// written out again to get its text back; one without content gives an empty text, from which the
// decoders find no blocks and refuse the report.
std::string FieldsText(GMimeObject* part)
{
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        if (!inner)
            return {};
        GMimeFormatOptions* fo = g_mime_format_options_new();
        GText text(g_mime_object_to_string(GMIME_OBJECT(inner), fo));
        g_mime_format_options_free(fo);
        return text.str();
    }
    return detail::PartBytes(part);
}

// A report without a Date gives a zero FILETIME, which then stands as the report time.
FILETIME ReportTime(GMimeMessage* msg)
{
    if (GDateTime* d = g_mime_message_get_date(msg))
        return detail::FileTimeOfUnix(g_date_time_to_unix(d));
    return FILETIME {};
}

// Sets the message properties that delivery and read reports share. It reads PR_SENDER_NAME from
// m, so the sender of the report must already be in m.props when it is called.
void SetReportBasics(SMessageImage& m, Kind kind, const SOriginal& o, GMimeMessage* msg)
{
    const char* suffix = kind == Kind::Delivery ? "DR"
        : kind == Kind::NonDelivery             ? "NDR"
        : kind == Kind::Receipt                 ? "IPNRN"
                                                : "IPNNRN";
    ReportKind rk = kind == Kind::Delivery ? ReportKind::Delivery
        : kind == Kind::NonDelivery        ? ReportKind::NonDelivery
        : kind == Kind::Receipt            ? ReportKind::Receipt
                                           : ReportKind::NonReceipt;
    BagSetString(m.props, PR_MESSAGE_CLASS, std::string("REPORT.IPM.Note.") + suffix);
    // With nothing known of the original, the subject that m already has is left alone. An
    // identifier without a subject still gives the bare prefix for the kind.
    if (!o.subject.empty() || !o.id.empty()) {
        BagSetString(m.props, PR_ORIGINAL_SUBJECT, o.subject);
        BagSetString(m.props, PR_SUBJECT, ReportSubjectPrefix(rk) + o.subject);
    }
    if (!o.id.empty())
        BagSetBinary(m.props, PR_REPORT_TAG, std::vector<BYTE>(o.id.begin(), o.id.end()));
    if (o.fSent)
        BagSetTime(m.props, PR_ORIGINAL_SUBMIT_TIME, o.sent);
    // The sender is also stored as the represented sender, the pair that ReportAddressee looks at
    // first.
    if (!o.senderAddress.empty()) {
        detail::SetSmtpParty(m.props, PR_ORIGINAL_SENDER_NAME, PR_ORIGINAL_SENDER_ADDRTYPE,
            PR_ORIGINAL_SENDER_EMAIL_ADDRESS, PR_ORIGINAL_SENDER_SEARCH_KEY, o.senderName, o.senderAddress);
        detail::SetSmtpParty(m.props, PR_ORIGINAL_SENT_REPRESENTING_NAME,
            PR_ORIGINAL_SENT_REPRESENTING_ADDRTYPE, PR_ORIGINAL_SENT_REPRESENTING_EMAIL_ADDRESS,
            PR_ORIGINAL_SENT_REPRESENTING_SEARCH_KEY, o.senderName, o.senderAddress);
    }
    BagSetTime(m.props, PR_REPORT_TIME, ReportTime(msg));
    std::string reporter = BagString(m.props, PR_SENDER_NAME);
    if (!reporter.empty())
        BagSetString(m.props, PR_REPORT_NAME, reporter);
}

// Adds one reported recipient, with the address doubling as its display name. The returned
// reference points into m.recipients, so it is good only until the next row is added.
Bag& AddReportRow(SMessageImage& m, const std::string& address, const std::string& text, const FILETIME& when)
{
    m.recipients.emplace_back();
    Bag& row = m.recipients.back();
    BagSetLong(row, PR_RECIPIENT_TYPE, MAPI_TO);
    detail::SetSmtpParty(
        row, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SEARCH_KEY, address, address);
    BagSetTime(row, PR_REPORT_TIME, when);
    BagSetString(row, PR_REPORT_TEXT, text);
    return row;
}

// Turns each recipient block into a row and sums them up in the message properties. Rows are
// gathered in r first, so m is untouched when the result is false, and DecodeReportPart can go
// back to the ordinary reading of the message.
bool DecodeDeliveryStatus(
    GMimeMessage* msg, const std::string& fieldsText, const SOriginal& o, int depth, SMessageImage& m)
{
    std::vector<SReportFields> blocks = ParseReportBlocks(fieldsText);
    // Block 0 describes the message as a whole, so at least one more is needed to have a
    // recipient.
    if (blocks.size() < 2)
        return false;
    FILETIME reportTime = ReportTime(msg);
    SMessageImage r;
    std::vector<std::pair<Bag*, bool>> rows;
    bool anyFailed = false, anyDelivered = false;
    LONG firstReason = 0, firstDiag = MAPI_DIAG_NO_DIAGNOSTIC;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const SReportFields& b = blocks[i];
        const std::string* action = b.Find("Action");
        if (!action)
            continue;
        // Keeps the first word only, so "failed (bad address)" compares as "failed".
        std::string act = action->substr(0, action->find_first_of(" \t("));
        bool failed = strcasecmp(act.c_str(), "failed") == 0;
        // A relayed or expanded message has been passed on, so it counts as delivered. Other
        // actions, such as "delayed", are not final; their recipients get no row.
        bool delivered = strcasecmp(act.c_str(), "delivered") == 0 || strcasecmp(act.c_str(), "relayed") == 0
            || strcasecmp(act.c_str(), "expanded") == 0;
        if (!failed && !delivered)
            continue;
        std::string address = TypedAddress(b.Find("Final-Recipient"));
        if (address.empty())
            address = TypedAddress(b.Find("Original-Recipient"));
        if (address.empty())
            continue;
        // The report's own date stands in when the block names no last attempt.
        FILETIME when = reportTime;
        if (const std::string* last = b.Find("Last-Attempt-Date"))
            ParseDate(last->c_str(), when);
        std::string diagnostic;
        // Drops the type in front: "smtp; 550 no such user" gives "550 no such user". Without a
        // semicolon the whole value is kept, and with nothing after it the result is empty, which
        // leads to the general wording below.
        if (const std::string* d = b.Find("Diagnostic-Code")) {
            size_t semi = d->find(';');
            diagnostic = semi == std::string::npos
                ? *d
                : d->substr(d->find_first_not_of(" \t", semi + 1) == std::string::npos
                        ? d->size()
                        : d->find_first_not_of(" \t", semi + 1));
        }
        std::string text;
        if (failed) {
            text = "Not delivered to " + address + ": "
                + (diagnostic.empty() ? std::string("the mail system gave no reason") : diagnostic);
        } else {
            text = "Delivered to " + address + " on " + FormatReportTime(when) + ".";
        }
        Bag& row = AddReportRow(r, address, text, when);
        if (failed) {
            // A failure without a Status field is treated as 5.0.0, a permanent failure of no
            // stated cause.
            SStatusCode status { 5, 0, 0 };
            if (const std::string* s = b.Find("Status"))
                ParseStatusCode(*s, status);
            LONG reason = 0, diag = MAPI_DIAG_NO_DIAGNOSTIC;
            NdrCodesOf(status, reason, diag);
            // Codes written by DeliveryStatusText replace those derived from the status, but only
            // when both are within range: 0 to 63 for the reason and -1 to 63 for the diagnostic.
            // "1 0" is taken as it stands, while "70 0" leaves the derived codes in place.
            if (const std::string* codes = b.Find(kX400CodesField)) {
                long rr = 0, dd = 0;
                if (std::sscanf(codes->c_str(), "%ld %ld", &rr, &dd) == 2 && rr >= 0 && rr < 64 && dd >= -1
                    && dd < 64) {
                    reason = static_cast<LONG>(rr);
                    diag = static_cast<LONG>(dd);
                }
            }
            // Only failed rows get a reason code. HrDecodeMail tells failed rows from delivered
            // ones by its presence, so a delivered row must not carry one.
            BagSetLong(row, PR_NDR_REASON_CODE, reason);
            BagSetLong(row, PR_NDR_DIAG_CODE, diag);
            if (!diagnostic.empty())
                BagSetString(row, PR_SUPPLEMENTARY_INFO, diagnostic);
            // The first failed recipient's codes also become the codes of the whole message.
            if (!anyFailed) {
                firstReason = reason;
                firstDiag = diag;
            }
            anyFailed = true;
        } else {
            BagSetTime(row, PR_DELIVER_TIME, when);
            anyDelivered = true;
        }
    }
    // With no final outcome for any recipient, as when each is only delayed, the message is not
    // read as a report.
    if (!anyFailed && !anyDelivered)
        return false;
    // From here on the report is accepted and m may change. DecodeReportPart has emptied
    // m.recipients, so the first of these rows is the one that front() finds below.
    for (Bag& row : r.recipients) {
        m.recipients.emplace_back();
        std::vector<SPropValue> values = ShallowValues(row);
        m.recipients.back().Load(static_cast<ULONG>(values.size()), values.data());
    }
    // One failure makes the whole message a non-delivery report, even if other rows were
    // delivered; HrDecodeMail separates the two afterwards.
    SetReportBasics(m, anyFailed ? Kind::NonDelivery : Kind::Delivery, o, msg);
    if (anyFailed) {
        BagSetLong(m.props, PR_NDR_REASON_CODE, firstReason);
        BagSetLong(m.props, PR_NDR_DIAG_CODE, firstDiag);
    }
    BagSetString(m.props, PR_REPORT_TEXT, BagString(m.recipients.front(), PR_REPORT_TEXT));
    std::vector<BYTE> mtsid;
    // An envelope identifier that is not hex was given by some other system and is passed over,
    // leaving the correlation properties unset.
    if (const std::string* envid = blocks[0].Find("Original-Envelope-Id"); envid && Unhex(*envid, mtsid)) {
        BagSetBool(m.props, PR_CORRELATE, true);
        BagSetBinary(m.props, PR_CORRELATE_MTSID, mtsid);
    }
    // The original is attached only to a failure, and only when it came back whole. At depth 30 it
    // is decoded at depth 31, the deepest level; at depth 31 it is left out, as 31 + 1 is not
    // below kMaxMimeDepth.
    if (anyFailed && o.whole && depth + 1 < kMaxMimeDepth) {
        m.attachments.emplace_back();
        SAttachmentImage& a = m.attachments.back();
        BagSetLong(a.props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
        BagSetString(
            a.props, PR_DISPLAY_NAME, o.subject.empty() ? std::string("Original message") : o.subject);
        a.embedded = std::make_unique<SMessageImage>();
        detail::DecodeMessageObject(o.whole, depth + 1, *a.embedded);
    }
    return true;
}

// Takes o by value because it may fill in the identifier from the report's fields. Each way of
// returning false comes before m is first changed.
bool DecodeDisposition(GMimeMessage* msg, const std::string& fieldsText, SOriginal o, SMessageImage& m)
{
    std::vector<SReportFields> blocks = ParseReportBlocks(fieldsText);
    if (blocks.empty())
        return false;
    const SReportFields& b = blocks.front();
    const std::string* disposition = b.Find("Disposition");
    if (!disposition)
        return false;
    // "manual-action/MDN-sent-manually; displayed/error" is cut to " displayed/error", then to
    // "displayed/error" and at last to "displayed". Without a semicolon the type is empty, so the
    // report is refused.
    std::string type = disposition->substr(
        disposition->find(';') == std::string::npos ? disposition->size() : disposition->find(';') + 1);
    type = type.substr(
        type.find_first_not_of(" \t") == std::string::npos ? type.size() : type.find_first_not_of(" \t"));
    type = type.substr(0, type.find_first_of(" \t/;("));
    Kind kind = strcasecmp(type.c_str(), "displayed") == 0 ? Kind::Receipt
        : strcasecmp(type.c_str(), "deleted") == 0         ? Kind::NonReceipt
                                                           : Kind::None;
    if (kind == Kind::None)
        return false;
    // The identifier in the returned original comes first; the notification's own field is used
    // when no original came back or it had none.
    if (o.id.empty())
        if (const std::string* id = b.Find("Original-Message-ID"))
            o.id = *id;
    SetReportBasics(m, kind, o, msg);
    // A notification that names no recipient is taken to speak for its sender.
    std::string reader = TypedAddress(b.Find("Final-Recipient"));
    if (reader.empty())
        reader = BagString(m.props, PR_SENDER_EMAIL_ADDRESS);
    FILETIME when = ReportTime(msg);
    std::string who = reader;
    std::string readerName = BagString(m.props, PR_SENDER_NAME);
    // The sender's name is used only when the sender's address is the reader's, since a
    // notification can be sent from another address than the one it reports on.
    if (!readerName.empty()
        && strcasecmp(BagString(m.props, PR_SENDER_EMAIL_ADDRESS).c_str(), reader.c_str()) == 0)
        who = readerName + " <" + reader + ">";
    std::string text = kind == Kind::Receipt
        ? "Read by " + who + " on " + FormatReportTime(when) + "."
        : "Deleted unread by " + who + " on " + FormatReportTime(when) + ".";
    // AddReportRow puts the address in as display name. It is replaced only if the sender's name
    // was found above to belong to this reader.
    Bag& row = AddReportRow(m, reader, text, when);
    if (who != reader)
        BagSetString(row, PR_DISPLAY_NAME, readerName);
    BagSetString(m.props, PR_REPORT_TEXT, text);
    if (kind == Kind::NonReceipt)
        BagSetLong(m.props, PR_NON_RECEIPT_REASON, MAPI_NON_RECEIPT_DISCARDED);
    return true;
}

} // namespace

namespace detail {

// The represented sender comes before the actual one. Name and address are taken from the same
// pair, so a name is not joined to someone else's address; both are empty when neither pair is
// set.
void ReportAddressee(const SMessageImage& m, std::string& name, std::string& address)
{
    address = BagString(m.props, PR_ORIGINAL_SENT_REPRESENTING_EMAIL_ADDRESS);
    name = BagString(m.props, PR_ORIGINAL_SENT_REPRESENTING_NAME);
    if (address.empty()) {
        address = BagString(m.props, PR_ORIGINAL_SENDER_EMAIL_ADDRESS);
        name = BagString(m.props, PR_ORIGINAL_SENDER_NAME);
    }
}

// Builds the parts in the order text, fields, original, which DecodeReportPart counts on: it takes
// a text only before the fields and an original only after them. Returns nullptr for a class that
// is no known report; otherwise the caller owns the result.
GMimeObject* EncodeReportPart(const SMessageImage& m, const SEncodeOptions& options, int depth)
{
    Kind kind = KindOfClass(BagString(m.props, PR_MESSAGE_CLASS));
    if (kind == Kind::None)
        return nullptr;
    bool dsn = kind == Kind::Delivery || kind == Kind::NonDelivery;
    GMimeMultipart* report = g_mime_multipart_new_with_subtype("report");
    g_mime_object_set_content_type_parameter(
        GMIME_OBJECT(report), "report-type", dsn ? "delivery-status" : "disposition-notification");
    std::string body = BagString(m.props, PR_BODY, BagString(m.props, PR_REPORT_TEXT));
    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(text, ToLf(body).c_str());
    g_mime_text_part_set_charset(text, "utf-8");
    // The choice of encoding looks at the content, so it has to follow the setting of the text.
    g_mime_part_set_content_encoding(GMIME_PART(text),
        g_mime_part_get_best_content_encoding(GMIME_PART(text), GMIME_ENCODING_CONSTRAINT_7BIT));
    // The multipart takes its own reference to each part, so the local one is dropped after each
    // call.
    g_mime_multipart_add(report, GMIME_OBJECT(text));
    g_object_unref(text);
    GMimeObject* fields = dsn ? FieldsPart("delivery-status", DeliveryStatusText(m, kind, options))
                              : FieldsPart("disposition-notification", DispositionText(m, kind, options));
    g_mime_multipart_add(report, fields);
    g_object_unref(fields);
    GMimeObject* original = nullptr;
    // The first embedded message becomes the returned original. If there is none, the nesting
    // limit is reached or it cannot be encoded, original stays null and the header fields alone
    // are returned instead.
    for (const SAttachmentImage& a : m.attachments)
        if (a.embedded && depth + 1 < kMaxMimeDepth) {
            GRef<GMimeMessage> inner(EncodeMessageObject(*a.embedded, options, depth + 1));
            if (inner)
                original = GMIME_OBJECT(g_mime_message_part_new_with_message("rfc822", inner.get()));
            break;
        }
    if (!original)
        original = OriginalHeadersPart(m);
    g_mime_multipart_add(report, original);
    g_object_unref(original);
    return GMIME_OBJECT(report);
}

// Finds the parts by media type, then leaves the work to the decoder for the kind found. m already
// holds the ordinary reading of the message; a false result gives it back its recipients, so the
// caller can go on with it as ordinary mail.
bool DecodeReportPart(GMimeMessage* msg, GMimeMultipart* report, int depth, SMessageImage& m)
{
    GMimeObject* textPart = nullptr;
    GMimeObject* fieldsPart = nullptr;
    GMimeObject* originalPart = nullptr;
    bool dsn = false;
    int n = g_mime_multipart_get_count(report);
    for (int i = 0; i < n; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(report, i);
        GMimeContentType* ct = g_mime_object_get_content_type(part);
        if (!ct)
            continue;
        // The first fields part decides between delivery status and disposition, and later ones
        // are ignored.
        if (!fieldsPart && g_mime_content_type_is_type(ct, "message", "delivery-status")) {
            fieldsPart = part;
            dsn = true;
        } else if (!fieldsPart && g_mime_content_type_is_type(ct, "message", "disposition-notification")) {
            fieldsPart = part;
        } else if (!textPart && !fieldsPart && g_mime_content_type_is_type(ct, "text", "plain")) {
            textPart = part;
        } else if (fieldsPart && !originalPart
            && (g_mime_content_type_is_type(ct, "message", "rfc822")
                || g_mime_content_type_is_type(ct, "text", "rfc822-headers")
                || g_mime_content_type_is_type(ct, "message", "rfc822-headers"))) {
            originalPart = part;
        }
    }
    if (!fieldsPart)
        return false;
    SOriginal o;
    if (originalPart)
        ReadOriginal(originalPart, o);
    std::string fields = FieldsText(fieldsPart);
    // A report's recipient rows are the recipients it reports on, not its addressee.
    std::vector<Bag> addressees = std::move(m.recipients);
    // A vector that has been moved from has no guaranteed content, so it is cleared before rows
    // are added.
    m.recipients.clear();
    bool ok = dsn ? DecodeDeliveryStatus(msg, fields, o, depth, m) : DecodeDisposition(msg, fields, o, m);
    if (!ok) {
        m.recipients = std::move(addressees);
        return false;
    }
    // The body is replaced only once the report has been accepted, so a refused one keeps the body
    // it had.
    if (textPart)
        BagSetString(m.props, PR_BODY, ToCrlf(PartText(textPart)));
    return true;
}

} // namespace detail

// Decodes one mail into one message, or into two when a delivery status reports both failures and
// deliveries. The list is emptied first, so it is also empty after a failure.
HRESULT HrDecodeMail(const char* pb, size_t cb, std::vector<SMessageImage>& messages)
{
    messages.clear();
    SMessageImage m;
    if (HRESULT hr = HrDecodeMime(pb, cb, m); FAILED(hr))
        return hr;
    bool ndr = BagString(m.props, PR_MESSAGE_CLASS) == "REPORT.IPM.Note.NDR";
    bool mixed = false;
    // A row without a reason code in a non-delivery report is a delivered recipient. One such row
    // is enough to call for the split.
    if (ndr)
        for (const Bag& r : m.recipients)
            mixed = mixed || !r.Find(PR_NDR_REASON_CODE);
    if (!mixed) {
        messages.push_back(std::move(m));
        return S_OK;
    }
    // One delivery report for the delivered recipients, and the non-delivery report without them.
    SMessageImage dr;
    // The copy must be made before any rows are removed, as each of the two reports keeps a part
    // of the full list.
    if (HRESULT hr = CopyImage(m, dr); FAILED(hr))
        return hr;
    // The two conditions are opposites, so each row ends up in exactly one report. With A failed
    // and B and C delivered, m keeps A and dr keeps B and C.
    std::erase_if(m.recipients, [](const Bag& r) { return !r.Find(PR_NDR_REASON_CODE); });
    std::erase_if(dr.recipients, [](const Bag& r) { return r.Find(PR_NDR_REASON_CODE) != nullptr; });
    // The returned original belongs with the failure and stays in m alone. The failure codes and
    // the subject prefix copied from it are likewise removed or replaced below.
    dr.attachments.clear();
    BagSetString(dr.props, PR_MESSAGE_CLASS, "REPORT.IPM.Note.DR");
    dr.props.Delete(PR_NDR_REASON_CODE);
    dr.props.Delete(PR_NDR_DIAG_CODE);
    std::string original = BagString(dr.props, PR_ORIGINAL_SUBJECT);
    if (dr.props.Find(PR_ORIGINAL_SUBJECT))
        BagSetString(dr.props, PR_SUBJECT, ReportSubjectPrefix(ReportKind::Delivery) + original);
    // The text copied from m may speak of a recipient now in the other report, so each takes the
    // text of its own first row. dr has at least one row, because the split happens only when a
    // row without a reason code was found.
    BagSetString(dr.props, PR_REPORT_TEXT, BagString(dr.recipients.front(), PR_REPORT_TEXT));
    BagSetString(m.props, PR_REPORT_TEXT, BagString(m.recipients.front(), PR_REPORT_TEXT));
    // The delivery report comes first in the list and the non-delivery report second.
    messages.push_back(std::move(dr));
    messages.push_back(std::move(m));
    return S_OK;
}

} // namespace tlv::mapi::mime
