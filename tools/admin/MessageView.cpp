// Reads messages through their property, recipient and attachment tables and renders them as text
// or JSON for list and show.
#include "MessageView.h"

#include "ComPtr.h"
#include "PropCheck.h"

#include <cstdio>
#include <ctime>

namespace tlv::admin {
namespace {

SizedSPropTagArray(8, s_listColumns) = { 8,
    { PR_ENTRYID, PR_MESSAGE_CLASS, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_SENDER_EMAIL_ADDRESS, PR_SUBJECT,
        PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_SIZE } };

const SPropValue* Find(const SPropValue* p, ULONG c, ULONG tag)
{
    for (ULONG i = 0; i < c; ++i)
        if (p[i].ulPropTag == tag)
            return &p[i];
    return nullptr;
}

std::string Str(const SPropValue* p, ULONG c, ULONG tag)
{
    const SPropValue* v = Find(p, c, tag);
    return v && v->Value.lpszA ? v->Value.lpszA : "";
}

LONG Long(const SPropValue* p, ULONG c, ULONG tag, LONG fallback)
{
    const SPropValue* v = Find(p, c, tag);
    return v ? v->Value.l : fallback;
}

bool Bool(const SPropValue* p, ULONG c, ULONG tag, bool fallback)
{
    const SPropValue* v = Find(p, c, tag);
    return v ? v->Value.b != 0 : fallback;
}

std::string Time(const SPropValue* p, ULONG c, ULONG tag)
{
    const SPropValue* v = Find(p, c, tag);
    return v ? FileTimeText(v->Value.ft) : "";
}

std::string Hex(const BYTE* pb, ULONG cb)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (ULONG i = 0; i < cb; ++i) {
        s += digits[pb[i] >> 4];
        s += digits[pb[i] & 15];
    }
    return s;
}

const char* Level(LONG v)
{
    return v == 0 ? "low" : v == 2 ? "high" : "normal";
}
const char* Sensitivity(LONG v)
{
    return v == 1 ? "personal" : v == 2 ? "private" : v == 3 ? "confidential" : "normal";
}

SPropertyView PropertyView(const SPropValue& v)
{
    SPropertyView out { v.ulPropTag, "", "" };
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_STRING8:
        out.type = "string", out.text = v.Value.lpszA ? v.Value.lpszA : "";
        break;
    case PT_LONG:
        out.type = "long", out.text = std::to_string(v.Value.l);
        break;
    case PT_BOOLEAN:
        out.type = "boolean", out.text = v.Value.b ? "true" : "false";
        break;
    case PT_SYSTIME:
        out.type = "time", out.text = FileTimeText(v.Value.ft);
        break;
    case PT_BINARY:
        out.type = "binary", out.text = Hex(v.Value.bin.lpb, v.Value.bin.cb);
        break;
    case PT_I8:
        out.type = "i8", out.text = std::to_string(v.Value.li.QuadPart);
        break;
    case PT_ERROR:
        out.type = "error", out.text = std::to_string(static_cast<unsigned>(v.Value.err));
        break;
    default:
        out.type = "other";
        break;
    }
    return out;
}

std::string TagText(ULONG tag)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(tag));
    return buf;
}

HRESULT ReadTable(IMAPITable* table, RowSet& rows)
{
    return HrQueryAllRows(table, nullptr, nullptr, nullptr, 0, rows.put());
}

} // namespace

const SPropTagArray* ListColumns()
{
    return LPSPROPTAGARRAY_OF(s_listColumns);
}

std::string FileTimeText(const FILETIME& ft)
{
    std::uint64_t ticks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const std::uint64_t kUnixEpoch = 116444736000000000ULL; // 1970-01-01 in FILETIME ticks
    if (ticks < kUnixEpoch)
        return "1970-01-01T00:00:00Z";
    std::time_t t = static_cast<std::time_t>((ticks - kUnixEpoch) / 10000000ULL);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::vector<std::string> FlagNames(ULONG f)
{
    struct {
        ULONG bit;
        const char* name;
    } const names[] = { { MSGFLAG_READ, "read" }, { MSGFLAG_UNMODIFIED, "unmodified" },
        { MSGFLAG_SUBMIT, "submitted" }, { MSGFLAG_UNSENT, "unsent" }, { MSGFLAG_HASATTACH, "attachment" },
        { MSGFLAG_FROMME, "from-me" }, { MSGFLAG_RN_PENDING, "receipt-pending" },
        { MSGFLAG_NRN_PENDING, "non-receipt-pending" } };
    std::vector<std::string> out;
    for (const auto& n : names)
        if (f & n.bit)
            out.push_back(n.name);
    return out;
}

SMessageRow RowFromProps(const SPropValue* p, ULONG c, std::int64_t index)
{
    SMessageRow row;
    row.index = index;
    row.messageClass = Str(p, c, PR_MESSAGE_CLASS);
    row.flags = static_cast<ULONG>(Long(p, c, PR_MESSAGE_FLAGS, 0));
    row.sender = Str(p, c, PR_SENDER_NAME);
    row.senderAddress = Str(p, c, PR_SENDER_EMAIL_ADDRESS);
    row.subject = Str(p, c, PR_SUBJECT);
    row.delivered = Time(p, c, PR_MESSAGE_DELIVERY_TIME);
    row.size = Long(p, c, PR_MESSAGE_SIZE, 0);
    row.hasAttach = (row.flags & MSGFLAG_HASATTACH) != 0;
    return row;
}

HRESULT HrReadMessageView(IMessage* lpMessage, std::int64_t index, SMessageView& view, std::string& error)
{
    ULONG c = 0;
    MapiBuffer<SPropValue> props;
    HRESULT hr = lpMessage->GetProps(nullptr, 0, &c, props.put());
    if (FAILED(hr)) {
        error = "the message's properties cannot be read";
        return hr;
    }
    if (std::string bad = UnreadableProps(props.get(), c); !bad.empty()) {
        error = "some of the message's properties cannot be read: " + bad;
        return MAPI_E_CALL_FAILED;
    }
    const SPropValue* p = props.get();
    view.row = RowFromProps(p, c, index);
    view.body = Str(p, c, PR_BODY);
    view.displayTo = Str(p, c, PR_DISPLAY_TO);
    view.displayCc = Str(p, c, PR_DISPLAY_CC);
    view.submitted = Time(p, c, PR_CLIENT_SUBMIT_TIME);
    view.priority = Level(Long(p, c, PR_PRIORITY, 1));
    view.importance = Level(Long(p, c, PR_IMPORTANCE, 1));
    view.sensitivity = Sensitivity(Long(p, c, PR_SENSITIVITY, 0));
    view.originalSubject = Str(p, c, PR_ORIGINAL_SUBJECT);
    view.deliveryReport = Bool(p, c, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, false);
    view.nonDeliveryReport = Bool(p, c, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true);
    view.readReceipt = Bool(p, c, PR_READ_RECEIPT_REQUESTED, false);
    view.nonReceipt = Bool(p, c, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, false);
    view.returnContent = Bool(p, c, PR_CONTENT_RETURN_REQUESTED, false);
    for (ULONG i = 0; i < c; ++i)
        if (PROP_TYPE(p[i].ulPropTag) != PT_ERROR)
            view.properties.push_back(PropertyView(p[i]));

    ComPtr<IMAPITable> table;
    RowSet rows;
    if (FAILED(hr = lpMessage->GetRecipientTable(0, table.put()))
        || FAILED(hr = ReadTable(table.get(), rows))) {
        error = "the message's recipients cannot be read";
        return hr;
    }
    for (ULONG i = 0; i < rows.size(); ++i) {
        const SPropValue* r = rows[i].lpProps;
        ULONG n = rows[i].cValues;
        LONG type = Long(r, n, PR_RECIPIENT_TYPE, MAPI_TO);
        view.recipients.push_back({ type == MAPI_CC ? "cc"
                : type == MAPI_BCC                  ? "bcc"
                                                    : "to",
            Str(r, n, PR_DISPLAY_NAME), Str(r, n, PR_EMAIL_ADDRESS), Str(r, n, PR_ADDRTYPE) });
    }
    if (FAILED(hr = lpMessage->GetAttachmentTable(0, table.put()))
        || FAILED(hr = ReadTable(table.get(), rows))) {
        error = "the message's attachments cannot be read";
        return hr;
    }
    for (ULONG i = 0; i < rows.size(); ++i) {
        const SPropValue* a = rows[i].lpProps;
        ULONG n = rows[i].cValues;
        LONG method = Long(a, n, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
        std::string name = Str(a, n, PR_ATTACH_LONG_FILENAME);
        if (name.empty())
            name = Str(a, n, PR_ATTACH_FILENAME);
        view.attachments.push_back({ Long(a, n, PR_ATTACH_NUM, 0), name,
            method == ATTACH_BY_VALUE           ? "by-value"
                : method == ATTACH_EMBEDDED_MSG ? "embedded"
                : method == ATTACH_BY_REFERENCE ? "by-reference"
                                                : "other",
            Long(a, n, PR_ATTACH_SIZE, 0) });
    }
    return S_OK;
}

void WriteRowJson(JsonWriter& w, const SMessageRow& row)
{
    w.Field("index", row.index);
    w.Field("class", row.messageClass);
    w.Key("flags");
    w.BeginArray();
    for (const std::string& f : FlagNames(row.flags))
        w.String(f);
    w.EndArray();
    w.Field("read", (row.flags & MSGFLAG_READ) != 0);
    w.Field("sender", row.sender);
    w.Field("senderAddress", row.senderAddress);
    w.Field("subject", row.subject);
    w.Field("delivered", row.delivered);
    w.Field("size", row.size);
    w.Field("hasAttachments", row.hasAttach);
}

void WriteMessageJson(JsonWriter& w, const SMessageView& v)
{
    w.BeginObject();
    WriteRowJson(w, v.row);
    w.Field("submitted", v.submitted);
    w.Field("displayTo", v.displayTo);
    w.Field("displayCc", v.displayCc);
    w.Field("priority", v.priority);
    w.Field("importance", v.importance);
    w.Field("sensitivity", v.sensitivity);
    w.Key("reports");
    w.BeginObject();
    w.Field("delivery", v.deliveryReport);
    w.Field("nonDelivery", v.nonDeliveryReport);
    w.Field("readReceipt", v.readReceipt);
    w.Field("nonReceipt", v.nonReceipt);
    w.Field("returnContent", v.returnContent);
    w.EndObject();
    if (!v.originalSubject.empty())
        w.Field("originalSubject", v.originalSubject);
    w.Field("body", v.body);
    w.Key("recipients");
    w.BeginArray();
    for (const SRecipientView& r : v.recipients) {
        w.BeginObject();
        w.Field("type", r.type);
        w.Field("name", r.name);
        w.Field("address", r.address);
        w.Field("addressType", r.addrType);
        w.EndObject();
    }
    w.EndArray();
    w.Key("attachments");
    w.BeginArray();
    for (const SAttachmentView& a : v.attachments) {
        w.BeginObject();
        w.Field("number", static_cast<std::int64_t>(a.num));
        w.Field("filename", a.filename);
        w.Field("method", a.method);
        w.Field("size", a.size);
        w.EndObject();
    }
    w.EndArray();
    w.Key("properties");
    w.BeginArray();
    for (const SPropertyView& p : v.properties) {
        w.BeginObject();
        w.Field("tag", TagText(p.tag));
        w.Field("type", p.type);
        w.Field("value", p.text);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

std::string RowTextHeader()
{
    return "   #  Flags  Delivered             Size      From                  Subject\n";
}

std::string RowText(const SMessageRow& row)
{
    char flags[4] = { (row.flags & MSGFLAG_READ) ? ' ' : 'U', row.hasAttach ? 'A' : ' ',
        row.messageClass.rfind("REPORT.", 0) == 0 ? 'R' : ' ', 0 };
    std::string from = row.sender.empty() ? row.senderAddress : row.sender;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%4lld  %-5s  %-20s  %-8lld  %-20.20s  ",
        static_cast<long long>(row.index), flags, row.delivered.empty() ? "-" : row.delivered.c_str(),
        static_cast<long long>(row.size), from.c_str());
    return buf + row.subject + "\n";
}

std::string MessageText(const SMessageView& v)
{
    std::string out;
    auto line = [&out](const char* k, const std::string& val) {
        if (!val.empty())
            out += std::string(k) + ": " + val + "\n";
    };
    line("Class", v.row.messageClass);
    line("From", v.row.sender + (v.row.senderAddress.empty() ? "" : " <" + v.row.senderAddress + ">"));
    for (const SRecipientView& r : v.recipients)
        line(r.type == "cc"       ? "Cc"
                : r.type == "bcc" ? "Bcc"
                                  : "To",
            r.name + (r.address.empty() ? "" : " <" + r.address + ">"));
    line("Subject", v.row.subject);
    line("Submitted", v.submitted);
    line("Delivered", v.row.delivered);
    std::string flags;
    for (const std::string& f : FlagNames(v.row.flags))
        flags += (flags.empty() ? "" : ", ") + f;
    line("Flags", flags.empty() ? "unread" : flags);
    line("Size", std::to_string(v.row.size));
    line("Priority", v.priority);
    line("Importance", v.importance);
    line("Sensitivity", v.sensitivity);
    std::string reports;
    for (const auto& [on, name] : { std::pair { v.deliveryReport, "delivery" },
             { v.readReceipt, "read receipt" }, { v.nonReceipt, "non-receipt" },
             { !v.nonDeliveryReport, "no non-delivery" }, { v.returnContent, "return content" } })
        if (on)
            reports += (reports.empty() ? "" : ", ") + std::string(name);
    line("Reports", reports);
    line("Original subject", v.originalSubject);
    for (const SAttachmentView& a : v.attachments)
        line("Attachment", a.filename + " (" + std::to_string(a.size) + " bytes, " + a.method + ")");
    out += "\n" + v.body + (v.body.empty() || v.body.back() == '\n' ? "" : "\n");
    return out;
}

} // namespace tlv::admin
