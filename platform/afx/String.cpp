// CString over std::string, and %1..%9 substitution for messages.
#include "afx/String.h"

#include "afx/Diagnostics.h"

#include <algorithm>
#include <cstring>

namespace {

// Implements CString as a thin layer over the std::string m_str. Null text pointers are mostly
// read as empty text through this helper, and int positions and counts are clamped before they
// become size_t, where a negative value would turn huge. Left, Right and the Span functions all
// cut through Mid, and the comparison operators all rest on Compare. GetBuffer lends out m_str's
// own storage, so ReleaseBuffer has to set the length again afterwards. AfxFormatStrings fills
// numbered placeholders using the same class.
LPCSTR Safe(LPCSTR lpsz)
{
    return lpsz ? lpsz : "";
}

// A fixed ASCII set, independent of the locale; bytes of multibyte UTF-8 sequences never match, so
// trimming cannot cut into one.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Length of the UTF-8 sequence that starts with lead byte c; stray bytes count as one.
size_t SequenceLength(unsigned char c)
{
    if (c >= 0xF0 && c < 0xF8)
        return 4;
    // 0xF8 to 0xFF also get here and count as one byte, since they start no UTF-8 sequence.
    if (c >= 0xE0)
        return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

} // namespace

CString::CString(LPCSTR lpsz)
{
    // A small integer in place of a pointer is a resource id. Null must be excluded first, as it
    // would pass the same test. A missing resource leaves the string empty, with no error
    // reported.
    if (lpsz && IS_INTRESOURCE(lpsz))
        LoadString(LOWORD(lpsz));
    else
        m_str = Safe(lpsz);
}

// Copies exactly nLength bytes, embedded NULs included, so that many must be readable.
CString::CString(LPCSTR lpch, int nLength)
{
    if (lpch && nLength > 0)
        m_str.assign(lpch, size_t(nLength));
}

CString::CString(const unsigned char* psz)
    : CString(reinterpret_cast<LPCSTR>(psz))
{
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(size_t(nRepeat), ch);
}

// Unlike the constructor this does not recognise resource ids; the argument must be null or point
// to real text.
CString& CString::operator=(LPCSTR lpsz)
{
    m_str = Safe(lpsz);
    return *this;
}

CString& CString::operator=(const unsigned char* psz)
{
    return *this = reinterpret_cast<LPCSTR>(psz);
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

void CString::Empty()
{
    m_str.clear();
    // clear() alone would keep the capacity; this asks for the memory back.
    m_str.shrink_to_fit();
}

char CString::GetAt(int nIndex) const
{
    ASSERT(nIndex >= 0 && nIndex < GetLength());
    // Where ASSERT does not stop the program, a bad index reads as NUL here, and SetAt ignores the
    // write.
    if (nIndex < 0 || nIndex >= GetLength())
        return '\0';
    return m_str[size_t(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    ASSERT(nIndex >= 0 && nIndex < GetLength());
    if (nIndex >= 0 && nIndex < GetLength())
        m_str[size_t(nIndex)] = ch;
}

CString& CString::operator+=(const CString& string)
{
    m_str += string.m_str;
    return *this;
}

CString& CString::operator+=(LPCSTR lpsz)
{
    m_str += Safe(lpsz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

// strcmp stops at the first NUL, so strings that differ only after an embedded NUL compare equal,
// here and in all the operators below.
int CString::Compare(LPCSTR lpsz) const
{
    return std::strcmp(m_str.c_str(), Safe(lpsz));
}

int CString::CompareNoCase(LPCSTR lpsz) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(Safe(lpsz));
    for (;; ++a, ++b) {
        // Compared as unsigned values, so UTF-8 bytes from 0x80 up sort after ASCII, as in strcmp.
        // "abc" against "ABD" gives 'c' - 'd' = -1.
        const int ca = static_cast<unsigned char>(AsciiLower(char(*a)));
        const int cb = static_cast<unsigned char>(AsciiLower(char(*b)));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int CString::Collate(LPCSTR lpsz) const
{
    return std::strcoll(m_str.c_str(), Safe(lpsz));
}

// Clamps the start first, so the room left for the count is never negative. On 10 bytes, Mid(7,
// 100) gives the last 3 and Mid(20, 5) gives an empty string.
CString CString::Mid(int nFirst, int nCount) const
{
    const long long nLength = GetLength();
    long long first = std::clamp<long long>(nFirst, 0, nLength);
    long long count = std::clamp<long long>(nCount, 0, nLength - first);
    return CString(m_str.data() + first, int(count));
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    const int count = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const
{
    return Left(int(std::strspn(m_str.c_str(), Safe(lpszCharSet))));
}

// A null or empty set excludes nothing, so the text up to its first NUL comes back; SpanIncluding
// gives an empty string in that case.
CString CString::SpanExcluding(LPCSTR lpszCharSet) const
{
    return Left(int(std::strcspn(m_str.c_str(), Safe(lpszCharSet))));
}

void CString::MakeUpper()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiUpper);
}

void CString::MakeLower()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiLower);
}

void CString::MakeReverse()
{
    // Reverse the bytes, then put each multibyte sequence (now trail bytes first) back in order.
    std::reverse(m_str.begin(), m_str.end());
    size_t i = 0;
    while (i < m_str.size()) {
        size_t j = i;
        while (j < m_str.size() && (static_cast<unsigned char>(m_str[j]) & 0xC0) == 0x80)
            ++j;
        // Bytes i to j - 1 are trail bytes and j should be their lead. "a" followed by C3 A9
        // reverses to A9 C3 61; C3 announces two bytes and two are there, so the pair is turned
        // back to C3 A9.
        if (j < m_str.size() && j > i && SequenceLength(static_cast<unsigned char>(m_str[j])) == j - i + 1) {
            std::reverse(m_str.begin() + long(i), m_str.begin() + long(j) + 1);
            i = j + 1;
        } else {
            // Malformed input: stray trail bytes stay reversed and the byte at j is looked at
            // again on its own. i grows on every pass, so the loop ends.
            i = (j > i) ? j : i + 1;
        }
    }
}

void CString::TrimRight()
{
    while (!m_str.empty() && IsSpace(m_str.back()))
        m_str.pop_back();
}

void CString::TrimRight(char chTarget)
{
    while (!m_str.empty() && m_str.back() == chTarget)
        m_str.pop_back();
}

void CString::TrimRight(LPCSTR lpszTargets)
{
    const size_t pos = m_str.find_last_not_of(Safe(lpszTargets));
    // npos means that no byte is to be kept, so everything goes. The set is matched byte by byte,
    // not by UTF-8 character.
    m_str.erase(pos == std::string::npos ? 0 : pos + 1);
}

void CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_str.size() && IsSpace(m_str[n]))
        ++n;
    m_str.erase(0, n);
}

void CString::TrimLeft(char chTarget)
{
    size_t n = 0;
    while (n < m_str.size() && m_str[n] == chTarget)
        ++n;
    m_str.erase(0, n);
}

void CString::TrimLeft(LPCSTR lpszTargets)
{
    const size_t pos = m_str.find_first_not_of(Safe(lpszTargets));
    m_str.erase(0, pos == std::string::npos ? m_str.size() : pos);
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew)
{
    const std::string oldText = Safe(lpszOld);
    const std::string newText = Safe(lpszNew);
    // An empty pattern would match without moving on, and the loop below would never end.
    if (oldText.empty())
        return 0;
    int n = 0;
    std::string result;
    size_t from = 0;
    // Searches the original text and continues after each match, so inserted text is not searched
    // again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
    for (size_t pos; (pos = m_str.find(oldText, from)) != std::string::npos; from = pos + oldText.size()) {
        result.append(m_str, from, pos - from);
        result += newText;
        ++n;
    }
    result.append(m_str, from, std::string::npos);
    m_str = std::move(result);
    return n;
}

int CString::Remove(char chRemove)
{
    const size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), chRemove), m_str.end());
    return int(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    m_str.insert(size_t(std::clamp(nIndex, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    // Clamping matters because std::string throws for a position past the end. A null psz inserts
    // nothing.
    m_str.insert(size_t(std::clamp(nIndex, 0, GetLength())), Safe(psz));
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    const int first = std::clamp(nIndex, 0, GetLength());
    const int count = std::clamp(nCount, 0, GetLength() - first);
    m_str.erase(size_t(first), size_t(count));
    return GetLength();
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (nStart >= GetLength())
        return -1;
    const size_t pos = m_str.find(ch, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::Find(LPCSTR lpszSub, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // A start equal to the length is allowed here, unlike in the character search: in "abc",
    // Find("", 3) gives 3 while Find('c', 3) gives -1.
    if (nStart > GetLength())
        return -1;
    const size_t pos = m_str.find(Safe(lpszSub), size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::ReverseFind(char ch) const
{
    const size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::FindOneOf(LPCSTR lpszCharSet) const
{
    const size_t pos = m_str.find_first_of(Safe(lpszCharSet));
    return pos == std::string::npos ? -1 : int(pos);
}

void CString::FormatArgs(LPCSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR lpszFormat, va_list argList)
{
    // The new text is complete before m_str is replaced, so an argument may point into this same
    // string.
    m_str = tlv::win::FormatV(Safe(lpszFormat), argList);
}

// Only grows the text, padding with NULs, and GetLength reports the padded size until
// ReleaseBuffer. After GetBuffer(10) on "abc", writing "hello" and calling ReleaseBuffer() brings
// the length to 5.
LPSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(size_t(nMinBufLength), '\0');
    return m_str.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(size_t(std::max(nNewLength, 0)), '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = int(std::strlen(m_str.c_str()));
    ASSERT(nNewLength <= GetLength());
    // The length can only shrink here; a larger value is cut to the bytes that were lent out.
    m_str.resize(size_t(std::min(nNewLength, GetLength())));
}

void CString::FreeExtra()
{
    m_str.shrink_to_fit();
}

namespace {

// left followed by right.
template<typename Left, typename Right> CString Joined(const Left& left, const Right& right)
{
    // Direct initialisation is needed, because the constructor from a single char is explicit.
    CString s(left);
    s += right;
    return s;
}

} // namespace

CString operator+(const CString& string1, const CString& string2)
{
    return Joined(string1, string2);
}

CString operator+(const CString& string, LPCSTR lpsz)
{
    return Joined(string, lpsz);
}

CString operator+(LPCSTR lpsz, const CString& string)
{
    return Joined(lpsz, string);
}

CString operator+(const CString& string, char ch)
{
    return Joined(string, ch);
}

CString operator+(char ch, const CString& string)
{
    return Joined(ch, string);
}

bool operator==(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) == 0;
}
bool operator==(const CString& s1, LPCSTR s2)
{
    return s1.Compare(s2) == 0;
}
bool operator==(LPCSTR s1, const CString& s2)
{
    return s2.Compare(s1) == 0;
}
bool operator!=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) != 0;
}
bool operator!=(const CString& s1, LPCSTR s2)
{
    return s1.Compare(s2) != 0;
}
bool operator!=(LPCSTR s1, const CString& s2)
{
    return s2.Compare(s1) != 0;
}
bool operator<(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) < 0;
}
bool operator<(const CString& s1, LPCSTR s2)
{
    return s1.Compare(s2) < 0;
}
bool operator<(LPCSTR s1, const CString& s2)
{
    // The operands are swapped to call the member, so the sign of the test turns round; the other
    // ordering operators with LPCSTR on the left do the same.
    return s2.Compare(s1) > 0;
}
bool operator>(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) > 0;
}
bool operator>(const CString& s1, LPCSTR s2)
{
    return s1.Compare(s2) > 0;
}
bool operator>(LPCSTR s1, const CString& s2)
{
    return s2.Compare(s1) < 0;
}
bool operator<=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) <= 0;
}
bool operator<=(const CString& s1, LPCSTR s2)
{
    return s1.Compare(s2) <= 0;
}
bool operator<=(LPCSTR s1, const CString& s2)
{
    return s2.Compare(s1) >= 0;
}
bool operator>=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) >= 0;
}
bool operator>=(const CString& s1, LPCSTR s2)
{
    return s1.Compare(s2) >= 0;
}
bool operator>=(LPCSTR s1, const CString& s2)
{
    return s2.Compare(s1) <= 0;
}

void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString)
{
    // Built apart from rString, so the format and the arguments may point into rString's old text.
    CString result;
    for (LPCSTR p = Safe(lpszFormat); *p; ++p) {
        // One digit is read, so "%12" is %1 followed by "2". There is no escape: "%%1" gives a
        // percent sign and then the first argument. Inserted text is not scanned again, so a "%2"
        // inside an argument stays.
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            const int i = p[1] - '1';
            if (i < nString && rglpsz && rglpsz[i])
                result += rglpsz[i];
            // Steps over the digit even when nothing was inserted, so "%1 of %2" with the single
            // argument "3" gives "3 of ".
            ++p;
        } else {
            result += *p;
        }
    }
    rString = result;
}
