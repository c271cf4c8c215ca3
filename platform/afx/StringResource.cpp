// The CString members and message formatters that read the string table; kept apart from
// String.cpp so that only programs which load strings link the resource loader.
#include "afx/String.h"

#include "afx/ResourceHandle.h"

#include <vector>

// The windowing layer's string loader: copies string nID (cut to cchBufferMax - 1 bytes, NUL
// added) and gives its length, or 0 when the table has no such string.
int LoadString(HINSTANCE hInstance, UINT nID, LPSTR lpBuffer, int cchBufferMax);

BOOL CString::LoadString(UINT nID)
{
    // Grow the buffer until the text fits with room to spare, since a cut text looks complete.
    for (int size = 256;; size *= 4) {
        std::vector<char> buffer(size_t(size), '\0');
        const int n = ::LoadString(AfxGetResourceHandle(), nID, buffer.data(), size);
        if (n <= 0) {
            Empty();
            return FALSE;
        }
        if (n < size - 1 || size >= (1 << 20)) {
            *this = CString(buffer.data(), n);
            return TRUE;
        }
    }
}

void CString::Format(UINT nFormatID, ...)
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(strFormat, args);
    va_end(args);
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1)
{
    CString strFormat;
    strFormat.LoadString(nIDS);
    AfxFormatStrings(rString, strFormat, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2)
{
    CString strFormat;
    strFormat.LoadString(nIDS);
    const LPCSTR rglpsz[2] = { lpsz1, lpsz2 };
    AfxFormatStrings(rString, strFormat, rglpsz, 2);
}
