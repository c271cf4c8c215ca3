// The string helpers; case conversion uses the toolkit's Unicode tables.
#include "win/Strings.h"

#include <QList>
#include <QString>

#include <cstring>

namespace {

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Replaces each character of the UTF-8 text by its one-character converted form when that has
// as many bytes; invalid sequences are kept as they are.
template<typename Convert> void ConvertInPlace(char* text, Convert convert)
{
    // The length is taken once; it stays right because replacements have the same byte count as
    // what they replace.
    std::size_t len = std::strlen(text);
    std::size_t i = 0;
    while (i < len) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xC3 gives 2, 0xE2 gives 3. A stray
        // continuation byte (0x80 to 0xBF) counts as one byte, so the loop still moves on.
        std::size_t n = lead < 0x80 ? 1 : (lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : (lead >= 0xC0 ? 2 : 1)));
        if (i + n > len)
            n = len - i;
        QString s = QString::fromUtf8(text + i, static_cast<qsizetype>(n));
        QList<uint> points = s.toUcs4();
        // Malformed bytes decode to the replacement character and are skipped here; a genuine
        // U+FFFD in the text is left alone too.
        if (points.size() == 1 && points[0] != QChar::ReplacementCharacter) {
            char32_t converted = convert(static_cast<char32_t>(points[0]));
            QByteArray out = QString::fromUcs4(&converted, 1).toUtf8();
            if (static_cast<std::size_t>(out.size()) == n)
                std::memcpy(text + i, out.constData(), n);
        }
        i += n;
    }
}

struct Upper {
    char32_t operator()(char32_t c) const { return QChar::toUpper(c); }
};
struct Lower {
    char32_t operator()(char32_t c) const { return QChar::toLower(c); }
};

// Shared body of CharUpper and CharLower, which differ only in the functor they pass.
template<typename Convert> LPSTR CharConvert(LPSTR lpsz, Convert convert)
{
    auto bits = reinterpret_cast<std::uintptr_t>(lpsz);
    // A value below 0x10000 is taken as a character, not an address, and must not be dereferenced.
    if ((bits >> 16) == 0) {
        char c = static_cast<char>(bits & 0xFF);
        // ConvertInPlace measures with strlen, so the single character needs its own NUL.
        char one[2] = { c, '\0' };
        ConvertInPlace(one, convert);
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into the
        // high bits of the result.
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<unsigned char>(one[0])));
    }
    ConvertInPlace(lpsz, convert);
    return lpsz;
}

} // namespace

LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2)
{
    if (lpString1 == nullptr || lpString2 == nullptr)
        return nullptr;
    // memmove with the length measured first allows the two buffers to overlap; the target must
    // have room for the text and its NUL.
    std::memmove(lpString1, lpString2, std::strlen(lpString2) + 1);
    return lpString1;
}

LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength)
{
    if (lpString1 == nullptr || lpString2 == nullptr)
        return nullptr;
    if (iMaxLength < 1)
        return lpString1;
    // Reads at most iMaxLength bytes, so a longer source need not be terminated within reach.
    std::size_t n = ::strnlen(lpString2, static_cast<std::size_t>(iMaxLength));
    if (n == static_cast<std::size_t>(iMaxLength)) {
        n = static_cast<std::size_t>(iMaxLength) - 1;
        // Steps back while the first byte left out is a continuation byte. For "aé" (61 C3 A9) and
        // iMaxLength 3, n goes from 2 to 1 and only "a" is copied.
        while (n > 0 && (static_cast<unsigned char>(lpString2[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memmove(lpString1, lpString2, n);
    lpString1[n] = '\0';
    return lpString1;
}

LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2)
{
    if (lpString1 == nullptr || lpString2 == nullptr)
        return nullptr;
    // Both lengths are measured before bytes move, so appending a string to itself also works.
    std::memmove(lpString1 + std::strlen(lpString1), lpString2, std::strlen(lpString2) + 1);
    return lpString1;
}

int lstrlen(LPCSTR lpString)
{
    return lpString ? static_cast<int>(std::strlen(lpString)) : 0;
}

int lstrcmp(LPCSTR lpString1, LPCSTR lpString2)
{
    // strcmp promises only the sign of its result, so Sign reduces it to -1, 0 or 1. NULL compares
    // as an empty string.
    return Sign(std::strcmp(lpString1 ? lpString1 : "", lpString2 ? lpString2 : ""));
}

int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2)
{
    // Both sides are folded first, so the case-sensitive compare below ignores case.
    QString a = QString::fromUtf8(lpString1 ? lpString1 : "").toCaseFolded();
    QString b = QString::fromUtf8(lpString2 ? lpString2 : "").toCaseFolded();
    return Sign(QString::compare(a, b, Qt::CaseSensitive));
}

BOOL OemToAnsi(LPCSTR lpszSrc, LPSTR lpszDst)
{
    if (lpszSrc == nullptr || lpszDst == nullptr)
        return FALSE;
    if (lpszSrc != lpszDst)
        std::memmove(lpszDst, lpszSrc, std::strlen(lpszSrc) + 1);
    return TRUE;
}

BOOL AnsiToOem(LPCSTR lpszSrc, LPSTR lpszDst)
{
    return OemToAnsi(lpszSrc, lpszDst);
}

BOOL OemToAnsiBuff(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength)
{
    if (lpszSrc == nullptr || lpszDst == nullptr)
        return FALSE;
    // Copies exactly cchDstLength bytes and does not stop at a NUL, so both buffers must be that
    // long.
    if (lpszSrc != lpszDst)
        std::memmove(lpszDst, lpszSrc, cchDstLength);
    return TRUE;
}

BOOL AnsiToOemBuff(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength)
{
    return OemToAnsiBuff(lpszSrc, lpszDst, cchDstLength);
}

LPSTR CharUpper(LPSTR lpsz)
{
    return CharConvert(lpsz, Upper {});
}

LPSTR CharLower(LPSTR lpsz)
{
    return CharConvert(lpsz, Lower {});
}
