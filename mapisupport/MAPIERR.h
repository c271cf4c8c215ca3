// Error reporting of MAPI failures: the one-line failure trace every caller writes, and
// CMapiException, which carries a MAPI status through the class library's exception mechanism to a
// message box that adds the failing object's own error text.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CMapiException : public CException {
    DECLARE_DYNAMIC(CMapiException)
public:
    CMapiException() = default;
    ~CMapiException() override = default;

    // Shows string nIDPrompt (the unexpected-error text when it cannot be loaded) in a plain
    // message box, followed by a blank line and m_pobj's error text for m_sc when the object gives
    // one. Takes the place of CException::ReportError for this class.
    void ReportError(UINT nIDPrompt);

    LONG m_sc = 0; // the status code (the result masked with MAPI_SCODE_MASK)
    int m_ulObjType = MAPI_MESSAGE; // the MAPI object type of m_pobj
    // The object whose call failed. Borrowed: it must outlive the report.
    IMAPIProp* m_pobj = nullptr;
};

// Traces "Warning: constructing CMapiException, scode = <name>" (framework trace), then throws a
// new CMapiException holding the status code of hr, pobj and ulObjType. HRESULT and SCODE are one
// type here, so this one form serves both; masking an already masked code changes nothing.
[[noreturn]] void AfxThrowMapiException(HRESULT hr, IMAPIProp* pobj, ULONG ulObjType);

// The failure trace line: "<lpszName> returns 0x%08lX %s\n" with the status code of hr and its
// name, written to the debug output whatever the trace switches say.
void TraceMapiResult(LPCSTR lpszName, HRESULT hr);
