// CPreviewView: the print preview, a top-level window over the view's frame that shows one or two
// pages as the view's print loop draws them (m_bPreview set), with Print, Next Page, Previous
// Page, One Page/Two Page, Zoom In, Zoom Out and Close buttons.
#pragma once

#include "afx/DC.h"
#include "afx/Wnd.h"

#include <memory>

class CView;
struct CPrintInfo;

class CPreviewView : public CWnd {
    DECLARE_DYNAMIC(CPreviewView)
public:
    // Opens the preview of pPrintView with pInfo prepared by OnPreparePrinting (its printer DC gives
    // the page metrics): OnBeginPrinting runs once, the first page is drawn, the view's frame is
    // disabled until the preview closes. Closing it calls OnEndPrinting once, enables and activates
    // the frame again and deletes the preview. Null (after OnEndPrinting) when the window cannot be made.
    static CPreviewView* Open(CView* pPrintView, std::unique_ptr<CPrintInfo> pInfo);
    // The preview that is open, or null.
    static CPreviewView* GetOpenPreview();

    ~CPreviewView() override;

    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; } // 1 or 2
    int GetZoomLevel() const { return m_nZoom; } // 0: whole pages fit the window
    CPrintInfo* GetPrintInfo() const { return m_pInfo.get(); }
    // The DC the shown pages are recorded on (tlv::win::PlayPreviewPage draws them elsewhere).
    CDC* GetPreviewDC() { return &m_dcPreview; }

    // Shows page nPage first (and the next one beside it in two-page mode), drawing them through
    // the print loop; a page the loop refuses (OnPrepareDC ends the run) is not shown, and the
    // preview stays on the last page that exists.
    void SetCurrentPage(UINT nPage);

    afx_msg void OnNextPage();
    afx_msg void OnPrevPage();
    afx_msg void OnNumPageChange();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnPreviewPrint();
    afx_msg void OnPreviewClose();

protected:
    CPreviewView() = default;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    DECLARE_MESSAGE_MAP()

private:
    // Draws the shown pages into the recording DC; false when the first one does not exist.
    bool RenderPages(UINT nFirstPage);
    void UpdateControls();
    void LayoutButtons(int cx);
    // The sheet rectangles of the shown pages in client coordinates (scrolled).
    void SheetRects(CRect* prc, int nCount) const;
    void UpdateScrollBars();

    CView* m_pPrintView = nullptr;
    std::unique_ptr<CPrintInfo> m_pInfo;
    CDC m_dcPreview; // records pages with the printer's metrics; OnPrint draws on it
    UINT m_nCurrentPage = 1;
    UINT m_nPages = 1; // shown side by side
    UINT m_nRendered = 0; // pages recorded for the present view (0 to m_nPages)
    UINT m_nLastPage = 0xFFFF; // the last page known to exist (0xFFFF: not known)
    int m_nZoom = 0;
    int m_xScroll = 0;
    int m_yScroll = 0;
    HWND m_hWndFrame = nullptr; // the frame disabled while the preview is open
    BOOL m_bEnded = FALSE; // OnEndPrinting ran
    BOOL m_bPrintAfter = FALSE; // Print pressed: print once the preview is gone
};
