// CPrintDialog over the windowing layer's PrintDlg, and the names and settings of its choice.
#include "afx/PrintDialog.h"

// Keeps one PRINTDLG, m_pd, that PrintDlg fills and the accessors read. DoModal and GetDefaults
// leave the printer's names and settings there as global memory handles, and CreatePrinterDC
// builds a DC from them. That DC stays in m_pd.hDC, which the destructor deletes, so a caller that
// takes it over must clear the field.
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

namespace {

CString DevName(HGLOBAL hDevNames, WORD DEVNAMES::*offset)
{
    if (!hDevNames)
        return CString();
    const auto* p = static_cast<const char*>(::GlobalLock(hDevNames));
    if (!p)
        return CString();
    const auto* dn = reinterpret_cast<const DEVNAMES*>(p);
    // The offsets count characters from the start of the block. The name is copied before the
    // unlock, since p may not be used after it.
    CString name(p + (dn->*offset));
    ::GlobalUnlock(hDevNames);
    return name;
}

} // namespace

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    m_pd.lStructSize = sizeof(PRINTDLG);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
}

int CPrintDialog::DoModal()
{
    m_pd.hwndOwner = OwnerHwnd();
    // PrintDlg is about to store a new DC in the field, so the old one would leak.
    if (m_pd.hDC && (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC))) {
        ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
    }
    return ::PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    const DWORD flags = m_pd.Flags;
    // PD_RETURNDEFAULT suppresses the dialog and no DC is asked for. The caller's flags come back
    // afterwards, so a later DoModal still shows the dialog.
    m_pd.Flags = (flags | PD_RETURNDEFAULT) & ~(PD_RETURNDC | PD_RETURNIC);
    const BOOL bResult = ::PrintDlg(&m_pd);
    m_pd.Flags = flags;
    return bResult;
}

HDC CPrintDialog::CreatePrinterDC()
{
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    m_pd.hDC = nullptr;
    const CString device = GetDeviceName();
    const CString port = GetPortName();
    LPDEVMODE pDevMode = GetDevMode();
    m_pd.hDC = ::CreateDC(GetDriverName(), device, port, pDevMode);
    if (m_pd.hDevMode)
        ::GlobalUnlock(m_pd.hDevMode);
    return m_pd.hDC;
}

int CPrintDialog::GetCopies() const
{
    if (m_pd.Flags & PD_USEDEVMODECOPIES) {
        if (LPDEVMODE pDevMode = GetDevMode()) {
            // The count is read before the unlock; without a DEVMODE, nCopies serves instead.
            const int n = pDevMode->dmCopies;
            ::GlobalUnlock(m_pd.hDevMode);
            return n;
        }
    }
    return m_pd.nCopies;
}

int CPrintDialog::GetFromPage() const
{
    return PrintRange() ? m_pd.nFromPage : -1;
}

int CPrintDialog::GetToPage() const
{
    return PrintRange() ? m_pd.nToPage : -1;
}

LPDEVMODE CPrintDialog::GetDevMode() const
{
    // Each non-null result holds a lock that the caller must release with GlobalUnlock on
    // m_pd.hDevMode.
    return m_pd.hDevMode ? static_cast<LPDEVMODE>(::GlobalLock(m_pd.hDevMode)) : nullptr;
}

CString CPrintDialog::GetDriverName() const
{
    return DevName(m_pd.hDevNames, &DEVNAMES::wDriverOffset);
}

CString CPrintDialog::GetDeviceName() const
{
    return DevName(m_pd.hDevNames, &DEVNAMES::wDeviceOffset);
}

CString CPrintDialog::GetPortName() const
{
    return DevName(m_pd.hDevNames, &DEVNAMES::wOutputOffset);
}
