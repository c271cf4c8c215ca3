// CControlBar: the base of the bars a frame or view lays out along its sides (toolbar, status
// bar, the program's heading bar): the pane array with its element allocator, the borders, the
// fixed layout size, WM_SIZEPARENT layout, painting through DoPaint, and idle command updates.
#pragma once

#include "afx/AfxRes.h"
#include "afx/FrameMessages.h"
#include "afx/Wnd.h"

class CDC;
class CFrameWnd;

// Bar styles, kept in m_dwStyle (not in the window style).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ALL 0xFFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// The width (horizontal bar) or height (vertical bar) a stretching bar asks for.
#define AFX_CONTROLBAR_STRETCH 32767

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    // Frees the pane array.
    ~CControlBar() override;

    int GetCount() const { return m_nCount; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }

    // The size the bar needs: the stretching dimension is 32767 when bStretch (the layout cuts it
    // to the space available), else m_sizeFixedLayout's; the other is m_sizeFixedLayout's.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Takes the borders (CBRS_BORDER_* lines and the m_c?Border insets) off rect.
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz = TRUE) const;
    // Where a horizontal bar's items go: the client rectangle with CalcInsideRect's borders taken off.
    CRect GetInsideClientRect() const;
    // Gives the bar's items their states through CCmdUI with pTarget as the routing start.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // Paints the bar; the base draws the border lines.
    virtual void DoPaint(CDC* pDC);

    void PostNcDestroy() override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // Takes the bar's place from the layout: along the top or bottom (full width, fixed height)
    // or the left or right side, as the CBRS_ALIGN_ style says. Hidden bars take none.
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    // The frame that owns the bar (its parent frame) is the routing start of OnUpdateCmdUI.
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    // Pane storage: m_nCount elements of the size the derived class gives, zero-filled.
    int m_nCount = 0;
    void* m_pData = nullptr;
    DWORD m_dwStyle = 0; // CBRS_ styles
    int m_cxLeftBorder = 6;
    int m_cxRightBorder = 6;
    int m_cyTopBorder = 1;
    int m_cyBottomBorder = 1;
    int m_cxDefaultGap = 2;
    // The fixed layout: the bar's width (32767: stretches) and height (derived classes set it).
    CSize m_sizeFixedLayout { AFX_CONTROLBAR_STRETCH, 0 };
    BOOL m_bAutoDelete = FALSE; // delete the object when the window ends

protected:
    CControlBar() = default;
    // Replaces the pane array by nElements zero-filled elements of cbElement bytes; FALSE when
    // the memory cannot be had (the old array is gone either way).
    BOOL AllocElements(int nElements, int cbElement);
    // Creates the bar window of class "AfxControlBar"; dwStyle's CBRS_ bits go to m_dwStyle.
    BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    DECLARE_MESSAGE_MAP()
};
