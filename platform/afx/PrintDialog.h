// CPrintDialog: the Print and Print Setup dialogs (the windowing layer's PrintDlg) with the chosen
// printer's names, settings and DC.
#pragma once

#include "afx/CommonDialog.h"
#include "afx/String.h"

class CDC;

class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    // bPrintSetupOnly: the Print Setup form. dwFlags: PD_ flags for m_pd.Flags.
    explicit CPrintDialog(BOOL bPrintSetupOnly,
        DWORD dwFlags
        = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
        CWnd* pParentWnd = nullptr);
    // Deletes a DC the dialog returned that nobody took (m_pd.hDC).
    ~CPrintDialog() override;

    // IDOK or IDCANCEL; m_pd holds the choice.
    int DoModal() override;
    // The default printer into m_pd without a dialog (PD_RETURNDEFAULT); FALSE when there is none.
    BOOL GetDefaults();
    // A printer DC for m_pd's devices, kept in m_pd.hDC (a previous one is deleted).
    HDC CreatePrinterDC();
    // m_pd.hDC, which the dialog still owns.
    HDC GetPrinterDC() const { return m_pd.hDC; }

    int GetCopies() const;
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const;
    int GetToPage() const;
    // A copy of the chosen DEVMODE's bytes, locked; the dialog owns the block.
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const; // the PDF file when printing to a file

    PRINTDLG m_pd {};
};
