// The class library's debugging aids: ASSERT, VERIFY, ASSERT_VALID and ASSERT_KINDOF (active when
// _DEBUG is defined), TRACE gated by afxTraceEnabled, and the memory-diagnostics flags afxMemDF.
#pragma once

#include "afx/String.h"
#include "win/Win32.h"

#include <cstdarg>

class CObject;
struct CRuntimeClass;

// TRACE writes only while this is non-zero. TRUE at start.
extern BOOL afxTraceEnabled;

// Memory-diagnostics flags. There is no checking heap in this build: the flags are kept and
// reported by AfxCheckMemory; the sanitizer build (TLV_SANITIZE) is the heap check.
enum AfxMemDF {
    allocMemDF = 0x01, // allocation tracking on
    delayFreeMemDF = 0x02, // freed blocks kept back
    checkAlwaysMemDF = 0x04, // the whole heap checked on every allocation and release
};
extern int afxMemDF; // allocMemDF at start

// Reports the heap-checking request to the debug output (once per change of afxMemDF) and
// returns TRUE: without a checking heap there is nothing found to be wrong.
BOOL AfxCheckMemory();

// Called when an assertion fails, with the file and line of the assertion. The default handler
// writes the message to standard error as well and aborts the program; a test installs its own
// handler, which may return.
using AfxAssertFailedHandler = void (*)(LPCSTR lpszFileName, int nLine);
// Installs pfn (null restores the default) and returns the previous handler.
AfxAssertFailedHandler AfxSetAssertFailedHandler(AfxAssertFailedHandler pfn);

// Writes "Assertion failed: file <name>, line <n>" to the debug output and calls the handler.
void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);
// Asserts that pOb is not null and calls its AssertValid.
void AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine);

// Address checks for AssertValid: without access to the memory map they can only reject null
// (a zero-length block is always valid), so a sanitizer build finds the rest.
BOOL AfxIsValidAddress(const void* lp, UINT_PTR nBytes, BOOL bReadWrite = TRUE);
BOOL AfxIsValidString(LPCSTR lpsz, int nLength = -1);

// Formats with the windowing layer's wsprintf rules and writes the text to afxDump, when
// afxTraceEnabled is set.
void AfxTrace(LPCSTR lpszFormat, ...);
void AfxTraceV(LPCSTR lpszFormat, va_list args);

namespace tlv::afx {

// AfxTrace with CString arguments passed as their text.
template<typename... ARGS> void Trace(LPCSTR lpszFormat, const ARGS&... args)
{
    AfxTrace(lpszFormat, VarArg(args)...);
}

} // namespace tlv::afx

#ifdef _DEBUG

#define ASSERT(f)                                                                                            \
    do {                                                                                                     \
        if (!(f))                                                                                            \
            AfxAssertFailedLine(__FILE__, __LINE__);                                                         \
    } while (0)
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(pOb) AfxAssertValidObject((pOb), __FILE__, __LINE__)
#define DEBUG_ONLY(f) (f)
#define TRACE(...) ::tlv::afx::Trace(__VA_ARGS__)
#define TRACE0(sz) AfxTrace("%s", sz)
#define TRACE1(sz, p1) ::tlv::afx::Trace(sz, p1)
#define TRACE2(sz, p1, p2) ::tlv::afx::Trace(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) ::tlv::afx::Trace(sz, p1, p2, p3)

#else

// The operands stay unevaluated but count as used, so release builds warn about nothing new.
#define ASSERT(f) ((void)sizeof(!(f)))
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)sizeof(pOb))
#define DEBUG_ONLY(f) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(sz) ((void)0)
#define TRACE1(sz, p1) ((void)0)
#define TRACE2(sz, p1, p2) ((void)0)
#define TRACE3(sz, p1, p2, p3) ((void)0)

#endif

#define ASSERT_KINDOF(class_name, pOb) ASSERT((pOb)->IsKindOf(RUNTIME_CLASS(class_name)))
