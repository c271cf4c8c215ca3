// The formatting engine behind wsprintf, wvsprintf and tlv::win::Format.
#include "win/Format.h"

#include <cstring>

namespace {

// Expands printf-style format strings into UTF-8 text, reading integer arguments as 32 bits.
// FormatInto copies literal text and parses each % field into a Field; ToDigits or FromUtf16
// converts the argument where needed, and EmitNumber or EmitText lays it out. FormatV runs this on
// its own copy of the argument list, and the other entry points rest on it. The buffer versions
// format the whole text first and then cut it to fit.
struct Field {
    bool left = false;
    bool zero = false;
    bool alt = false;
    int width = 0;
    // -1 means none was given, which differs from 0: a precision of 0 empties text and hides a
    // zero.
    int precision = -1;
    enum class Size { Int, Short, Long } size = Size::Int;
};

// Leaves p behind the last digit and returns 0 if there is none, so "%.d" means precision 0. Once
// n reaches 100000 further digits are skipped but not added, which keeps the result below 1000000
// and the int from overflowing.
int ReadNumber(const char*& p)
{
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n < 100000)
            n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

void Pad(std::string& out, char c, int count)
{
    if (count > 0)
        out.append(static_cast<std::size_t>(count), c);
}

// Lays out a converted field: sign or prefix, zero padding to the precision or width, then the
// blanks of the width on the side the '-' flag picks.
void EmitNumber(std::string& out, const Field& field, std::string_view prefix, std::string digits)
{
    // A zero with precision 0 prints no digits at all, only the blanks of the width.
    if (field.precision >= 0) {
        if (field.precision == 0 && digits == "0")
            digits.clear();
        if (static_cast<int>(digits.size()) < field.precision)
            digits.insert(0, static_cast<std::size_t>(field.precision) - digits.size(), '0');
    }
    int len = static_cast<int>(prefix.size() + digits.size());
    // Goes negative when the field is wider than its width; Pad then adds nothing, so numbers are
    // never cut.
    int fill = field.width - len;
    if (field.left) {
        out += prefix;
        out += digits;
        Pad(out, ' ', fill);
    } else if (field.zero && field.precision < 0) {
        // Zeros go between sign and digits: "%05d" of -42 gives "-0042". An explicit precision
        // turns the zero flag off, so "%5.3d" gives " -042".
        out += prefix;
        Pad(out, '0', fill);
        out += digits;
    } else {
        Pad(out, ' ', fill);
        out += prefix;
        out += digits;
    }
}

void EmitText(std::string& out, const Field& field, std::string_view text)
{
    // Counts bytes, and cuts before the fill is worked out: "%5.2s" of "abcd" gives three blanks
    // and "ab".
    if (field.precision >= 0 && text.size() > static_cast<std::size_t>(field.precision))
        text = text.substr(0, static_cast<std::size_t>(field.precision));
    int fill = field.width - static_cast<int>(text.size());
    if (!field.left)
        Pad(out, field.zero ? '0' : ' ', fill);
    out += text;
    if (field.left)
        Pad(out, ' ', fill);
}

// The value picks a length of one to four bytes; U+20AC becomes E2 82 AC. Surrogates are not
// checked here, so callers replace them first.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text as UTF-8, at most maxUnits code units (negative: to the NUL) and never half a
// surrogate pair; a lone surrogate becomes U+FFFD.
std::string FromUtf16(const char16_t* s, int maxUnits)
{
    std::string out;
    for (int i = 0; s[i] != 0 && (maxUnits < 0 || i < maxUnits); ++i) {
        char32_t c = s[i];
        bool high = c >= 0xD800 && c < 0xDC00;
        if (high && maxUnits >= 0 && i + 1 >= maxUnits)
            break; // the precision ends inside a pair: leave the character out whole, read no further
        // Looking one unit ahead stays within the text, because the current unit is not the NUL
        // and the next is at worst the NUL, which fails the test.
        if (high && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Digits come out lowest first and are reversed at the end. The do loop makes 0 yield "0". The 16
// characters suffice for bases 10 and 16, but a base below 4 could need more.
std::string ToDigits(std::uint32_t value, unsigned base, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[16];
    int n = 0;
    do {
        tmp[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    std::string digits;
    while (n > 0)
        digits += tmp[--n];
    return digits;
}

// Reads one integer argument with Windows widths: every size is at most 32 bits.
std::uint32_t ReadUnsigned(const Field& field, va_list& args)
{
    std::uint32_t v = va_arg(args, unsigned int);
    // With the h size only the low 16 bits count: 70000 prints as 4464.
    if (field.size == Field::Size::Short)
        v &= 0xFFFFu;
    return v;
}

// Short arguments arrive promoted to int, so an int is read and then narrowed with its sign:
// 0xFFFF under "%hd" is -1.
std::int32_t ReadSigned(const Field& field, va_list& args)
{
    std::int32_t v = va_arg(args, int);
    if (field.size == Field::Size::Short)
        v = static_cast<std::int16_t>(v);
    return v;
}

// The list is taken by reference so that each field continues where the one before stopped. A null
// format adds nothing.
void FormatInto(std::string& out, const char* fmt, va_list& args)
{
    if (fmt == nullptr)
        return;
    for (const char* p = fmt; *p != '\0';) {
        if (*p != '%') {
            const char* run = std::strchr(p, '%');
            std::size_t n = run ? static_cast<std::size_t>(run - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        ++p;
        Field field;
        // Flags may come in any order and repeat. They are read before the width so that a leading
        // 0 is a flag: "%-08d" gives left, zero and width 8.
        for (;; ++p) {
            if (*p == '-')
                field.left = true;
            else if (*p == '0')
                field.zero = true;
            else if (*p == '#')
                field.alt = true;
            else
                break;
        }
        field.width = ReadNumber(p);
        if (*p == '.') {
            ++p;
            field.precision = ReadNumber(p);
        }
        // Far and near pointer prefixes of 16-bit code ("%Fs", "%Np") mean nothing in a flat address
        // space; old format strings still carry them.
        while (*p == 'F' || *p == 'N')
            ++p;
        if (*p == 'l') {
            field.size = Field::Size::Long;
            ++p;
        } else if (*p == 'h') {
            field.size = Field::Size::Short;
            ++p;
        }
        char conv = *p;
        // A format that ends inside a field drops that field; stopping here keeps p from stepping
        // past the NUL.
        if (conv == '\0')
            break;
        ++p;
        switch (conv) {
        case 'd':
        case 'i': {
            std::int32_t v = ReadSigned(field, args);
            // Negating as unsigned also works for the lowest value, -2147483648, whose positive
            // counterpart does not fit an int32_t.
            std::uint32_t magnitude
                = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
            EmitNumber(out, field, v < 0 ? "-" : "", ToDigits(magnitude, 10, false));
            break;
        }
        case 'u':
            EmitNumber(out, field, "", ToDigits(ReadUnsigned(field, args), 10, false));
            break;
        case 'x':
        case 'X': {
            std::uint32_t v = ReadUnsigned(field, args);
            // Zero gets no prefix. Passing it apart from the digits lets zero padding go between
            // them: "%#06x" of 255 gives "0x00ff".
            std::string_view prefix = (field.alt && v != 0) ? (conv == 'x' ? "0x" : "0X") : "";
            EmitNumber(out, field, prefix, ToDigits(v, 16, conv == 'X'));
            break;
        }
        case 'c':
        case 'C': {
            // %C and %lc take a UTF-16 unit, %c a byte.
            std::string one;
            int unit = va_arg(args, int);
            if (conv == 'C' || field.size == Field::Size::Long) {
                auto u = static_cast<char16_t>(unit);
                // Half a surrogate pair cannot be encoded by itself and becomes U+FFFD.
                AppendUtf8(one, (u >= 0xD800 && u < 0xE000) ? char32_t { 0xFFFD } : char32_t { u });
            } else {
                one += static_cast<char>(unit);
            }
            // Precision has no meaning for a single character; left in place, "%.0c" would print
            // nothing.
            field.precision = -1;
            EmitText(out, field, one);
            break;
        }
        case 's':
        case 'S': {
            // %S and %ls take UTF-16 text, whose precision counts UTF-16 units; %s takes UTF-8.
            if (conv == 'S' || field.size == Field::Size::Long) {
                const auto* w = va_arg(args, const char16_t*);
                std::string text = w ? FromUtf16(w, field.precision) : std::string("(null)");
                // FromUtf16 has already applied the precision in UTF-16 units, and EmitText would
                // apply it again in bytes. It also means "(null)" is written whole here, whereas
                // "%.3s" cuts it to "(nu".
                field.precision = -1;
                EmitText(out, field, text);
            } else {
                const char* text = va_arg(args, const char*);
                // The length is measured up to the NUL before the precision is applied, so the
                // text must be terminated even when a precision is given.
                EmitText(out, field, text ? std::string_view(text) : std::string_view("(null)"));
            }
            break;
        }
        default:
            // An unknown letter is written as it is and takes no argument. This is also how "%%"
            // yields a single percent sign.
            out += conv;
            break;
        }
    }
}

} // namespace

// Returns the bytes stored without the NUL, so a cut text reports its shortened length; -1 means
// there was no buffer or no room even for the NUL.
int wvnsprintf(LPSTR buf, int cchDest, LPCSTR fmt, va_list args)
{
    if (buf == nullptr || cchDest < 1)
        return -1;
    std::string text = tlv::win::FormatV(fmt, args);
    std::size_t n = text.size();
    auto limit = static_cast<std::size_t>(cchDest) - 1;
    if (n > limit) {
        n = limit;
        // text[n] is the first byte left out. While it is a continuation byte the cut lies inside
        // a character, so it moves back: with room for 4 bytes, "abc" followed by a three-byte
        // character is stored as "abc".
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

int wnsprintf(LPSTR buf, int cchDest, LPCSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = wvnsprintf(buf, cchDest, fmt, args);
    va_end(args);
    return n;
}

// No buffer size is passed, so the buffer must hold the full result, up to WSPRINTF_LIMIT bytes
// with the NUL. A null buffer gives 0 here, not -1.
int wvsprintf(LPSTR buf, LPCSTR fmt, va_list args)
{
    return buf == nullptr ? 0 : wvnsprintf(buf, WSPRINTF_LIMIT, fmt, args);
}

int wsprintf(LPSTR buf, LPCSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = wvsprintf(buf, fmt, args);
    va_end(args);
    return n;
}

namespace tlv::win {

std::string FormatV(const char* fmt, va_list args)
{
    std::string out;
    va_list copy;
    // On some platforms va_list is an array type, and such a parameter is really a pointer that
    // cannot bind to FormatInto's va_list reference. The copy is a true va_list and leaves the
    // caller's list where it was.
    va_copy(copy, args);
    FormatInto(out, fmt, copy);
    va_end(copy);
    return out;
}

std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = FormatV(fmt, args);
    va_end(args);
    return out;
}

} // namespace tlv::win
