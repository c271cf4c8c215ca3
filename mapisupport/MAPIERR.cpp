// CMapiException, its report and its throw function, and the failure trace line of MAPI calls.
#include "mapisupport/MAPIERR.h"

#include "diagnostics/DEBUG.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CMapiException, CException)

namespace {

// Must match IDS_UNEXPECTED of the string table: "An unexpected error has occured. ..."
constexpr UINT idsUnexpected = 49158;

// Carries a finished text to the class library's report hook, which its message box installs.
class CReportText : public CException {
public:
    CReportText(LPCSTR lpszText, UINT nIDHelp)
        : CException(FALSE)
        , m_lpszText(lpszText)
        , m_nIDHelp(nIDHelp)
    {
    }

    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) override
    {
        if (pnHelpContext)
            *pnHelpContext = m_nIDHelp;
        if (!lpszError || nMaxError == 0)
            return FALSE;
        const std::size_t cch = std::min<std::size_t>(std::strlen(m_lpszText), nMaxError - 1);
        std::memcpy(lpszError, m_lpszText, cch);
        lpszError[cch] = '\0';
        return TRUE;
    }

private:
    LPCSTR m_lpszText;
    UINT m_nIDHelp;
};

// The message box of ReportError, in the shape of AfxMessageBox(lpszText, nType, nIDHelp). It goes
// through the class library's exception report, whose hook the application points at its message
// box, so that every error report of the program takes the same way (and tests can watch it).
int ReportMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    CReportText report(lpszText, nIDHelp);
    return report.ReportError(nType, 0);
}

} // namespace

void CMapiException::ReportError(UINT nIDPrompt)
{
    CString strMessage;
    if (!strMessage.LoadString(nIDPrompt)) {
        TRACE("ERROR: ReportMapiError could not load string id %d\n", nIDPrompt);
        strMessage.LoadString(idsUnexpected);
    }

    if (m_pobj) {
        LPMAPIERROR pMapiError = nullptr;
        const HRESULT hr = m_pobj->GetLastError(MAPI_SCODE(m_sc), 0, &pMapiError);
        if (HR_FAILED(hr)) {
            TraceMapiResult("GetLastError", hr);
        } else if (pMapiError && pMapiError->lpszError) {
            strMessage += "\r\n\r\n";
            strMessage += pMapiError->lpszError;
        }
        MAPIFreeBuffer(pMapiError);
    }

    ReportMessageBox(strMessage, MB_OK, 0);
}

void AfxThrowMapiException(HRESULT hr, IMAPIProp* pobj, ULONG ulObjType)
{
    const SCODE sc = MAPI_SCODE(hr);
    TRACE("Warning: constructing CMapiException, scode = %Fs\n", SzDecodeScodeFn(sc));
    auto* pException = new CMapiException;
    pException->m_sc = sc;
    pException->m_pobj = pobj;
    pException->m_ulObjType = static_cast<int>(ulObjType);
    THROW(pException);
}

void TraceMapiResult(LPCSTR lpszName, HRESULT hr)
{
    const SCODE sc = MAPI_SCODE(hr);
    DebugTraceFn("%s returns 0x%08lX %s\n", lpszName, sc, SzDecodeScodeFn(sc));
}
