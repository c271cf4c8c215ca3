// CString, the class library's 8-bit string; the text is UTF-8 and every index and length counts
// bytes. Also the %1..%9 message formatting of AfxFormatString1/2 and AfxFormatStrings.
#pragma once

#include "win/Win32.h"

#include <cstdarg>
#include <string>
#include <type_traits>

class CString;

namespace tlv::afx {

// A variadic argument as the formatter reads it: a CString becomes its text pointer, anything
// else passes unchanged.
template<typename T> decltype(auto) VarArg(const T& arg)
{
    if constexpr (std::is_base_of_v<CString, T>)
        return static_cast<LPCSTR>(arg);
    else
        return (arg);
}

} // namespace tlv::afx

class CString {
public:
    CString() = default;
    CString(const CString& stringSrc) = default;
    CString(CString&& stringSrc) noexcept = default;
    // Null gives an empty string; MAKEINTRESOURCE(id) loads string resource id.
    CString(LPCSTR lpsz);
    CString(LPCSTR lpch, int nLength);
    CString(const unsigned char* psz);
    explicit CString(char ch, int nRepeat = 1);
    ~CString() = default;

    CString& operator=(const CString& stringSrc) = default;
    CString& operator=(CString&& stringSrc) noexcept = default;
    CString& operator=(LPCSTR lpsz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(char ch);

    int GetLength() const { return int(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty();

    // Byte access; nIndex must lie in 0 .. GetLength() - 1 (asserted).
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }
    operator LPCSTR() const { return m_str.c_str(); }

    CString& operator+=(const CString& string);
    CString& operator+=(LPCSTR lpsz);
    CString& operator+=(char ch);

    // strcmp order: negative, zero or positive.
    int Compare(LPCSTR lpsz) const;
    // Compare with ASCII letters folded; other bytes compare as they are.
    int CompareNoCase(LPCSTR lpsz) const;
    // Order of the current locale's collation.
    int Collate(LPCSTR lpsz) const;

    // Substrings: a start below 0 counts as 0, counts are cut to the text; never fails.
    CString Mid(int nFirst, int nCount) const;
    CString Mid(int nFirst) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    // The leading run of bytes that are (not) in lpszCharSet.
    CString SpanIncluding(LPCSTR lpszCharSet) const;
    CString SpanExcluding(LPCSTR lpszCharSet) const;

    // Case changes touch only the ASCII letters, so multibyte UTF-8 sequences stay intact.
    void MakeUpper();
    void MakeLower();
    // Reverses the order of the characters; each UTF-8 sequence keeps its byte order.
    void MakeReverse();

    // Trim white space (or the given character or set) from one end.
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR lpszTargets);
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR lpszTargets);

    int Replace(char chOld, char chNew); // number replaced
    int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
    int Remove(char chRemove);
    int Insert(int nIndex, char ch); // new length; an index past the end appends
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    // Index of the first match at or after nStart, or -1; nStart below 0 counts as 0.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCSTR lpszSub) const { return Find(lpszSub, 0); }
    int Find(LPCSTR lpszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR lpszCharSet) const;

    // printf-style formatting by the windowing layer's wsprintf rules (%ld is 32 bits). Templates
    // so that a CString argument reaches %s as its text, as MFC programs pass them.
    template<typename... ARGS> void Format(LPCSTR lpszFormat, const ARGS&... args)
    {
        FormatArgs(lpszFormat, tlv::afx::VarArg(args)...);
    }
    // The format is string resource nFormatID (empty when it is missing).
    template<typename... ARGS> void Format(UINT nFormatID, const ARGS&... args)
    {
        FormatIdArgs(nFormatID, tlv::afx::VarArg(args)...);
    }
    void FormatV(LPCSTR lpszFormat, va_list argList);

    // Loads string resource nID from the resource module; FALSE and an empty string if missing.
    BOOL LoadString(UINT nID);

    // A writable buffer of at least nMinBufLength bytes plus the terminator. Call ReleaseBuffer
    // before any other member; ReleaseBuffer(-1) takes the length up to the first NUL.
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra();

private:
    void FormatArgs(LPCSTR lpszFormat, ...);
    void FormatIdArgs(UINT nFormatID, ...);

    std::string m_str;
};

CString operator+(const CString& string1, const CString& string2);
CString operator+(const CString& string, LPCSTR lpsz);
CString operator+(LPCSTR lpsz, const CString& string);
CString operator+(const CString& string, char ch);
CString operator+(char ch, const CString& string);

bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, LPCSTR s2);
bool operator==(LPCSTR s1, const CString& s2);
bool operator!=(const CString& s1, const CString& s2);
bool operator!=(const CString& s1, LPCSTR s2);
bool operator!=(LPCSTR s1, const CString& s2);
bool operator<(const CString& s1, const CString& s2);
bool operator<(const CString& s1, LPCSTR s2);
bool operator<(LPCSTR s1, const CString& s2);
bool operator>(const CString& s1, const CString& s2);
bool operator>(const CString& s1, LPCSTR s2);
bool operator>(LPCSTR s1, const CString& s2);
bool operator<=(const CString& s1, const CString& s2);
bool operator<=(const CString& s1, LPCSTR s2);
bool operator<=(LPCSTR s1, const CString& s2);
bool operator>=(const CString& s1, const CString& s2);
bool operator>=(const CString& s1, LPCSTR s2);
bool operator>=(LPCSTR s1, const CString& s2);

// rString becomes lpszFormat with each %1 .. %9 replaced by rglpsz[0] .. rglpsz[8]; a number
// beyond nString (or a null entry) gives nothing, and any other % stays as it is.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString);
// The same with string resource nIDS as the format (empty when it is missing).
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
