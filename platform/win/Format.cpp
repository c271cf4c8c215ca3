// The formatting engine behind wsprintf, wvsprintf and tlv::win::Format.
#include "win/Format.h"

#include <cstring>

namespace {

struct Spec {
    bool left = false;
    bool zero = false;
    bool alt = false;
    int width = 0;
    int precision = -1;
    enum class Size { Int, Short, Long } size = Size::Int;
};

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
void EmitNumber(std::string& out, const Spec& spec, std::string_view prefix, std::string digits)
{
    if (spec.precision >= 0) {
        if (spec.precision == 0 && digits == "0")
            digits.clear();
        if (static_cast<int>(digits.size()) < spec.precision)
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    }
    int len = static_cast<int>(prefix.size() + digits.size());
    int fill = spec.width - len;
    if (spec.left) {
        out += prefix;
        out += digits;
        Pad(out, ' ', fill);
    } else if (spec.zero && spec.precision < 0) {
        out += prefix;
        Pad(out, '0', fill);
        out += digits;
    } else {
        Pad(out, ' ', fill);
        out += prefix;
        out += digits;
    }
}

void EmitText(std::string& out, const Spec& spec, std::string_view text)
{
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text = text.substr(0, static_cast<std::size_t>(spec.precision));
    int fill = spec.width - static_cast<int>(text.size());
    if (!spec.left)
        Pad(out, spec.zero ? '0' : ' ', fill);
    out += text;
    if (spec.left)
        Pad(out, ' ', fill);
}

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
std::uint32_t ReadUnsigned(const Spec& spec, va_list& args)
{
    std::uint32_t v = va_arg(args, unsigned int);
    if (spec.size == Spec::Size::Short)
        v &= 0xFFFFu;
    return v;
}

std::int32_t ReadSigned(const Spec& spec, va_list& args)
{
    std::int32_t v = va_arg(args, int);
    if (spec.size == Spec::Size::Short)
        v = static_cast<std::int16_t>(v);
    return v;
}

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
        Spec spec;
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '0')
                spec.zero = true;
            else if (*p == '#')
                spec.alt = true;
            else
                break;
        }
        spec.width = ReadNumber(p);
        if (*p == '.') {
            ++p;
            spec.precision = ReadNumber(p);
        }
        if (*p == 'l') {
            spec.size = Spec::Size::Long;
            ++p;
        } else if (*p == 'h') {
            spec.size = Spec::Size::Short;
            ++p;
        }
        char conv = *p;
        if (conv == '\0')
            break;
        ++p;
        switch (conv) {
        case 'd':
        case 'i': {
            std::int32_t v = ReadSigned(spec, args);
            std::uint32_t magnitude
                = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
            EmitNumber(out, spec, v < 0 ? "-" : "", ToDigits(magnitude, 10, false));
            break;
        }
        case 'u':
            EmitNumber(out, spec, "", ToDigits(ReadUnsigned(spec, args), 10, false));
            break;
        case 'x':
        case 'X': {
            std::uint32_t v = ReadUnsigned(spec, args);
            std::string_view prefix = (spec.alt && v != 0) ? (conv == 'x' ? "0x" : "0X") : "";
            EmitNumber(out, spec, prefix, ToDigits(v, 16, conv == 'X'));
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            spec.precision = -1;
            EmitText(out, spec, std::string_view(&c, 1));
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            EmitText(out, spec, s ? std::string_view(s) : std::string_view("(null)"));
            break;
        }
        default:
            out += conv;
            break;
        }
    }
}

} // namespace

int wvnsprintf(LPSTR buf, int cchDest, LPCSTR fmt, va_list args)
{
    if (buf == nullptr || cchDest < 1)
        return -1;
    std::string text = tlv::win::FormatV(fmt, args);
    std::size_t n = text.size();
    auto limit = static_cast<std::size_t>(cchDest) - 1;
    if (n > limit) {
        n = limit;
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
