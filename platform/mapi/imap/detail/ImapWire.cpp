// The IMAP wire format without a connection.
#include "mapi/imap/detail/ImapWire.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

namespace tlv::mapi::imap::detail {

namespace {

// Turns IMAP text into values and values back into IMAP text, keeping no state between calls.
// ParseItems runs a recursive parser over one response and yields a tree of items, while
// LiteralAtEnd looks at a single line, so that a reader of the stream can tell whether the
// response goes on after it. Status codes, uid sets, quoted strings and dates have functions of
// their own. ParseItems and ParseUidSet may have added to their output before they fail, so it
// counts only when they return true.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// Takes the whole of s as decimal digits: a sign, a space or a trailing letter fails, and so does
// a value past 64 bits. The largest one, 18446744073709551615, has 20 digits, hence the length
// limit.
bool ParseNumber(std::string_view s, uint64_t& value)
{
    if (s.empty() || s.size() > 20)
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Each method starts at m_pos and leaves it just past what it read. m_s is only a view, so the
// response must outlive the parser; the texts of the items are copies.
class CParser {
public:
    explicit CParser(std::string_view s)
        : m_s(s)
    {
    }

    // The end of the text is right only at the top level, and ")" only inside a list, so both "A
    // (B" and "A) B" fail.
    bool Items(std::vector<SItem>& out, bool inList)
    {
        for (;;) {
            while (m_pos < m_s.size() && m_s[m_pos] == ' ')
                ++m_pos;
            if (m_pos >= m_s.size())
                return !inList;
            char c = m_s[m_pos];
            if (c == ')') {
                if (!inList)
                    return false;
                ++m_pos;
                return true;
            }
            // Counts levels, not items, as it falls back after each one: a long flat list passes,
            // but an item 65 levels deep fails, which bounds the recursion.
            if (++m_depth > 64)
                return false; // nesting no server needs
            SItem item;
            bool ok = Item(item);
            --m_depth;
            if (!ok)
                return false;
            out.push_back(std::move(item));
        }
    }

private:
    bool Item(SItem& item)
    {
        char c = m_s[m_pos];
        if (c == '(') {
            ++m_pos;
            item.kind = SItem::Kind::List;
            return Items(item.items, true);
        }
        if (c == '"')
            return QuotedString(item);
        if (c == '{')
            return Literal(item);
        return Atom(item);
    }

    bool QuotedString(SItem& item)
    {
        item.kind = SItem::Kind::String;
        ++m_pos;
        while (m_pos < m_s.size()) {
            char c = m_s[m_pos++];
            if (c == '"')
                return true;
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string. An escaped CR or LF is still refused below.
            if (c == '\\') {
                if (m_pos >= m_s.size())
                    return false;
                c = m_s[m_pos++];
            }
            if (c == '\r' || c == '\n')
                return false;
            item.text += c;
        }
        return false;
    }

    bool Literal(SItem& item)
    {
        item.kind = SItem::Kind::String;
        size_t close = m_s.find('}', m_pos);
        if (close == std::string_view::npos)
            return false;
        std::string_view digits = m_s.substr(m_pos + 1, close - m_pos - 1);
        // The "+" of "{5+}" tells only that the sender does not wait for a go-ahead; the length is
        // still 5.
        if (!digits.empty() && digits.back() == '+')
            digits.remove_suffix(1);
        uint64_t n = 0;
        if (!ParseNumber(digits, n))
            return false;
        m_pos = close + 1;
        if (m_s.substr(m_pos, 2) != "\r\n")
            return false;
        m_pos += 2;
        // Compared with what is left rather than as m_pos + n, which could wrap for a huge n.
        if (n > m_s.size() - m_pos)
            return false;
        item.text.assign(m_s.substr(m_pos, n));
        m_pos += n;
        return true;
    }

    bool Atom(SItem& item)
    {
        size_t start = m_pos;
        int bracket = 0;
        // Inside brackets spaces and parentheses do not end the atom, so "BODY[HEADER.FIELDS (DATE
        // FROM)]" stays one item.
        while (m_pos < m_s.size()) {
            char c = m_s[m_pos];
            if (c == '[')
                ++bracket;
            else if (c == ']' && bracket > 0)
                --bracket;
            else if (bracket == 0 && (c == ' ' || c == '(' || c == ')' || c == '"' || c == '{'))
                break;
            if (c == '\r' || c == '\n' || c == '\0')
                return false;
            ++m_pos;
        }
        // A partial fetch answer ("BODY[]<0>") keeps its origin with the atom.
        if (m_pos < m_s.size() && m_s[m_pos] == '<') {
            size_t close = m_s.find('>', m_pos);
            if (close != std::string_view::npos)
                m_pos = close + 1;
        }
        if (m_pos == start)
            return false;
        item.text.assign(m_s.substr(start, m_pos - start));
        // Only a bare NIL means no value; a quoted "NIL" has gone through QuotedString and stays a
        // string.
        item.kind = EqualNoCase(item.text, "NIL") ? SItem::Kind::Nil : SItem::Kind::Atom;
        return true;
    }

    std::string_view m_s;
    size_t m_pos = 0;
    int m_depth = 0;
};

const char* const kMonths[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

} // namespace

bool SItem::IsAtom(std::string_view name) const
{
    return kind == Kind::Atom && EqualNoCase(text, name);
}

bool SItem::Number(uint64_t& value) const
{
    return (kind == Kind::Atom || kind == Kind::String) && ParseNumber(text, value);
}

bool ParseItems(std::string_view text, std::vector<SItem>& items)
{
    CParser p(text);
    return p.Items(items, false);
}

int64_t LiteralAtEnd(std::string_view line)
{
    if (line.empty() || line.back() != '}')
        return -1;
    size_t open = line.rfind('{');
    if (open == std::string_view::npos)
        return -1;
    std::string_view digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+')
        digits.remove_suffix(1);
    uint64_t n = 0;
    // A count above 2^40 is taken as no literal; the cap also keeps the result positive as
    // int64_t, so it cannot be confused with -1.
    if (!ParseNumber(digits, n) || n > (uint64_t(1) << 40))
        return -1;
    return static_cast<int64_t>(n);
}

// "[UIDNEXT 4392] Predicted" gives code "UIDNEXT", args "4392" and text "Predicted". The first "]"
// ends the code; without one the whole text, bracket included, goes into text and code stays
// empty.
SRespText ParseRespText(std::string_view text)
{
    SRespText r;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close != std::string_view::npos) {
            std::string_view inside = text.substr(1, close - 1);
            size_t space = inside.find(' ');
            std::string_view code = inside.substr(0, space);
            r.code.reserve(code.size());
            for (char c : code)
                r.code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (space != std::string_view::npos)
                r.args.assign(inside.substr(space + 1));
            text.remove_prefix(close + 1);
            while (!text.empty() && text.front() == ' ')
                text.remove_prefix(1);
        }
    }
    r.text.assign(text);
    return r;
}

// Sorted and without duplicates, 7,3,1,2,2 becomes "1:3,7". The vector is a copy, so the caller's
// order is kept. No uids give an empty string, which is not a valid set in a command.
std::string UidSet(std::vector<uint32_t> uids)
{
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    std::string out;
    for (size_t i = 0; i < uids.size();) {
        size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        if (!out.empty())
            out += ',';
        out += std::to_string(uids[i]);
        if (j > i)
            out += ':' + std::to_string(uids[j]);
        i = j + 1;
    }
    return out;
}

bool ParseUidSet(std::string_view text, std::vector<uint32_t>& uids, uint32_t limit, size_t maxCount)
{
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        size_t colon = part.find(':');
        uint64_t a = 0, b = 0;
        if (!ParseNumber(part.substr(0, colon), a))
            return false;
        b = a;
        if (colon != std::string_view::npos && !ParseNumber(part.substr(colon + 1), b))
            return false;
        if (a > b)
            std::swap(a, b);
        if (a == 0 || b > UINT32_MAX)
            return false;
        // With limit 10, "8:20" becomes 8 to 10, and "12:20" is left with nothing and skipped
        // without an error.
        if (limit != 0)
            b = std::min<uint64_t>(b, limit);
        if (a > b)
            continue;
        // Checked before the range is written out, so "1:4294967295" fails at once instead of
        // filling memory. Numbers already in uids on entry count too.
        if (uids.size() + (b - a + 1) > maxCount)
            return false;
        // The counter has 64 bits because a 32-bit one would wrap to 0 after UINT32_MAX and never
        // pass b.
        for (uint64_t u = a; u <= b; ++u)
            uids.push_back(static_cast<uint32_t>(u));
    }
    return true;
}

bool IsQuotable(std::string_view text)
{
    return std::none_of(text.begin(), text.end(),
        [](char c) { return c == '\r' || c == '\n' || c == '\0' || static_cast<unsigned char>(c) >= 0x80; });
}

// Does not check the text itself: ask IsQuotable first, since a CR LF inside would end the command
// line.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool ParseInternalDate(std::string_view s, int64_t& seconds)
{
    // "d-Mon-yyyy hh:mm:ss +zzzz", the day possibly space-padded.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    int day = 0, year = 0, hh = 0, mm = 0, ss = 0, zone = 0;
    char mon[4] = {}, sign = '+';
    // All eight fields must be there. "%3s" writes at most three letters and the NUL, which just
    // fills mon.
    if (std::sscanf(
            std::string(s).c_str(), "%d-%3s-%d %d:%d:%d %c%4d", &day, mon, &year, &hh, &mm, &ss, &sign, &zone)
        != 8)
        return false;
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (EqualNoCase(mon, kMonths[i]))
            month = i;
    if (month < 0 || day < 1 || day > 31 || hh > 23 || mm > 59 || ss > 60 || (sign != '+' && sign != '-'))
        return false;
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    // timegm takes the fields as UTC whatever the local zone is, and carries a leap second of 60
    // into the next minute.
    int64_t t = timegm(&tm);
    // The zone is hhmm, not a plain number: "-0700" gives 7 * 3600 = 25200 seconds, which are
    // added, so 02:44:25 -0700 is 09:44:25 UTC.
    int offset = (zone / 100) * 3600 + (zone % 100) * 60;
    seconds = sign == '+' ? t - offset : t + offset;
    return true;
}

std::string FormatInternalDate(int64_t seconds)
{
    time_t t = static_cast<time_t>(seconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[40];
    // Month names come from kMonths, not from the locale, as the format wants the English ones. 0
    // gives "01-Jan-1970 00:00:00 +0000".
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d %02d:%02d:%02d +0000", tm.tm_mday, kMonths[tm.tm_mon],
        tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace tlv::mapi::imap::detail
