// CPrintInfo: the state of one print or preview run that the print loop hands to the view's
// printing steps: the page range, the current page, the drawing rectangle and whether to go on.
#pragma once

#include "afx/GdiTypes.h"
#include "afx/String.h"
#include "ole/NonCopyable.h"

class CPrintDialog;

struct CPrintInfo : private tlv::NonCopyable {
    // Pages 1 to 0xFFFF (the last page not known yet); a Print dialog with PD_RETURNDC.
    CPrintInfo();
    // Deletes the dialog and the printer DC it still holds.
    ~CPrintInfo();

    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    // The range the user asked for; the whole range when printing all pages.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    CPrintDialog* m_pPD = nullptr; // the Print dialog and, after preparation, the printer DC
    BOOL m_bDirect = FALSE; // print without the dialog, on the kept or default printer
    BOOL m_bPreview = FALSE; // the run draws into the preview window
    BOOL m_bContinuePrinting = TRUE; // OnPrepareDC clears it to end the run before the page
    UINT m_nCurPage = 1; // the page about to be prepared or printed
    UINT m_nNumPreviewPages = 1; // pages the preview shows side by side (1 or 2)
    CString m_strPageDesc; // "Page %u\nPages %u-%u\n": the preview's page caption formats
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw; // the printable area in logical units, set before each OnPrint
};
