// CDumpContext, the destination of object dumps and traces; afxDump writes to the debug output.
#pragma once

#include "win/Win32.h"

class CObject;
class CString;

class CDumpContext {
public:
    CDumpContext() = default;

    // Nesting depth for dumps of collections: 0 dumps only counts, above 0 also the elements.
    int GetDepth() const { return m_nDepth; }
    void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }

    // Each insertion writes its text to the debug output at once.
    CDumpContext& operator<<(LPCSTR lpsz);
    CDumpContext& operator<<(const CString& str);
    CDumpContext& operator<<(const void* lp); // "$" and the address in hexadecimal
    CDumpContext& operator<<(const CObject* pOb); // the object's Dump, or "NULL"
    CDumpContext& operator<<(const CObject& ob);
    CDumpContext& operator<<(char ch);
    CDumpContext& operator<<(unsigned char by);
    CDumpContext& operator<<(short n);
    CDumpContext& operator<<(unsigned short w);
    CDumpContext& operator<<(int n);
    CDumpContext& operator<<(unsigned int u);
    CDumpContext& operator<<(long n);
    CDumpContext& operator<<(unsigned long u);
    CDumpContext& operator<<(long long n);
    CDumpContext& operator<<(unsigned long long u);
    CDumpContext& operator<<(double d);
    CDumpContext& operator<<(float f) { return *this << double(f); }

    // Numbers as "0x" and hexadecimal digits.
    CDumpContext& DumpAsHex(DWORD dw);
    CDumpContext& DumpAsHex(ULONGLONG ull);
    // nBytes of pby, nWidth bytes per line, each line started with lpszLine.
    void HexDump(LPCSTR lpszLine, const BYTE* pby, int nBytes, int nWidth);
    void Flush() { }

private:
    int m_nDepth = 0;
};

extern CDumpContext afxDump;
