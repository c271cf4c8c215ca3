// CContentDlgPg, the "Content" page of the Message Options dialog: the X.400 conversion choice, the
// conversion and distribution prohibitions and four date fields of dialog template 117. Its values
// live only while the dialog is open; nothing reads them from or writes them to the message.
#pragma once

#include "controls/DIALOGPG.h"

class CContentDlgPg : public CDialogPage {
    DECLARE_DYNAMIC(CContentDlgPg)
public:
    CContentDlgPg();

    // The first call fills the conversion list; every call exchanges the choice and the boxes.
    void DoDataExchange(CDataExchange* pDX) override;

    BOOL m_bInitialized = FALSE; // the conversion list has been filled
    int m_nConversion = 0; // index in the conversion list, 0 "(None)"; -1 with nothing chosen
    BOOL m_bNoConversion = FALSE;
    BOOL m_bNoDataLoss = FALSE;
    BOOL m_bNoDLExpansion = FALSE;
    BOOL m_bNoRedirection = FALSE;
    BOOL m_bNoExpansion = FALSE; // shares its box with m_bNoRedirection

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;
};
