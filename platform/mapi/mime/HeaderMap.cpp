// The table of X.400 fields and Internet header fields, and its two directions.
#include "mapi/mime/HeaderMap.h"

#include "mapi/MapiFlags.h"
#include "mapi/mime/detail/GMimeSupport.h"

#include <cstdio>
#include <memory>
#include <strings.h>

namespace tlv::mapi::mime {

using namespace postoffice;

namespace {

// RFC 2156 section 5.3.6 (Priority) and RFC 4021 section 2.1.54 and 2.1.55.
constexpr SFieldWord kPriority[] = {
    { PRIO_URGENT, "urgent" },
    { PRIO_NORMAL, "normal" },
    { PRIO_NONURGENT, "non-urgent" },
};
// The order of the rows carries no meaning: both directions search by value or by word. A value
// with no row here writes no field.
constexpr SFieldWord kImportance[] = {
    { IMPORTANCE_HIGH, "high" },
    { IMPORTANCE_NORMAL, "normal" },
    { IMPORTANCE_LOW, "low" },
};
// SENSITIVITY_NONE has no row because it is the omitted value of this field in kFields: it is
// written as no field at all, and an absent field reads back as it.
constexpr SFieldWord kSensitivity[] = {
    { static_cast<LONG>(SENSITIVITY_PERSONAL), "Personal" },
    { static_cast<LONG>(SENSITIVITY_PRIVATE), "Private" },
    { static_cast<LONG>(SENSITIVITY_COMPANY_CONFIDENTIAL), "Company-Confidential" },
};
// X400Headers turns the boolean into 1 or 0 before it searches, so these values have to stay
// exactly 1 and 0.
constexpr SFieldWord kContentReturn[] = {
    { 1, "allowed" },
    { 0, "prohibited" },
};

// X.400 field                                  header field (written)       also read
constexpr SHeaderField kFields[] = {
    { PR_PRIORITY, "Priority", nullptr, FieldKind::Token, kPriority, PRIO_NORMAL },
    { PR_IMPORTANCE, "Importance", nullptr, FieldKind::Token, kImportance, IMPORTANCE_NORMAL },
    { PR_SENSITIVITY, "Sensitivity", nullptr, FieldKind::Token, kSensitivity,
        static_cast<LONG>(SENSITIVITY_NONE) },
    { PR_EXPIRY_TIME, "Expiry-Date", "Expires", FieldKind::Time, {} },
    { PR_REPLY_TIME, "Reply-By", nullptr, FieldKind::Time, {} },
    { PR_DEFERRED_DELIVERY_TIME, "Deferred-Delivery", nullptr, FieldKind::Time, {} },
    { PR_LATEST_DELIVERY_TIME, "Latest-Delivery-Time", nullptr, FieldKind::Time, {} },
    { PR_CONTENT_RETURN_REQUESTED, "Content-Return", nullptr, FieldKind::YesNo, kContentReturn },
    { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, "Generate-Delivery-Report", nullptr, FieldKind::Presence, {},
        0, true },
    { PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, "Prevent-NonDelivery-Report", nullptr, FieldKind::Presence,
        {}, 0, false },
};

// Strips blanks and line ends from both sides. A null pointer and a text of blanks only both give
// an empty string, so callers need no null check of their own. For " a b " b is 1 and e is 3, and
// three characters remain.
std::string Trim(const char* text)
{
    std::string s = text ? text : "";
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

// The span points into a constant table with static lifetime, so it stays valid for as long as the
// program runs.
std::span<const SHeaderField> X400HeaderFields()
{
    return kFields;
}

// The zone changes only how the instant is spelled, not the instant itself. Gives an empty string
// when GLib cannot represent the time in UTC or in the zone.
std::string FormatDate(const FILETIME& ft, int zoneMinutes)
{
    detail::EnsureGMime();
    std::unique_ptr<GDateTime, detail::GDateTimeDeleter> utc(
        g_date_time_new_from_unix_utc(detail::UnixTimeOf(ft)));
    if (!utc)
        return {};
    // GLib takes the offset in seconds, so 120 minutes becomes 7200.
    GTimeZone* tz = g_time_zone_new_offset(zoneMinutes * 60);
    std::unique_ptr<GDateTime, detail::GDateTimeDeleter> local(g_date_time_to_timezone(utc.get(), tz));
    // The converted date holds its own reference to the zone, so ours can go before local is used.
    g_time_zone_unref(tz);
    if (!local)
        return {};
    detail::GText text(g_mime_utils_header_format_date(local.get()));
    return text.str();
}

// ft and pZoneMinutes are written only on success, so a caller's values survive a false return.
bool ParseDate(const char* text, FILETIME& ft, int* pZoneMinutes)
{
    detail::EnsureGMime();
    if (!text || !*text)
        return false;
    std::unique_ptr<GDateTime, detail::GDateTimeDeleter> dt(g_mime_utils_header_decode_date(text));
    if (!dt)
        return false;
    // Zero is accepted only if the text itself contains 1970, which keeps a genuine epoch date
    // apart from a failed read.
    long long secs = g_date_time_to_unix(dt.get());
    // A date GMime could not read comes back as the epoch.
    if (secs == 0 && Trim(text).find("1970") == std::string::npos)
        return false;
    ft = detail::FileTimeOfUnix(secs);
    // GLib gives the offset as a span in microseconds; the division makes it minutes, so a date
    // ending in +0200 yields 120.
    if (pZoneMinutes)
        *pZoneMinutes = static_cast<int>(g_date_time_get_utc_offset(dt.get()) / G_TIME_SPAN_MINUTE);
    return true;
}

// Walks the table once, which fixes the order of the output. A property the message does not have
// writes nothing, whatever its kind.
std::vector<std::pair<std::string, std::string>> X400Headers(const SMessageImage& m)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const SHeaderField& f : kFields) {
        const SPropValue* v = m.props.Find(f.ulPropTag);
        if (!v)
            continue;
        switch (f.kind) {
        case FieldKind::Token:
            // The default is left out because ReadX400Headers restores it from the missing field.
            // This break leaves the switch, and the loop goes on with the next field.
            if (v->Value.l == f.omittedValue)
                break;
            for (const SFieldWord& w : f.words)
                if (w.value == v->Value.l)
                    out.emplace_back(f.name, w.word);
            break;
        case FieldKind::Time:
            out.emplace_back(f.name, FormatDate(v->Value.ft, 0));
            break;
        case FieldKind::Presence:
            // The field's presence is the whole message. Prevent-NonDelivery-Report has
            // fValueWhenPresent false, so it is written when the property is false and left out
            // when it is true.
            if ((v->Value.b != 0) == f.fValueWhenPresent)
                out.emplace_back(f.name, "");
            break;
        case FieldKind::YesNo:
            for (const SFieldWord& w : f.words)
                if (w.value == (v->Value.b ? 1 : 0))
                    out.emplace_back(f.name, w.word);
            break;
        }
    }
    return out;
}

// Works field by field from the table. The alternative name is asked for only when the main one
// gives null, so Expiry-Date wins over Expires when both are there.
void ReadX400Headers(const HeaderLookup& getHeader, SMessageImage& m)
{
    for (const SHeaderField& f : kFields) {
        const char* raw = getHeader(f.name);
        if (!raw && f.altName)
            raw = getHeader(f.altName);
        if (!raw) {
            // An absent word field means its default (normal priority, no sensitivity).
            if (f.kind == FieldKind::Token)
                BagSetLong(m.props, f.ulPropTag, f.omittedValue);
            continue;
        }
        std::string value = Trim(raw);
        // A comment after the word ("urgent (as agreed)") does not change it.
        std::string word = value.substr(0, value.find_first_of(" \t("));
        switch (f.kind) {
        case FieldKind::Token:
            // An unknown word matches no row and leaves the property as it was; the default is set
            // only for an absent field.
            for (const SFieldWord& w : f.words)
                if (strcasecmp(w.word, word.c_str()) == 0)
                    BagSetLong(m.props, f.ulPropTag, w.value);
            break;
        case FieldKind::Time: {
            FILETIME ft {};
            // Takes the whole trimmed value, not word, because a date contains spaces and word
            // would stop at the first one.
            if (ParseDate(value.c_str(), ft))
                BagSetTime(m.props, f.ulPropTag, ft);
            break;
        }
        case FieldKind::Presence:
            // The text of the field is ignored; being there is enough.
            BagSetBool(m.props, f.ulPropTag, f.fValueWhenPresent);
            break;
        case FieldKind::YesNo:
            for (const SFieldWord& w : f.words)
                if (strcasecmp(w.word, word.c_str()) == 0)
                    BagSetBool(m.props, f.ulPropTag, w.value != 0);
            break;
        }
    }
}

// RFC 8098 section 2.2: "attribute=importance,value"; the attribute is ours, so it carries the
// X- prefix and is optional, which lets agents that do not know it send the usual receipt.
static constexpr const char* kDispositionsAttribute = "X-Dispositions";

// Both requests give "X-Dispositions=optional,displayed,deleted", a non-receipt request alone
// gives "X-Dispositions=optional,deleted". ParseDispositionOptions reads both back to the same two
// flags.
std::string DispositionOptions(bool fReceipt, bool fNonReceipt)
{
    if (!fNonReceipt)
        return {};
    return std::string(kDispositionsAttribute) + "=optional," + (fReceipt ? "displayed,deleted" : "deleted");
}

void ParseDispositionOptions(const char* value, bool& fReceipt, bool& fNonReceipt)
{
    // These are the results for a missing, foreign or malformed value, since the early return
    // below leaves them untouched.
    fReceipt = true;
    fNonReceipt = false;
    std::string text = Trim(value);
    size_t at = std::string::npos;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        // The name counts only at the start or after a semicolon or a space, so a longer attribute
        // name that merely ends in it is not taken for it.
        if (strncasecmp(text.c_str() + i, kDispositionsAttribute, strlen(kDispositionsAttribute)) == 0
            && (i == 0 || text[i - 1] == ';' || text[i - 1] == ' ')) {
            at = i + strlen(kDispositionsAttribute);
            break;
        }
    }
    if (at == std::string::npos || at >= text.size() || text[at] != '=')
        return;
    // The list ends at the next semicolon. Without one the length is larger than what is left, and
    // substr stops at the end of the text.
    std::string list = text.substr(at + 1, text.find(';', at) - at - 1);
    bool displayed = false, deleted = false;
    size_t start = 0;
    int index = 0;
    // Start may equal the size, for an empty list or after a trailing comma; that pass sees one
    // empty item, finds no further comma and ends the loop.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = Trim(
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str());
        if (index > 0) { // the first item is the importance
            if (strcasecmp(item.c_str(), "displayed") == 0)
                displayed = true;
            else if (strcasecmp(item.c_str(), "deleted") == 0)
                deleted = true;
        }
        ++index;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Displayed alone changes nothing, as the defaults already say it. For "optional,deleted"
    // displayed stays false, so fReceipt is cleared and only the non-receipt request remains.
    if (deleted) {
        fNonReceipt = true;
        fReceipt = displayed;
    }
}

} // namespace tlv::mapi::mime
