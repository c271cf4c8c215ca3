// CView's print loop: preparing the printer (the Print dialog or the kept printer), then the
// document and its pages on a printer DC through the view's printing steps.
#include "afx/View.h"

#include "afx/AfxRes.h"

#include "afx/DC.h"
#include "afx/Document.h"
#include "afx/MessageBox.h"
#include "afx/PrintDialog.h"
#include "afx/PrintInfo.h"
#include "afx/PrintPreview.h"
#include "afx/PrintingDialog.h"
#include "afx/WinApp.h"

#include <algorithm>
#include <memory>

namespace {

// Runs print jobs through the view's overridable steps. DoPreparePrinting puts a page range and a
// printer DC into the CPrintInfo; OnFilePrint then sends the pages to that DC one by one, while
// OnFilePrintPreview hands the CPrintInfo to the preview window. The dialog inside the CPrintInfo
// owns the DC throughout. This text holds two formats split by a newline, the first for one page
// and the second for two.
constexpr const char* kPageDesc = "Page %u\nPages %u-%u\n";

// Lets the user's input through between pages (a Cancel, repaints); no window is left waiting.
void PumpPendingMessages()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage has removed the quit message, so it is posted again for the outer message
        // loop. Returning at once keeps this loop from fetching it a second time.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

} // namespace

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* pApp = AfxGetApp();
    CPrintDialog* pPD = pInfo->m_pPD;
    pPD->m_pParentWnd = this;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        // A DC that is already present is used as it is. Otherwise the printer comes from the
        // application's kept settings, or from the system default when there is no application
        // object.
        if (!pPD->m_pd.hDC) {
            BOOL bHave = pApp ? pApp->GetPrinterDeviceDefaults(&pPD->m_pd) : pPD->GetDefaults();
            if (!bHave) {
                // Direct printing without a kept printer asks once.
                if (!pInfo->m_bDirect)
                    return FALSE;
                if ((pApp ? pApp->DoPrintDialog(pPD) : pPD->DoModal()) != IDOK)
                    return FALSE;
            }
            // The dialog may have returned a DC itself, as CPrintInfo sets PD_RETURNDC; one is
            // created only if the field is still empty.
            if (!pPD->m_pd.hDC && !pPD->CreatePrinterDC())
                return FALSE;
        }
        pPD->m_pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pPD->m_pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
    } else {
        // The dialog opens with the document's whole range, so the limits must be set before this
        // point.
        pPD->m_pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pPD->m_pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        if ((pApp ? pApp->DoPrintDialog(pPD) : pPD->DoModal()) != IDOK)
            return FALSE;
    }
    if (!pPD->m_pd.hDC)
        return FALSE;
    pInfo->m_nNumPreviewPages = pApp && pApp->m_nNumPreviewPages == 2 ? 2 : 1;
    pInfo->m_strPageDesc = kPageDesc;
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    const MSG* pMsg = GetCurrentMessage();
    // Both print commands can share this handler; the command id in the current message tells them
    // apart.
    if (pMsg && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT)
        printInfo.m_bDirect = TRUE;
    if (!OnPreparePrinting(&printInfo))
        return;
    ASSERT(printInfo.m_pPD->m_pd.hDC != nullptr);

    CDC dcPrint;
    dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
    dcPrint.m_bPrinting = TRUE;

    CString strTitle = m_pDocument ? m_pDocument->GetTitle() : CString();
    if (strTitle.IsEmpty())
        GetWindowText(strTitle);
    DOCINFO docInfo {};
    docInfo.cbSize = sizeof docInfo;
    docInfo.lpszDocName = strTitle;

    OnBeginPrinting(&dcPrint, &printInfo);

    // The frame takes no input while pages go out; messages are still pumped between them.
    CWnd* pTop = GetTopLevelParent();
    // Remembered so that a frame that was already disabled is not enabled at the end.
    const BOOL bEnableTop = pTop && pTop->IsWindowEnabled();
    if (bEnableTop)
        pTop->EnableWindow(FALSE);

    CPrintingDialog dlgPrinting;
    dlgPrinting.Create(pTop, strTitle);

    BOOL bError = FALSE;
    BOOL bCancelled = FALSE;
    if (dcPrint.StartDoc(&docInfo) == SP_ERROR) {
        bError = TRUE;
    } else {
        UINT nStartPage = printInfo.GetFromPage();
        UINT nEndPage = printInfo.GetToPage();
        // The range is cut to the document's limits: pages 3 to 9 of a document with pages 1 to 5
        // print as 3, 4 and 5.
        nStartPage = std::max(nStartPage, printInfo.GetMinPage());
        nEndPage = std::min(nEndPage, printInfo.GetMaxPage());
        for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage <= nEndPage; ++printInfo.m_nCurPage) {
            // With the end unknown the maximum is 0xFFFF, and it is this call that stops the run
            // by clearing m_bContinuePrinting, before a page is started.
            OnPrepareDC(&dcPrint, &printInfo);
            if (!printInfo.m_bContinuePrinting)
                break;
            // Set again for each page and only after OnPrepareDC, because DPtoLP converts device
            // units with the mapping that call has just chosen.
            printInfo.m_rectDraw.SetRect(
                0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
            dcPrint.DPtoLP(&printInfo.m_rectDraw);
            if (dcPrint.StartPage() < 0) {
                bError = TRUE;
                break;
            }
            OnPrint(&dcPrint, &printInfo);
            if (dcPrint.EndPage() < 0) {
                bError = TRUE;
                break;
            }
            PumpPendingMessages();
            if (dlgPrinting.IsCancelled()) {
                bCancelled = TRUE;
                break;
            }
            if (printInfo.m_nCurPage == 0xFFFF)
                break;
        }
        // A failed or cancelled job is dropped with AbortDoc; EndDoc is for complete jobs only.
        // Cancelling leaves bError unset, so no message box follows.
        if (bError || bCancelled)
            dcPrint.AbortDoc();
        else if (dcPrint.EndDoc() < 0)
            bError = TRUE;
    }

    if (dlgPrinting.m_hWnd)
        dlgPrinting.DestroyWindow();
    if (bEnableTop && ::IsWindow(pTop->m_hWnd))
        pTop->EnableWindow(TRUE);
    OnEndPrinting(&dcPrint, &printInfo);
    // printInfo's dialog deletes this DC, so dcPrint must give up the handle before it is
    // destroyed.
    dcPrint.Detach();
    if (bError)
        AfxMessageBox("The document could not be printed.", MB_OK | MB_ICONSTOP);
}

void CView::OnFilePrintPreview()
{
    auto pInfo = std::make_unique<CPrintInfo>();
    pInfo->m_bPreview = TRUE;
    if (!OnPreparePrinting(pInfo.get()))
        return;
    // The preview window owns itself and the print information from here on.
    CPreviewView::Open(this, std::move(pInfo));
}
