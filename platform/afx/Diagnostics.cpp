// Assertion failures, the trace function and the memory-diagnostics report.
#include "afx/Diagnostics.h"

#include "afx/DumpContext.h"
#include "afx/Object.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Routes debugging output. A failed assertion goes through AfxAssertFailedLine to the debug output
// and then to the handler in g_pfnAssertFailed, while trace text goes to afxDump as long as
// afxTraceEnabled is set. The handler, the flags and the last reported flag value are globals used
// without locking.
BOOL afxTraceEnabled = TRUE;
int afxMemDF = allocMemDF;

namespace {

void DefaultAssertFailed(LPCSTR lpszFileName, int nLine)
{
    // The debug output may be a log file; whoever sees the abort should see why.
    std::fprintf(stderr, "Assertion failed: file %s, line %d\n", lpszFileName, nLine);
    std::abort();
}

AfxAssertFailedHandler g_pfnAssertFailed = DefaultAssertFailed;

int g_nMemDFReported = -1; // the afxMemDF value last reported, -1 before the first report

} // namespace

AfxAssertFailedHandler AfxSetAssertFailedHandler(AfxAssertFailedHandler pfn)
{
    AfxAssertFailedHandler pfnOld = g_pfnAssertFailed;
    // Null maps to the default, so the pointer is never null when an assertion calls through it.
    g_pfnAssertFailed = pfn ? pfn : DefaultAssertFailed;
    return pfnOld;
}

void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
    if (!lpszFileName)
        lpszFileName = "(unknown)";
    const std::string text
        = "Assertion failed: file " + std::string(lpszFileName) + ", line " + std::to_string(nLine) + "\n";
    OutputDebugString(text.c_str());
    // The text is already written by now, since the default handler aborts; an installed one may
    // return to the caller.
    g_pfnAssertFailed(lpszFileName, nLine);
}

void AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine)
{
    if (!pOb) {
        OutputDebugString("ASSERT_VALID fails with a null pointer.\n");
        AfxAssertFailedLine(lpszFileName, nLine);
        // Reached when the handler returns; going on would call AssertValid through null.
        return;
    }
    pOb->AssertValid();
}

BOOL AfxIsValidAddress(const void* lp, UINT_PTR nBytes, BOOL)
{
    return nBytes == 0 || lp != nullptr;
}

BOOL AfxIsValidString(LPCSTR lpsz, int nLength)
{
    return lpsz != nullptr || nLength == 0;
}

void AfxTraceV(LPCSTR lpszFormat, va_list args)
{
    if (!afxTraceEnabled || !lpszFormat)
        return;
    afxDump << tlv::win::FormatV(lpszFormat, args).c_str();
}

void AfxTrace(LPCSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    AfxTraceV(lpszFormat, args);
    va_end(args);
}

BOOL AfxCheckMemory()
{
    // With afxMemDF at 1 the first call only records it; a change to 5 sets the 4 bit and prints
    // once, and further calls stay silent until the value changes again.
    if (afxMemDF != g_nMemDFReported) {
        g_nMemDFReported = afxMemDF;
        if (afxMemDF & checkAlwaysMemDF)
            OutputDebugString("afxMemDF: checkAlwaysMemDF is set; this build has no checking heap, "
                              "use the sanitizer build (TLV_SANITIZE) to check the heap.\n");
    }
    return TRUE;
}
