// CToolBar: button layout, the classic drawing (raised face, pressed, checked, embossed when
// disabled) from the glyph strip, mouse clicks as WM_COMMAND to the frame, tooltips and prompts,
// and the idle update of the buttons through CCmdUI.
#include "afx/ToolBar.h"

#include "afx/DC.h"
#include "afx/ExtractSubString.h"
#include "afx/FrameWnd.h"
#include "afx/ResourceHandle.h"
#include "afx/detail/BarItems_p.h"

#include <QCursor>
#include <QToolTip>

#include <algorithm>

// Keeps a row of buttons whose face, hit area and drawing all derive from one vector and the two
// sizes. GetItemRect turns an index into a rectangle, and HitTest, DoPaint and InvalidateButton
// build on it, so they agree on where a button is. State lives in the nStyle bits: mouse handlers
// set and clear TBBS_PRESSED, the idle update sets the disabled and checked bits, and
// SetButtonStyle repaints on a change. Hovering is tracked apart from pressing: m_iButtonHot
// drives prompt and tooltip, m_iButtonCapture the click, and while a button is held the hot one
// stays as it was.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CANCELMODE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

namespace {

constexpr int kSeparatorWidth = 8;
constexpr UINT_PTR kHoverTimer = 0xE800; // polls whether the mouse left, and times the tooltip
// Milliseconds. The tip comes at the first tick with the mouse still on the button, and a mouse
// that left the bar is noticed about one period later at most.
constexpr UINT kHoverPeriod = 250;

// The state of one button given by CCmdUI on idle.
class ToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override
    {
        m_bEnableChanged = TRUE;
        auto* pBar = static_cast<CToolBar*>(m_pOther);
        // Only the disabled bit is cleared here, so a button being held or checked keeps that look
        // when its handler enables it again.
        UINT nStyle = pBar->GetButtonStyle(int(m_nIndex)) & ~TBBS_DISABLED;
        // A button disabled while held also loses its pressed look; OnLButtonUp then finds
        // TBBS_DISABLED and sends no command.
        if (!bOn)
            nStyle = (nStyle | TBBS_DISABLED) & ~TBBS_PRESSED;
        pBar->SetButtonStyle(int(m_nIndex), nStyle);
    }
    void SetCheck(int nCheck = 1) override
    {
        auto* pBar = static_cast<CToolBar*>(m_pOther);
        // Both check bits go first because the three states exclude each other: 0 leaves neither,
        // 1 sets checked, 2 sets indeterminate. Other bits, such as pressed and disabled, survive.
        UINT nStyle = pBar->GetButtonStyle(int(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            nStyle |= TBBS_CHECKED;
        else if (nCheck == 2)
            nStyle |= TBBS_INDETERMINATE;
        pBar->SetButtonStyle(int(m_nIndex), nStyle | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL bOn = TRUE) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCSTR) override { } // buttons have no text
};

} // namespace

CToolBar::CToolBar()
{
    m_cxLeftBorder = 6;
    m_cxRightBorder = 6;
    m_cyTopBorder = 3;
    m_cyBottomBorder = 3;
    // With the default button this is 22 + 3 + 3 = 28. No border lines are counted yet; Create
    // works the height out again through SetHeight once the bar has its style.
    m_sizeFixedLayout.cy = m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder;
}

CToolBar::~CToolBar()
{
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!CreateBar(pParentWnd, dwStyle, nID))
        return FALSE;
    // Must follow CreateBar, because the border lines that SetHeight adds depend on the bar's
    // style.
    SetHeight(m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    SetHeight(m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder);
    Invalidate();
}

void CToolBar::SetHeight(int cyHeight)
{
    // cyHeight holds the insets; the CBRS_BORDER_ lines come on top (CalcInsideRect takes both off).
    CRect rect(0, 0, 0, 0);
    CControlBar::CalcInsideRect(rect, TRUE);
    // Insetting an empty rectangle turns it inside out, so top minus bottom is the sum of all
    // vertical borders. With insets of 3 + 3 and one line of 1 pixel that is 7, which leaves
    // cyLines = 1.
    int cyLines = (rect.top - rect.bottom) - (m_cyTopBorder + m_cyBottomBorder);
    m_sizeFixedLayout.cy = cyHeight + cyLines;
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCE(nIDResource));
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName)
{
    // The new strip is loaded before the old one is deleted, so a failed load leaves the bar with
    // its former glyphs.
    HBITMAP hbm = ::LoadBitmap(AfxGetResourceHandle(), lpszResourceName);
    if (!hbm)
        return FALSE;
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbm;
    BITMAP bm {};
    ::GetObject(hbm, sizeof(bm), &bm);
    m_cxImageWell = int(bm.bmWidth);
    m_cyImageWell = int(bm.bmHeight);
    // Row by row, without padding: pixel (x, y) is at y * m_cxImageWell + x, the same formula
    // DrawButton reads with.
    m_glyphPixels.assign(size_t(m_cxImageWell) * size_t(m_cyImageWell), 0);
    HDC hdc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    for (int y = 0; y < m_cyImageWell; ++y)
        for (int x = 0; x < m_cxImageWell; ++x)
            m_glyphPixels[size_t(y) * size_t(m_cxImageWell) + size_t(x)] = ::GetPixel(hdc, x, y);
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    Invalidate();
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0)
        return FALSE;
    // Starts from default buttons, so with a null lpIDArray each one has id 0, style TBBS_BUTTON
    // and glyph 0.
    m_buttons.assign(size_t(nIDCount), Button {});
    m_nCount = nIDCount;
    // Counts glyphs, not buttons: separators take none from the strip. The ids 101, 0, 102 get
    // glyph 0, a separator 8 wide, and glyph 1.
    int iImage = 0;
    if (lpIDArray) {
        for (int i = 0; i < nIDCount; ++i) {
            Button& b = m_buttons[size_t(i)];
            b.nID = lpIDArray[i];
            if (b.nID == ID_SEPARATOR) {
                b.nStyle = TBBS_SEPARATOR;
                b.iImage = kSeparatorWidth;
            } else {
                b.nStyle = TBBS_BUTTON;
                b.iImage = iImage++;
            }
        }
    }
    // Both are indexes into the row just replaced and would point at unrelated buttons.
    m_iButtonCapture = -1;
    m_iButtonHot = -1;
    Invalidate();
    return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    return tlv::afx::detail::BarIndexOfCommand(m_buttons, nIDFind);
}

UINT CToolBar::GetItemID(int nIndex) const
{
    const Button* item = tlv::afx::detail::BarItemAt(m_buttons, nIndex);
    return item ? item->nID : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    const CRect rect = GetInsideClientRect();
    // Widths are summed from the left on each call, so nothing has to be refreshed when a button
    // changes. With default sizes and a separator of 8 after the first button, button 2 starts 24
    // + 8 = 32 pixels from the inside edge. An index past the end gives an empty rectangle at the
    // end of the row.
    int x = rect.left;
    for (int i = 0; i < nIndex && size_t(i) < m_buttons.size(); ++i)
        x += m_buttons[size_t(i)].nStyle & TBBS_SEPARATOR ? m_buttons[size_t(i)].iImage : m_sizeButton.cx;
    int cx = 0;
    if (nIndex >= 0 && size_t(nIndex) < m_buttons.size())
        cx = m_buttons[size_t(nIndex)].nStyle & TBBS_SEPARATOR ? m_buttons[size_t(nIndex)].iImage
                                                               : m_sizeButton.cx;
    lpRect->left = x;
    lpRect->top = rect.top;
    lpRect->right = x + cx;
    lpRect->bottom = rect.top + m_sizeButton.cy;
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    const Button* item = tlv::afx::detail::BarItemAt(m_buttons, nIndex);
    return item ? item->nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || size_t(nIndex) >= m_buttons.size())
        return;
    // Every idle pass sets the styles again, mostly to what they were; repainting only on a
    // difference keeps the bar from flickering and from endless paint work.
    if (m_buttons[size_t(nIndex)].nStyle != nStyle) {
        m_buttons[size_t(nIndex)].nStyle = nStyle;
        InvalidateButton(nIndex);
    }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    if (nIndex < 0 || size_t(nIndex) >= m_buttons.size()) {
        nID = nStyle = 0;
        iImage = 0;
        return;
    }
    const Button& b = m_buttons[size_t(nIndex)];
    nID = b.nID;
    nStyle = b.nStyle;
    iImage = b.iImage;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    if (nIndex < 0 || size_t(nIndex) >= m_buttons.size())
        return;
    m_buttons[size_t(nIndex)] = Button { nID, nStyle, iImage };
    // The whole bar is repainted, not one button, since a new separator width moves all the
    // buttons to its right.
    Invalidate();
}

CString CToolBar::GetButtonTip(int nIndex) const
{
    CString strTip;
    UINT nID = GetItemID(nIndex);
    CString strFull;
    // For a string "Open a file\nOpen" the tip is "Open", substring 1 counting from 0. Without an
    // id or a string the tip stays empty.
    if (nID && !(GetButtonStyle(nIndex) & TBBS_SEPARATOR) && strFull.LoadString(nID))
        AfxExtractSubString(strTip, strFull, 1);
    return strTip;
}

int CToolBar::HitTest(CPoint point) const
{
    // Disabled buttons are found too, so they still show prompt and tip; callers that need an
    // enabled one test the style themselves.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].nStyle & TBBS_SEPARATOR)
            continue;
        CRect rect;
        GetItemRect(int(i), &rect);
        if (rect.PtInRect(point))
            return int(i);
    }
    return -1;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    if (!bStretch) {
        CRect rect(0, 0, 0, 0);
        CalcInsideRect(rect, TRUE);
        // Positive for the same reason as in SetHeight: the empty rectangle is inside out. With
        // side insets of 6, no lines, two default buttons and a separator of 8, the width is 12 +
        // 24 + 8 + 24 = 68.
        int cx = rect.left - rect.right; // all the horizontal borders
        for (const Button& b : m_buttons)
            cx += b.nStyle & TBBS_SEPARATOR ? b.iImage : m_sizeButton.cx;
        size.cx = cx;
    }
    return size;
}

void CToolBar::InvalidateButton(int nIndex)
{
    if (!m_hWnd)
        return;
    CRect rect;
    GetItemRect(nIndex, &rect);
    InvalidateRect(&rect, TRUE);
}

BOOL CToolBar::IsEmbossInk(COLORREF clr, COLORREF clrTransparent)
{
    if (clr == clrTransparent)
        return FALSE;
    // Integer form of the usual luma weights, which add up to 1000, so the result stays within 0
    // to 255. Mid grey (128, 128, 128) gives 128 and is ink; yellow (255, 255, 0) gives 225 and is
    // paper.
    const int luminance = (GetRValue(clr) * 299 + GetGValue(clr) * 587 + GetBValue(clr) * 114) / 1000;
    return luminance < 160;
}

void CToolBar::DrawButton(CDC* pDC, int nIndex, const CRect& rect)
{
    const Button& b = m_buttons[size_t(nIndex)];
    COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE);
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF clrFrame = ::GetSysColor(COLOR_WINDOWFRAME);
    BOOL bPressed = (b.nStyle & TBBS_PRESSED) != 0;
    BOOL bChecked = (b.nStyle & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0;
    BOOL bDisabled = (b.nStyle & TBBS_DISABLED) != 0;
    int x = rect.left;
    int y = rect.top;
    int cx = rect.Width();
    int cy = rect.Height();

    // The face with a black outline; raised (light top-left, dark bottom-right) or sunken.
    pDC->FillSolidRect(x, y, cx, cy, clrFace);
    // Each frame line stops one pixel short of the corners, which keep the face colour and make
    // the button look slightly rounded.
    pDC->FillSolidRect(x + 1, y, cx - 2, 1, clrFrame);
    pDC->FillSolidRect(x + 1, y + cy - 1, cx - 2, 1, clrFrame);
    pDC->FillSolidRect(x, y + 1, 1, cy - 2, clrFrame);
    pDC->FillSolidRect(x + cx - 1, y + 1, 1, cy - 2, clrFrame);
    if (bPressed || bChecked) {
        pDC->FillSolidRect(x + 1, y + 1, cx - 2, 1, clrShadow);
        pDC->FillSolidRect(x + 1, y + 1, 1, cy - 2, clrShadow);
        if (bChecked && !bPressed) {
            // A checked button shows a dithered face.
            for (int yy = y + 2; yy < y + cy - 1; ++yy)
                for (int xx = x + 2 + ((yy - y) & 1); xx < x + cx - 1; xx += 2)
                    pDC->SetPixel(xx, yy, clrHilite);
        }
    } else {
        // One pixel shorter than the shadow lines, so the corners top right and bottom left belong
        // to the shadow. For a width of 24 the highlight covers columns 1 to 21 and the shadow
        // column is 22.
        pDC->FillSolidRect(x + 1, y + 1, cx - 3, 1, clrHilite);
        pDC->FillSolidRect(x + 1, y + 1, 1, cy - 3, clrHilite);
        pDC->FillSolidRect(x + 1, y + cy - 2, cx - 2, 1, clrShadow);
        pDC->FillSolidRect(x + cx - 2, y + 1, 1, cy - 2, clrShadow);
    }

    // Without a strip the button is a bare face; this also guards the read of the first pixel
    // below.
    if (m_glyphPixels.empty() || m_cyImageWell <= 0)
        return;
    // Centres the glyph, (24 - 16) / 2 = 4 by default, and moves it one pixel right and down on a
    // sunken face, so that it seems to go in with the button.
    int xGlyph = x + (cx - m_sizeImage.cx) / 2 + (bPressed || bChecked ? 1 : 0);
    int yGlyph = y + (cy - m_sizeImage.cy) / 2 + (bPressed || bChecked ? 1 : 0);
    int x0 = b.iImage * m_sizeImage.cx;
    // A glyph that would reach past the strip's right end is left out. In a strip 64 wide with
    // glyphs of 16, index 3 ends at 64 and is drawn; index 4 would end at 80 and is not.
    if (x0 + m_sizeImage.cx > m_cxImageWell)
        return;
    COLORREF clrTransparent = m_glyphPixels[0];
    auto ink
        = [&](int gx, int gy) { return m_glyphPixels[size_t(gy) * size_t(m_cxImageWell) + size_t(x0 + gx)]; };
    // A strip lower than the image size has fewer rows than the glyph area; reading on would run
    // past the pixel array.
    int cyGlyph = std::min<int>(m_sizeImage.cy, m_cyImageWell);
    if (bDisabled) {
        // Embossed from the glyph's dark pixels (its outlines and strokes; white and light fills
        // are paper, or the glyph becomes a block): in highlight one pixel down-right, then in
        // shadow.
        for (int pass = 0; pass < 2; ++pass)
            for (int gy = 0; gy < cyGlyph; ++gy)
                for (int gx = 0; gx < m_sizeImage.cx; ++gx)
                    if (IsEmbossInk(ink(gx, gy), clrTransparent))
                        pDC->SetPixel(xGlyph + gx + (pass ? 0 : 1), yGlyph + gy + (pass ? 0 : 1),
                            pass ? clrShadow : clrHilite);
        return;
    }
    for (int gy = 0; gy < cyGlyph; ++gy)
        for (int gx = 0; gx < m_sizeImage.cx; ++gx)
            if (COLORREF c = ink(gx, gy); c != clrTransparent)
                pDC->SetPixel(xGlyph + gx, yGlyph + gy, c);
}

void CToolBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].nStyle & TBBS_SEPARATOR)
            continue;
        CRect rect;
        GetItemRect(int(i), &rect);
        // Buttons outside the clip region are skipped, which matters because glyphs are drawn
        // pixel by pixel.
        if (pDC->RectVisible(&rect))
            DrawButton(pDC, int(i), rect);
    }
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    ToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_buttons.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        const Button& b = m_buttons[state.m_nIndex];
        if (b.nStyle & TBBS_SEPARATOR)
            continue;
        state.m_nID = b.nID;
        // The handler found through pTarget calls back into Enable or SetCheck, which find the
        // button by m_pOther and m_nIndex; both must be set before this call.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::SetHot(int nIndex)
{
    // Mouse moves within one button end here; otherwise each would hide the tip and start the
    // hover period anew.
    if (nIndex == m_iButtonHot)
        return;
    m_iButtonHot = nIndex;
    m_bTipPending = nIndex >= 0;
    QToolTip::hideText();
    // The frame's message bar shows the pointed button's prompt, the idle prompt after it.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(nIndex >= 0 ? GetItemID(nIndex) : UINT(AFX_IDS_IDLEMESSAGE));
    if (nIndex >= 0)
        SetTimer(kHoverTimer, kHoverPeriod);
    else
        KillTimer(kHoverTimer);
}

void CToolBar::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    int nHit = HitTest(point);
    if (m_iButtonCapture >= 0) {
        // While held, the button looks pressed only while the mouse is over it.
        UINT nStyle = GetButtonStyle(m_iButtonCapture);
        SetButtonStyle(
            m_iButtonCapture, nHit == m_iButtonCapture ? (nStyle | TBBS_PRESSED) : (nStyle & ~TBBS_PRESSED));
        return;
    }
    SetHot(nHit);
}

void CToolBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHoverTimer) {
        CControlBar::OnTimer(nIDEvent);
        return;
    }
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect rectClient;
    GetClientRect(&rectClient);
    // No mouse moves arrive once the mouse is outside the bar, so its position is polled. The
    // client test comes on top of HitTest because a button's rectangle can extend past a bar that
    // is too narrow.
    if (m_iButtonCapture < 0 && (!rectClient.PtInRect(pt) || HitTest(pt) != m_iButtonHot)) {
        SetHot(rectClient.PtInRect(pt) ? HitTest(pt) : -1);
        return;
    }
    if (m_bTipPending && m_iButtonCapture < 0) {
        // One tip per visit to a button. The timer keeps running afterwards, as it still has to
        // notice the mouse leaving.
        m_bTipPending = FALSE;
        CString strTip = GetButtonTip(m_iButtonHot);
        if (!strTip.IsEmpty())
            QToolTip::showText(QCursor::pos(), QString::fromUtf8(LPCSTR(strTip)));
    }
}

void CToolBar::OnLButtonDown(UINT /*nFlags*/, CPoint point)
{
    int nHit = HitTest(point);
    if (nHit < 0 || (GetButtonStyle(nHit) & TBBS_DISABLED))
        return;
    QToolTip::hideText();
    m_bTipPending = FALSE;
    m_iButtonCapture = nHit;
    SetButtonStyle(nHit, GetButtonStyle(nHit) | TBBS_PRESSED);
    // With the capture the button-up arrives here even when the mouse is released outside the bar.
    SetCapture();
    // Paints the pressed face at once instead of when the message queue runs empty, so a quick
    // click is seen.
    UpdateWindow();
}

void CToolBar::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_iButtonCapture < 0)
        return;
    int nIndex = m_iButtonCapture;
    // Cleared before the capture is released and the command sent, so that code running during
    // either finds no button held.
    m_iButtonCapture = -1;
    ReleaseCapture();
    UINT nStyle = GetButtonStyle(nIndex);
    SetButtonStyle(nIndex, nStyle & ~TBBS_PRESSED);
    // Releasing the mouse away from the pressed button abandons the click.
    if (HitTest(point) != nIndex || (nStyle & TBBS_DISABLED))
        return;
    UINT nID = GetItemID(nIndex);
    // The command may destroy the window and this object with it. The handle is kept in a local so
    // that the test after the call touches no member; comparing with this also catches a handle
    // that now belongs to another window.
    HWND hWndSelf = m_hWnd;
    // The command goes to the frame (the owner of the bar), as a menu item's would.
    CWnd* pTarget = GetOwner();
    if (!pTarget)
        pTarget = GetParentFrame();
    if (pTarget)
        pTarget->SendMessage(WM_COMMAND, WPARAM(nID), 0);
    // The command may have changed the button states; show them before the next idle pass.
    if (::IsWindow(hWndSelf) && CWnd::FromHandlePermanent(hWndSelf) == this)
        if (CFrameWnd* pFrame = GetParentFrame())
            OnUpdateCmdUI(pFrame, TRUE);
}

void CToolBar::OnCancelMode()
{
    if (m_iButtonCapture >= 0) {
        // Ends the press without sending the command, for instance when a dialog takes over while
        // the button is held.
        SetButtonStyle(m_iButtonCapture, GetButtonStyle(m_iButtonCapture) & ~TBBS_PRESSED);
        m_iButtonCapture = -1;
        ReleaseCapture();
    }
    CControlBar::OnCancelMode();
}

void CToolBar::OnDestroy()
{
    // Done while the window still exists, since the timer belongs to its handle.
    KillTimer(kHoverTimer);
    QToolTip::hideText();
    CControlBar::OnDestroy();
}

LRESULT CToolBar::OnHelpHitTest(WPARAM, LPARAM lParam)
{
    int nHit = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    if (nHit < 0)
        return 0;
    UINT nID = GetItemID(nHit);
    // A button without an id gives 0, the same answer as for no button, rather than a bare
    // HID_BASE_COMMAND.
    return nID ? LRESULT(HID_BASE_COMMAND + nID) : 0;
}
