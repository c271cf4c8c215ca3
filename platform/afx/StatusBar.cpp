// CStatusBar: indicator panes from string ids, their layout and sunken drawing, the message pane's
// text through WM_SETTEXT, and the idle update of the indicators through CCmdUI.
#include "afx/StatusBar.h"

#include "afx/DC.h"
#include "afx/Diagnostics.h"
#include "afx/FrameWnd.h"
#include "afx/detail/BarItems_p.h"

#include <algorithm>

// Keeps a vector of panes, each with an id, style bits, text and text width, and derives the rest
// from it. SetIndicators builds the vector and measures the texts in the font that Create chooses,
// so Create comes first. Pane positions are not stored: GetItemRect works them out from the inside
// rectangle on each call, for painting and for invalidating one pane. On idle, OnUpdateCmdUI
// passes the indicators through StatusCmdUI, whose calls end in SetPaneStyle or SetPaneText; both
// return early when nothing changed. The window-text messages read and write the ID_SEPARATOR
// pane.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr int kPaneEdge = 1; // the sunken edge around a pane's text
constexpr int kPanePad = 2; // space between the edge and the text

// The state of one indicator given by CCmdUI on idle: disabled panes show no text.
class StatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override
    {
        m_bEnableChanged = TRUE;
        // The cast relies on OnUpdateCmdUI having stored the bar in m_pOther.
        auto* pBar = static_cast<CStatusBar*>(m_pOther);
        // Only this bit changes, so the border, pop-out and stretch bits survive. A handler that
        // gives the same answer on every idle pass causes no repaint, because SetPaneStyle ignores
        // an equal value.
        UINT nStyle = pBar->GetPaneStyle(int(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn)
            nStyle |= SBPS_DISABLED;
        pBar->SetPaneStyle(int(m_nIndex), nStyle);
    }
    void SetCheck(int nCheck = 1) override
    {
        auto* pBar = static_cast<CStatusBar*>(m_pOther);
        UINT nStyle = pBar->GetPaneStyle(int(m_nIndex)) & ~SBPS_POPOUT;
        if (nCheck)
            nStyle |= SBPS_POPOUT;
        pBar->SetPaneStyle(int(m_nIndex), nStyle);
    }
    void SetRadio(BOOL bOn = TRUE) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCSTR lpszText) override
    {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(int(m_nIndex), lpszText);
    }
};

} // namespace

// These insets shrink the inside rectangle that GetItemRect divides among the panes, and Create
// adds them to the bar's height.
CStatusBar::CStatusBar()
{
    m_cxLeftBorder = 2;
    m_cxRightBorder = 2;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 1;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The font and the height are taken here, not at construction: a bar object may exist before
    // the windowing layer does.
    m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!CreateBar(pParentWnd, dwStyle, nID))
        return FALSE;
    TEXTMETRIC tm {};
    HDC hdc = ::GetDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hdc, m_hFont);
    ::GetTextMetrics(hdc, &tm);
    ::SelectObject(hdc, hOld);
    ::ReleaseDC(nullptr, hdc);
    // The text, the panes' edges, the insets and the CBRS_BORDER_ lines (CalcInsideRect's share).
    CRect rect(0, 0, 0, 0);
    CalcInsideRect(rect, TRUE);
    // CalcInsideRect deflates an empty rectangle, so top - bottom is the height it takes away.
    // With a 16 pixel font and just the insets 2 and 1, rect runs from 2 to -1 and the height is
    // 16 + 4 + 3 = 23.
    m_sizeFixedLayout.cy = int(tm.tmHeight) + 2 * (kPaneEdge + kPanePad / 2) + (rect.top - rect.bottom);
    return TRUE;
}

// Measures on a screen DC, so no window is needed, but m_hFont must be the font DoPaint selects or
// the panes will not fit their texts.
int CStatusBar::TextWidth(LPCSTR lpsz) const
{
    SIZE size {};
    HDC hdc = ::GetDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hdc, m_hFont);
    ::GetTextExtentPoint32(hdc, lpsz, int(std::char_traits<char>::length(lpsz)), &size);
    ::SelectObject(hdc, hOld);
    ::ReleaseDC(nullptr, hdc);
    return int(size.cx);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // Drops all earlier panes with their texts. A null array still gives nIDCount blank panes, to
    // be filled through SetPaneInfo and SetPaneText; a negative count gives none.
    m_panes.assign(size_t(std::max(nIDCount, 0)), Pane {});
    m_nCount = int(m_panes.size());
    BOOL bResult = TRUE;
    if (lpIDArray) {
        for (int i = 0; i < nIDCount; ++i) {
            Pane& pane = m_panes[size_t(i)];
            pane.nID = lpIDArray[i];
            if (pane.nID == ID_SEPARATOR) {
                // The message pane takes what the indicators leave.
                pane.nStyle = SBPS_STRETCH | (i == 0 ? SBPS_NOBORDERS : 0);
                continue;
            }
            if (!pane.strText.LoadString(pane.nID)) {
                TRACE("Warning: failed to load indicator string 0x%04X\n", pane.nID);
                // Panes before the missing string stay complete. This one keeps its id without
                // text, and the later ones stay at id 0 with no style or text.
                bResult = FALSE;
                break;
            }
            pane.cxText = TextWidth(pane.strText);
        }
    }
    if (m_hWnd)
        Invalidate();
    return bResult;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    return tlv::afx::detail::BarIndexOfCommand(m_panes, nIDFind);
}

// A bad index gives 0, which is also ID_SEPARATOR, so the result alone does not prove that the
// pane exists.
UINT CStatusBar::GetItemID(int nIndex) const
{
    const Pane* item = tlv::afx::detail::BarItemAt(m_panes, nIndex);
    return item ? item->nID : 0;
}

// Walks the panes from the left, adding widths and gaps. With an inside width of 400 and text
// widths 0 (stretching), 30 and 30, the panes need 6 + 36 + 36 plus two gaps of 2, that is 82. The
// first gets the other 318 and spans 0 to 324; the next two span 326 to 362 and 364 to 400,
// counted from the inside left edge.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    const CRect rect = GetInsideClientRect();
    auto paneWidth = [](const Pane& p) { return p.cxText + 2 * (kPaneEdge + kPanePad); };
    int cxFixed = 0;
    for (const Pane& p : m_panes)
        cxFixed += paneWidth(p);
    if (!m_panes.empty())
        cxFixed += m_cxPaneGap * int(m_panes.size() - 1);
    // The first stretching pane (the message pane) takes the width the others leave.
    int cxExtra = std::max(0, rect.Width() - cxFixed);
    BOOL bStretched = FALSE;
    int x = rect.left;
    for (int i = 0; size_t(i) < m_panes.size(); ++i) {
        const Pane& p = m_panes[size_t(i)];
        int cx = paneWidth(p);
        // A second stretching pane keeps its own width, otherwise the spare width would be handed
        // out twice.
        if ((p.nStyle & SBPS_STRETCH) && !bStretched) {
            cx += cxExtra;
            bStretched = TRUE;
        }
        if (i == nIndex) {
            lpRect->left = x;
            lpRect->top = rect.top;
            // When the panes need more than the inside width, the one that crosses the right edge
            // is cut here.
            lpRect->right = std::min(x + cx, int(rect.right));
            lpRect->bottom = rect.bottom;
            return;
        }
        x += cx + m_cxPaneGap;
    }
    lpRect->left = lpRect->top = lpRect->right = lpRect->bottom = 0;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || size_t(nIndex) >= m_panes.size()) {
        nID = nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& p = m_panes[size_t(nIndex)];
    nID = p.nID;
    nStyle = p.nStyle;
    cxWidth = p.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || size_t(nIndex) >= m_panes.size())
        return;
    Pane& p = m_panes[size_t(nIndex)];
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxText = std::max(0, cxWidth);
    // A new width or style can move the other panes, so the whole bar is repainted. The pane's
    // text is neither changed nor measured again.
    if (m_hWnd)
        Invalidate();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    const Pane* item = tlv::afx::detail::BarItemAt(m_panes, nIndex);
    return item ? item->nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || size_t(nIndex) >= m_panes.size() || m_panes[size_t(nIndex)].nStyle == nStyle)
        return;
    m_panes[size_t(nIndex)].nStyle = nStyle;
    if (m_hWnd) {
        CRect rect;
        GetItemRect(nIndex, &rect);
        InvalidateRect(&rect, TRUE);
    }
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    CString s;
    GetPaneText(nIndex, s);
    return s;
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const
{
    if (nIndex >= 0 && size_t(nIndex) < m_panes.size())
        rString = m_panes[size_t(nIndex)].strText;
    else
        rString.Empty();
}

// The pane's width stays as it was, so a longer text is clipped and repainting this one rectangle
// is enough. With bUpdate FALSE the text is stored without a repaint. An unchanged text still
// returns TRUE; FALSE means a bad index.
BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || size_t(nIndex) >= m_panes.size())
        return FALSE;
    Pane& p = m_panes[size_t(nIndex)];
    CString strNew = lpszNewText ? lpszNewText : "";
    if (p.strText == strNew)
        return TRUE;
    p.strText = strNew;
    if (bUpdate && m_hWnd) {
        CRect rect;
        GetItemRect(nIndex, &rect);
        InvalidateRect(&rect, TRUE);
    }
    return TRUE;
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    if (!bStretch) {
        CRect rect(0, 0, 0, 0);
        CalcInsideRect(rect, TRUE);
        // Starts with the horizontal insets, found as in Create. Each pane then adds a gap, the
        // last one too, so the result is one gap wider than the sum in GetItemRect.
        int cx = rect.left - rect.right;
        for (const Pane& p : m_panes)
            cx += p.cxText + 2 * (kPaneEdge + kPanePad) + m_cxPaneGap;
        size.cx = cx;
    }
    return size;
}

void CStatusBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    HGDIOBJ hOldFont = ::SelectObject(pDC->GetSafeHdc(), m_hFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; size_t(i) < m_panes.size(); ++i) {
        const Pane& p = m_panes[size_t(i)];
        CRect rect;
        GetItemRect(i, &rect);
        // Panes outside the clip region are skipped, which makes the one-pane invalidations cheap.
        if (!pDC->RectVisible(&rect))
            continue;
        if (!(p.nStyle & SBPS_NOBORDERS)) {
            // Sunken, or raised for a pane that pops out.
            COLORREF clrTopLeft = p.nStyle & SBPS_POPOUT ? clrHilite : clrShadow;
            COLORREF clrBottomRight = p.nStyle & SBPS_POPOUT ? clrShadow : clrHilite;
            pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, clrTopLeft);
            pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), clrTopLeft);
            pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, clrBottomRight);
            pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), clrBottomRight);
        }
        // Only the text is dropped; the edge drawn above stays, so an indicator that is off leaves
        // an empty frame.
        if ((p.nStyle & SBPS_DISABLED) || p.strText.IsEmpty())
            continue;
        CRect rectText = rect;
        rectText.left += kPaneEdge + kPanePad;
        rectText.right -= kPaneEdge + kPanePad;
        rectText.top += kPaneEdge;
        rectText.bottom -= kPaneEdge;
        // Clipping keeps a text wider than its pane off the edge and the neighbouring panes.
        pDC->ExtTextOut(rectText.left, rectText.top, ETO_CLIPPED, &rectText, p.strText, nullptr);
    }
    ::SelectObject(pDC->GetSafeHdc(), hOldFont);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL /*bDisableIfNoHndler*/)
{
    StatusCmdUI state;
    state.m_pOther = this;
    // The count is read once, so an update handler must not shrink m_panes while the loop runs.
    state.m_nIndexMax = UINT(m_panes.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        if (state.m_nID == ID_SEPARATOR)
            continue; // the message pane follows the frame's prompts
        // An indicator without a handler keeps its state: it is never disabled for want of one.
        state.DoUpdate(pTarget, FALSE);
    }
}

// Without a message pane the text is refused with FALSE; it is not kept anywhere else.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (nIndex < 0)
        return FALSE;
    return SetPaneText(nIndex, reinterpret_cast<LPCSTR>(lParam)) ? TRUE : FALSE;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    CString strText = nIndex >= 0 ? m_panes[size_t(nIndex)].strText : CString();
    auto* lpsz = reinterpret_cast<char*>(lParam);
    int cchMax = int(wParam);
    if (!lpsz || cchMax <= 0)
        return 0;
    // One byte is reserved for the terminator, and the result does not count it. With 10 bytes of
    // text and a buffer of 5, 4 are copied and 4 is returned.
    int n = std::min(strText.GetLength(), cchMax - 1);
    std::char_traits<char>::copy(lpsz, strText, size_t(n));
    lpsz[n] = '\0';
    return n;
}

// The terminator is not counted, so a caller needs a buffer one byte larger for WM_GETTEXT.
LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    return nIndex >= 0 ? m_panes[size_t(nIndex)].strText.GetLength() : 0;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    Invalidate(); // the stretching pane's width changed
}
