// Folder names on the wire: modified UTF-7, UTF-16 in a base64 with "," for "/" between "&" and "-".
#include "mapi/imap/ImapClient.h"

#include <algorithm>

namespace tlv::mapi::imap {

namespace {

// A character's position here is its 6-bit value; the literal's closing zero byte sits at index 64
// and is no digit.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

// Returns -1 for a character outside the alphabet, "/" among them, so that DecodeFolderName can
// refuse the name; 'k' gives 36.
int Base64Value(char c)
{
    const char* p = std::find(kBase64, kBase64 + 64, c);
    return p == kBase64 + 64 ? -1 : static_cast<int>(p - kBase64);
}

// The code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::vector<char32_t> CodePoints(const std::string& s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the count of continuation bytes the lead byte announces; -1 marks a byte that
        // cannot start a sequence.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        // The last continuation byte, at i + n, must lie inside the string, so a sequence cut off
        // at the end is refused before it is read.
        bool ok = n >= 0 && i + n < s.size() + (n == 0 ? 1 : 0);
        for (int k = 1; ok && k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d >> 6) == 2;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Surrogates are refused as well, because EncodeFolderName would otherwise emit them as
        // unpaired UTF-16 units.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            out.push_back(0xFFFD);
            // One byte is skipped, not the announced length, so text after a broken sequence
            // survives: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Writes the gathered units as one shifted run and empties the list. U+00E9 splits into 000000
// 001110 1001, the last group is padded to 100100, and the output is "&AOk-".
void FlushShifted(std::string& out, std::vector<char16_t>& units)
{
    if (units.empty())
        return;
    out += '&';
    uint32_t bits = 0;
    int count = 0;
    for (char16_t u : units) {
        // Bits already written fall off the top; no more than 4 unwritten bits are carried in, so
        // 32 are enough.
        bits = (bits << 16) | u;
        count += 16;
        while (count >= 6) {
            count -= 6;
            out += kBase64[(bits >> count) & 0x3F];
        }
    }
    if (count > 0)
        out += kBase64[(bits << (6 - count)) & 0x3F];
    out += '-';
    units.clear();
}

} // namespace

// The explicit length 3 makes the zero byte part of the searched set; a plain literal would end
// before it.
bool IsSafeFolderName(const std::string& name)
{
    return !name.empty() && name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Printable ASCII travels as itself and other characters gather in units until the next printable
// one, so neighbours share one run: "A&" followed by U+00E9 becomes "A&-&AOk-".
std::string EncodeFolderName(const std::string& utf8)
{
    std::string out;
    std::vector<char16_t> units;
    for (char32_t cp : CodePoints(utf8)) {
        if (cp >= 0x20 && cp <= 0x7E) {
            FlushShifted(out, units);
            out += cp == '&' ? std::string("&-") : std::string(1, static_cast<char>(cp));
        } else if (cp < 0x10000) {
            units.push_back(static_cast<char16_t>(cp));
        } else {
            // A surrogate pair carries the code point: U+1F600 less 0x10000 is 0xF600, giving D83D
            // and DE00.
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
    FlushShifted(out, units);
    return out;
}

// On false, utf8 keeps its old value, since the result is built in out and moved over at the end.
bool DecodeFolderName(const std::string& wire, std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < wire.size(); ++i) {
        char c = wire[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        if (c != '&') {
            out += c;
            continue;
        }
        size_t end = wire.find('-', i + 1);
        if (end == std::string::npos)
            return false;
        if (end == i + 1) {
            out += '&';
            i = end;
            continue;
        }
        uint32_t bits = 0;
        int count = 0;
        std::vector<char16_t> units;
        for (size_t k = i + 1; k < end; ++k) {
            int v = Base64Value(wire[k]);
            if (v < 0)
                return false;
            bits = (bits << 6) | static_cast<uint32_t>(v);
            count += 6;
            if (count >= 16) {
                count -= 16;
                units.push_back(static_cast<char16_t>((bits >> count) & 0xFFFF));
            }
        }
        // Six or more bits left would be a surplus digit. "&AOk-" holds 18 bits: one unit, and two
        // zero bits of padding.
        if (count >= 6 || (bits & ((1u << count) - 1)) != 0)
            return false; // leftover bits must be zero padding
        for (size_t k = 0; k < units.size(); ++k) {
            char32_t cp = units[k];
            if (cp >= 0xD800 && cp < 0xDC00) {
                // A high surrogate must be followed by a low one; the pair is then consumed
                // together through ++k.
                if (k + 1 >= units.size() || units[k + 1] < 0xDC00 || units[k + 1] >= 0xE000)
                    return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++k] - 0xDC00);
            } else if (cp >= 0xDC00 && cp < 0xE000) {
                return false;
            }
            AppendUtf8(out, cp);
        }
        i = end;
    }
    utf8 = std::move(out);
    return true;
}

} // namespace tlv::mapi::imap
