// CDumpContext: every insertion is formatted here and written to the debug output at once.
#include "afx/DumpContext.h"

#include "afx/Object.h"
#include "afx/String.h"

#include <charconv>
#include <string>

// Turns inserted values into text and passes it to the debug output. Small integers widen to int
// or unsigned int, numbers become digits through std::to_chars, and all text ends in the LPCSTR
// insertion, the one place that calls OutputDebugString. Objects take another path: their virtual
// Dump is called with this context and inserts its own parts.
CDumpContext afxDump;

namespace {

template<typename T> std::string Digits(T value, int base = 10)
{
    // 32 bytes hold any 64-bit value in the bases used here, at most 20 characters in base 10 and
    // 16 in base 16, so ec needs no test.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, base);
    (void)ec;
    return std::string(buf, end);
}

std::string Upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    }
    return s;
}

// Appending rather than "prefix" + text, which GCC 12 misreports as an overlapping copy.
std::string Prefixed(const char* prefix, const std::string& text)
{
    std::string s(prefix);
    s += text;
    return s;
}

} // namespace

CDumpContext& CDumpContext::operator<<(LPCSTR lpsz)
{
    OutputDebugString(lpsz ? lpsz : "(NULL)");
    return *this;
}

CDumpContext& CDumpContext::operator<<(const CString& str)
{
    return *this << static_cast<LPCSTR>(str);
}

// The digits are not padded: null gives "$0" and address 0x1F gives "$1F".
CDumpContext& CDumpContext::operator<<(const void* lp)
{
    return *this << Prefixed("$", Upper(Digits(reinterpret_cast<std::uintptr_t>(lp), 16))).c_str();
}

CDumpContext& CDumpContext::operator<<(const CObject* pOb)
{
    if (!pOb)
        return *this << "NULL";
    pOb->Dump(*this);
    return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject& ob)
{
    return *this << &ob;
}

CDumpContext& CDumpContext::operator<<(char ch)
{
    const char text[2] = { ch, '\0' };
    return *this << text;
}

// Widened so that a byte dumps as its number: 65 gives "65", where the char insertion would give
// "A".
CDumpContext& CDumpContext::operator<<(unsigned char by)
{
    return *this << static_cast<unsigned int>(by);
}
CDumpContext& CDumpContext::operator<<(short n)
{
    return *this << static_cast<int>(n);
}
CDumpContext& CDumpContext::operator<<(unsigned short w)
{
    return *this << static_cast<unsigned int>(w);
}
CDumpContext& CDumpContext::operator<<(int n)
{
    return *this << Digits(n).c_str();
}
CDumpContext& CDumpContext::operator<<(unsigned int u)
{
    return *this << Digits(u).c_str();
}
CDumpContext& CDumpContext::operator<<(long n)
{
    return *this << Digits(n).c_str();
}
CDumpContext& CDumpContext::operator<<(unsigned long u)
{
    return *this << Digits(u).c_str();
}
CDumpContext& CDumpContext::operator<<(long long n)
{
    return *this << Digits(n).c_str();
}
CDumpContext& CDumpContext::operator<<(unsigned long long u)
{
    return *this << Digits(u).c_str();
}

CDumpContext& CDumpContext::operator<<(double d)
{
    char buf[64];
    // One byte is held back because to_chars writes no terminator. The result is the shortest text
    // that reads back as the same value.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, d);
    (void)ec;
    *end = '\0';
    return *this << buf;
}

CDumpContext& CDumpContext::DumpAsHex(DWORD dw)
{
    return *this << Prefixed("0x", Upper(Digits(dw, 16))).c_str();
}

CDumpContext& CDumpContext::DumpAsHex(ULONGLONG ull)
{
    return *this << Prefixed("0x", Upper(Digits(ull, 16))).c_str();
}

void CDumpContext::HexDump(LPCSTR lpszLine, const BYTE* pby, int nBytes, int nWidth)
{
    // A width of 0 would never advance the loop below.
    if (nWidth <= 0)
        nWidth = 16;
    static const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < nBytes; i += nWidth) {
        // Each line is built whole and written by one call: prefix "x" and bytes 1F A0 give "x 1F
        // A0".
        std::string line = lpszLine ? lpszLine : "";
        for (int j = i; j < nBytes && j < i + nWidth; ++j) {
            line += ' ';
            line += hex[pby[j] >> 4];
            line += hex[pby[j] & 0xF];
        }
        line += '\n';
        *this << line.c_str();
    }
}
