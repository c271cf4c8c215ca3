// The CString members and message formatters that read the string table; kept apart from
// String.cpp so that only programs which load strings link the resource loader.
#include "afx/String.h"

#include "afx/ResourceHandle.h"

#include <vector>

BOOL CString::LoadString(UINT nID)
{
    // The loader cuts a long text, backing off up to three bytes so as not to split a UTF-8
    // character; a result that ends four or more bytes short of the buffer is therefore whole.
    for (int size = 256;; size *= 4) {
        std::vector<char> buffer(size_t(size), '\0');
        const int n = ::LoadString(AfxGetResourceHandle(), nID, buffer.data(), size);
        if (n <= 0) {
            Empty();
            return FALSE;
        }
        if (n < size - 4 || size >= (1 << 24)) {
            *this = CString(buffer.data(), n);
            return TRUE;
        }
    }
}

void CString::FormatIdArgs(UINT nFormatID, ...)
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
