// The DDX_Text functions for numbers and the DDV_ validations: text that is not a number of the
// member's type, or a value outside its limits, is reported in a message box and fails the exchange.
#include "afx/DataExchange.h"

#include "afx/Diagnostics.h"
#include "afx/MessageBox.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

CString TextOf(HWND hWnd)
{
    CString text;
    CWnd::FromHandle(hWnd)->GetWindowText(text);
    return text;
}

// Reads a decimal number that fills the whole text (blanks around it allowed) and fits in
// [minValue, maxValue]; FALSE otherwise.
BOOL ParseNumber(const CString& text, long long minValue, long long maxValue, bool bSigned, long long& value)
{
    CString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    LPCSTR psz = trimmed;
    if (*psz == '\0' || (!bSigned && *psz == '-'))
        return FALSE;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(psz, &end, 10);
    if (*end != '\0' || errno == ERANGE || parsed < minValue || parsed > maxValue)
        return FALSE;
    value = parsed;
    return TRUE;
}

[[noreturn]] void FailWithMessage(CDataExchange* pDX, LPCSTR lpszMessage)
{
    AfxMessageBox(lpszMessage, MB_ICONEXCLAMATION);
    pDX->Fail();
}

template<typename T>
void ExchangeNumber(
    CDataExchange* pDX, int nIDC, T& value, long long minValue, long long maxValue, bool bSigned)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseNumber(TextOf(hWndCtrl), minValue, maxValue, bSigned, parsed))
            FailWithMessage(pDX, bSigned ? "Please enter an integer." : "Please enter a positive integer.");
        value = static_cast<T>(parsed);
    } else {
        std::string text = bSigned ? std::to_string(static_cast<long long>(value))
                                   : std::to_string(static_cast<unsigned long long>(value));
        ::SetWindowText(hWndCtrl, text.c_str());
    }
}

// Fails a save whose value lies outside [minVal, maxVal].
template<typename T> void ValidateRange(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    ASSERT(minVal <= maxVal);
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        const std::string message = "Please enter an integer between " + std::to_string(minVal) + " and "
            + std::to_string(maxVal) + ".";
        FailWithMessage(pDX, message.c_str());
    }
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value, INT_MIN, INT_MAX, true);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(pDX, nIDC, value, 0, UINT_MAX, false);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    ExchangeNumber(pDX, nIDC, value, LONG_MIN, LONG_MAX, true);
}

void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value)
{
    // strtoll's range bounds what an unsigned long can take from text here.
    ExchangeNumber(pDX, nIDC, value, 0, LLONG_MAX, false);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    ASSERT(nChars >= 1);
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString message;
            message.Format("Please enter no more than %d characters.", nChars);
            FailWithMessage(pDX, message);
        }
    } else if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
        ::SendDlgItemMessage(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl), EM_LIMITTEXT,
            static_cast<WPARAM>(nChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    ValidateRange(pDX, value, minVal, maxVal);
}
