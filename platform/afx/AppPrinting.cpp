// CWinApp's printer: the printer chosen in Print Setup or a Print dialog, kept for the run and
// preselected in every later dialog; the default printer until the user chooses.
#include "afx/WinApp.h"

#include "afx/DC.h"
#include "afx/PrintDialog.h"

void CWinApp::SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld)
{
    if (bFreeOld) {
        if (m_hDevNames && m_hDevNames != hDevNames)
            ::GlobalFree(m_hDevNames);
        if (m_hDevMode && m_hDevMode != hDevMode)
            ::GlobalFree(m_hDevMode);
    }
    m_hDevNames = hDevNames;
    m_hDevMode = hDevMode;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg)
{
    if (!m_hDevNames) {
        PRINTDLG pd {};
        pd.lStructSize = sizeof pd;
        pd.Flags = PD_RETURNDEFAULT;
        if (!::PrintDlg(&pd))
            return FALSE;
        SelectPrinter(pd.hDevNames, pd.hDevMode, TRUE);
    }
    pPrintDlg->hDevNames = m_hDevNames;
    pPrintDlg->hDevMode = m_hDevMode;
    return TRUE;
}

int CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    PRINTDLG unused {};
    GetPrinterDeviceDefaults(&unused);
    pPD->m_pd.hDevNames = m_hDevNames;
    pPD->m_pd.hDevMode = m_hDevMode;
    const int nResult = pPD->DoModal();
    // The dialog replaced (and freed) the blocks on OK; they stay the application's either way.
    m_hDevNames = pPD->m_pd.hDevNames;
    m_hDevMode = pPD->m_pd.hDevMode;
    return nResult;
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dlg(TRUE);
    DoPrintDialog(&dlg);
    // The blocks are the application's, not the dialog's.
    dlg.m_pd.hDevNames = nullptr;
    dlg.m_pd.hDevMode = nullptr;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc)
{
    CPrintDialog dlg(FALSE);
    if (!GetPrinterDeviceDefaults(&dlg.m_pd))
        return FALSE;
    LPDEVMODE pDevMode = dlg.GetDevMode();
    const BOOL bResult = dc.CreateDC(dlg.GetDriverName(), dlg.GetDeviceName(), dlg.GetPortName(), pDevMode);
    if (pDevMode)
        ::GlobalUnlock(m_hDevMode);
    dlg.m_pd.hDevNames = nullptr;
    dlg.m_pd.hDevMode = nullptr;
    return bResult;
}
