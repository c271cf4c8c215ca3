// Building delivery, non-delivery, receipt and non-receipt reports from the original message.
#include "mapi/postoffice/Reports.h"

#include "mapi/MapiFlags.h"
#include "mapi/postoffice/TransportProps.h"
#include "ole/EnumTable.h"

#include <cstdio>
#include <ctime>

namespace tlv::mapi::postoffice {

namespace {

// What a kind of report is called: the last part of its message class and its subject's prefix.
struct ReportNames {
    // Comes last in the class, after the original's own: "REPORT." + "IPM.Note" + "." + "NDR".
    const char* classSuffix;
    const char* subjectPrefix;
};

ReportNames NamesOf(ReportKind kind)
{
    // The rows have to follow the order of ReportKind's values, because the kind selects the row.
    // A new kind needs a row here and, if it comes last, a new template argument below; a value
    // out of range gets two empty strings.
    static constexpr ReportNames kNames[] = { { "DR", "Delivered: " }, { "NDR", "Undeliverable: " },
        { "IPNRN", "Read: " }, { "IPNNRN", "Not read: " } };
    return EnumTableEntry<ReportKind::NonReceipt>(kNames, kind, { "", "" });
}

} // namespace

const char* ReportClassSuffix(ReportKind kind)
{
    return NamesOf(kind).classSuffix;
}

const char* ReportSubjectPrefix(ReportKind kind)
{
    return NamesOf(kind).subjectPrefix;
}

// Joins type and address, raises a to z and ends with a zero byte: "smtp" and "ann" give
// "SMTP:ANN" and a zero, 9 bytes. Two spellings that differ only in ASCII case thus give the same
// key; bytes outside a to z are left alone.
std::vector<BYTE> MakeSearchKey(const std::string& addrType, const std::string& address)
{
    std::string key = addrType + ":" + address;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    std::vector<BYTE> out(key.begin(), key.end());
    out.push_back(0);
    return out;
}

// Compares the first seven characters, ignoring ASCII case. "report.ipm.note.dr" passes; "REPORT"
// without the dot is too short and fails.
bool IsReportClass(const std::string& messageClass)
{
    static const std::string prefix = "REPORT.";
    if (messageClass.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = messageClass[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool IsReportRequested(const tlv::mapi::PropBag& original, ReportKind kind)
{
    // A report never causes another report, whatever its flags say; otherwise two systems could go
    // on answering each other's reports.
    if (IsReportClass(BagString(original, PR_MESSAGE_CLASS)))
        return false;
    switch (kind) {
    case ReportKind::Delivery:
        return BagBool(original, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, false);
    case ReportKind::NonDelivery:
        // The only kind that is on by default: a sender who said nothing still learns of a
        // failure, and only an explicit false turns it off. The other kinds have to be asked for.
        return BagBool(original, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true);
    case ReportKind::Receipt:
        return BagBool(original, PR_READ_RECEIPT_REQUESTED, false);
    case ReportKind::NonReceipt:
        return BagBool(original, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, false);
    }
    return false;
}

// Gives the time in UTC as day/month/year, with the day padded by a space and fractions of a
// second dropped. The value 116444736000000000 becomes 0 seconds and prints as " 1/01/1970
// 00:00:00".
std::string FormatReportTime(const FILETIME& ft)
{
    ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns units since 1601 to seconds since 1970.
    std::time_t secs = static_cast<std::time_t>(t / 10000000ULL) - 11644473600LL;
    std::tm tm {};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d/%02d/%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
        tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

namespace {

// Gives "Name <address>" when both are known and differ, otherwise whichever one there is. A party
// with neither gives an empty string.
std::string Describe(const SParty& p)
{
    if (p.name.empty())
        return p.address;
    if (p.address.empty() || p.address == p.name)
        return p.name;
    return p.name + " <" + p.address + ">";
}

// The display list of the original's recipients of one type, as stores compute PR_DISPLAY_TO.
std::string DisplayList(const SMessageImage& m, LONG type)
{
    std::string out;
    for (const tlv::mapi::PropBag& r : m.recipients) {
        // A recipient without a type counts as 0, which is neither MAPI_TO nor MAPI_CC, so it
        // appears in neither list.
        if (BagLong(r, PR_RECIPIENT_TYPE, 0) != type)
            continue;
        // The address stands in for a missing name; a recipient with neither is skipped, so no
        // empty entry leaves a stray "; " in the list.
        std::string name = BagString(r, PR_DISPLAY_NAME, BagString(r, PR_EMAIL_ADDRESS));
        if (name.empty())
            continue;
        if (!out.empty())
            out += "; ";
        out += name;
    }
    return out;
}

// Writes one party under the five tags given. Empty fields are not written, so the property stays
// absent instead of being present and empty.
void SetParty(tlv::mapi::PropBag& bag, ULONG name, ULONG entryId, ULONG addrType, ULONG email,
    ULONG searchKey, const SParty& p)
{
    if (!p.name.empty())
        BagSetString(bag, name, p.name);
    if (!p.entryId.empty())
        BagSetBinary(bag, entryId, p.entryId);
    if (!p.addrType.empty())
        BagSetString(bag, addrType, p.addrType);
    if (!p.address.empty())
        BagSetString(bag, email, p.address);
    if (!p.searchKey.empty())
        BagSetBinary(bag, searchKey, p.searchKey);
}

// Copies one value from the original under another tag, when present.
void CopyAs(const tlv::mapi::PropBag& from, ULONG fromTag, tlv::mapi::PropBag& to, ULONG toTag)
{
    const SPropValue* v = from.Find(fromTag);
    if (!v)
        return;
    // Copies the value structure and changes only its tag, so strings and binaries still point at
    // from's data when Set is called. Both tags must have the same property type, as the value is
    // not converted.
    SPropValue copy = *v;
    copy.ulPropTag = toTag;
    to.Set(copy);
}

} // namespace

// Fills report from nothing: correlation data and the original's properties first, then the texts,
// the recipient row and, for some non-deliveries, the original itself. A failure at the last step
// leaves report partly filled, so it is usable only on success.
HRESULT BuildReport(const SReportRequest& rq, SMessageImage& report)
{
    if (!rq.original)
        return MAPI_E_INVALID_PARAMETER;
    const tlv::mapi::PropBag& orig = rq.original->props;
    // Clears whatever the caller passed in. rq.original must therefore not point at report itself,
    // since it is read from here on.
    report = SMessageImage {};
    tlv::mapi::PropBag& r = report.props;

    // An original without a class counts as an ordinary note, so a receipt for it becomes
    // "REPORT.IPM.Note.IPNRN".
    std::string origClass = BagString(orig, PR_MESSAGE_CLASS, "IPM.Note");
    std::string subject = BagString(orig, PR_SUBJECT);
    BagSetString(r, PR_MESSAGE_CLASS, "REPORT." + origClass + "." + ReportClassSuffix(rq.kind));
    BagSetString(r, PR_SUBJECT, ReportSubjectPrefix(rq.kind) + subject);
    BagSetString(r, PR_ORIGINAL_SUBJECT, subject);
    CopyAs(orig, PR_CLIENT_SUBMIT_TIME, r, PR_ORIGINAL_SUBMIT_TIME);
    CopyAs(orig, PR_SENDER_NAME, r, PR_ORIGINAL_SENDER_NAME);
    CopyAs(orig, PR_SENDER_ENTRYID, r, PR_ORIGINAL_SENDER_ENTRYID);
    CopyAs(orig, PR_SENDER_ADDRTYPE, r, PR_ORIGINAL_SENDER_ADDRTYPE);
    CopyAs(orig, PR_SENDER_EMAIL_ADDRESS, r, PR_ORIGINAL_SENDER_EMAIL_ADDRESS);
    CopyAs(orig, PR_SENDER_SEARCH_KEY, r, PR_ORIGINAL_SENDER_SEARCH_KEY);
    CopyAs(orig, PR_SENT_REPRESENTING_NAME, r, PR_ORIGINAL_SENT_REPRESENTING_NAME);
    CopyAs(orig, PR_SENT_REPRESENTING_ENTRYID, r, PR_ORIGINAL_SENT_REPRESENTING_ENTRYID);
    CopyAs(orig, PR_SENT_REPRESENTING_ADDRTYPE, r, PR_ORIGINAL_SENT_REPRESENTING_ADDRTYPE);
    CopyAs(orig, PR_SENT_REPRESENTING_EMAIL_ADDRESS, r, PR_ORIGINAL_SENT_REPRESENTING_EMAIL_ADDRESS);
    CopyAs(orig, PR_SENT_REPRESENTING_SEARCH_KEY, r, PR_ORIGINAL_SENT_REPRESENTING_SEARCH_KEY);
    // The author properties are filled from the original's sender, the same source as the sender
    // block above.
    CopyAs(orig, PR_SENDER_NAME, r, PR_ORIGINAL_AUTHOR_NAME);
    CopyAs(orig, PR_SENDER_ENTRYID, r, PR_ORIGINAL_AUTHOR_ENTRYID);
    CopyAs(orig, PR_SENDER_ADDRTYPE, r, PR_ORIGINAL_AUTHOR_ADDRTYPE);
    CopyAs(orig, PR_SENDER_EMAIL_ADDRESS, r, PR_ORIGINAL_AUTHOR_EMAIL_ADDRESS);
    CopyAs(orig, PR_SENDER_SEARCH_KEY, r, PR_ORIGINAL_AUTHOR_SEARCH_KEY);
    CopyAs(orig, PR_SENSITIVITY, r, PR_ORIGINAL_SENSITIVITY);
    CopyAs(orig, PR_MESSAGE_DELIVERY_TIME, r, PR_ORIGINAL_DELIVERY_TIME);
    std::string to = DisplayList(*rq.original, MAPI_TO), cc = DisplayList(*rq.original, MAPI_CC);
    if (!to.empty())
        BagSetString(r, PR_ORIGINAL_DISPLAY_TO, to);
    if (!cc.empty())
        BagSetString(r, PR_ORIGINAL_DISPLAY_CC, cc);

    // The tag names the original for people and tools; the submission id goes along only when the
    // sender asked for correlation with the saved copy.
    std::string internetId = BagString(orig, PR_INTERNET_MESSAGE_ID);
    // Stored as plain bytes without a terminating zero, the form in which GetTracking builds its
    // lookup key. Without an internet identifier the tag is empty, and BuildIndex does not enter
    // it.
    BagSetBinary(r, PR_REPORT_TAG, std::vector<BYTE>(internetId.begin(), internetId.end()));
    if (BagBool(orig, PR_CORRELATE, false)) {
        BagSetBool(r, PR_CORRELATE, true);
        BagSetBinary(r, PR_CORRELATE_MTSID, BagBinary(orig, PR_MESSAGE_SUBMISSION_ID));
    }

    BagSetTime(r, PR_REPORT_TIME, rq.when);
    // The report name has no tags for address type and address here, hence PR_NULL twice. That
    // works only because the party built for this call leaves both fields empty and SetParty skips
    // them.
    SetParty(r, PR_REPORT_NAME, PR_REPORT_ENTRYID, PR_NULL, PR_NULL, PR_REPORT_SEARCH_KEY,
        SParty { rq.reporter.name, {}, {}, rq.reporter.entryId, rq.reporter.searchKey });
    // The reporter appears both as sender and as the one represented, so the report shows as
    // coming from the party that made it.
    SetParty(r, PR_SENDER_NAME, PR_SENDER_ENTRYID, PR_SENDER_ADDRTYPE, PR_SENDER_EMAIL_ADDRESS,
        PR_SENDER_SEARCH_KEY, rq.reporter);
    SetParty(r, PR_SENT_REPRESENTING_NAME, PR_SENT_REPRESENTING_ENTRYID, PR_SENT_REPRESENTING_ADDRTYPE,
        PR_SENT_REPRESENTING_EMAIL_ADDRESS, PR_SENT_REPRESENTING_SEARCH_KEY, rq.reporter);

    std::string when = FormatReportTime(rq.when);
    std::string who = Describe(rq.subject);
    std::string text, body;
    body = "Your message\r\n\r\n    Subject: " + subject + "\r\n";
    // The line is left out when the original has no submit time, so no made-up date appears.
    if (const SPropValue* sent = orig.Find(PR_CLIENT_SUBMIT_TIME))
        body += "    Sent:    " + FormatReportTime(sent->Value.ft) + "\r\n";
    body += "\r\n";
    // Each case writes the one-sentence text, used for the message and its recipient row, and
    // finishes the body begun above. Only a non-delivery gives its reason in place of a time.
    switch (rq.kind) {
    case ReportKind::Delivery:
        text = "Delivered to " + who + " on " + when + ".";
        body += "was delivered to the following recipient on " + when + ":\r\n\r\n    " + who + "\r\n";
        break;
    case ReportKind::NonDelivery:
        text = "Not delivered to " + who + ": " + rq.why;
        body += "could not be delivered to the following recipient:\r\n\r\n    " + who
            + "\r\n\r\nReason: " + rq.why + "\r\n";
        BagSetLong(r, PR_NDR_REASON_CODE, rq.ndrReason);
        BagSetLong(r, PR_NDR_DIAG_CODE, rq.ndrDiag);
        break;
    case ReportKind::Receipt:
        text = "Read by " + who + " on " + when + ".";
        body += "was read by " + who + " on " + when + ".\r\n";
        break;
    case ReportKind::NonReceipt:
        text = "Deleted unread by " + who + " on " + when + ".";
        body += "was deleted by " + who + " without being read, on " + when + ".\r\n";
        BagSetLong(r, PR_NON_RECEIPT_REASON, MAPI_NON_RECEIPT_DISCARDED);
        break;
    }
    BagSetString(r, PR_REPORT_TEXT, text);
    BagSetString(r, PR_BODY, body);

    // The recipient table names the recipient the report is about, as reports do.
    report.recipients.emplace_back();
    // This row is what the tracker reads: ReadReport takes the person, time, text and codes from
    // the first recipient row, so they are repeated here and not left on the message alone.
    tlv::mapi::PropBag& row = report.recipients.back();
    BagSetLong(row, PR_RECIPIENT_TYPE, MAPI_TO);
    SetParty(row, PR_DISPLAY_NAME, PR_ENTRYID, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SEARCH_KEY, rq.subject);
    // Keeps the row from being nameless when only the address is known.
    if (rq.subject.name.empty() && !rq.subject.address.empty())
        BagSetString(row, PR_DISPLAY_NAME, rq.subject.address);
    BagSetTime(row, PR_REPORT_TIME, rq.when);
    BagSetString(row, PR_REPORT_TEXT, text);
    if (rq.kind == ReportKind::NonDelivery) {
        BagSetLong(row, PR_NDR_REASON_CODE, rq.ndrReason);
        BagSetLong(row, PR_NDR_DIAG_CODE, rq.ndrDiag);
    }

    // The original goes back only with a non-delivery, and only if the sender asked for its
    // content. It travels as an embedded message named after its subject, or "Original message"
    // when that is empty.
    if (rq.kind == ReportKind::NonDelivery && BagBool(orig, PR_CONTENT_RETURN_REQUESTED, false)) {
        report.attachments.emplace_back();
        SAttachmentImage& a = report.attachments.back();
        BagSetLong(a.props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
        BagSetString(a.props, PR_DISPLAY_NAME, subject.empty() ? std::string("Original message") : subject);
        // The attachment gets an image of its own, filled by CopyImage, because rq.original stays
        // with the caller.
        a.embedded = std::make_unique<SMessageImage>();
        if (HRESULT hr = CopyImage(*rq.original, *a.embedded); FAILED(hr))
            return hr;
    }
    return S_OK;
}

} // namespace tlv::mapi::postoffice
