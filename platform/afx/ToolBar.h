// CToolBar: a row of buttons with glyphs from one bitmap strip, each sending its command to the
// frame, enabled and checked on idle through CCmdUI, with the command prompt's tip (the part of the
// command's string after '\n') as tooltip and its prompt in the message bar while pointed at.
#pragma once

#include "afx/ControlBar.h"

#include <vector>

// Button styles and states (GetButtonStyle / SetButtonStyle).
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_GROUP 0x0004
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_PRESSED 0x0100 // held down by the mouse
#define TBBS_CHECKED 0x0200
#define TBBS_INDETERMINATE 0x0400
#define TBBS_DISABLED 0x0800

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(
        CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // Button size (face) and glyph size; default 24x22 and 16x15.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void SetHeight(int cyHeight);
    // The glyph strip: one glyph of the image size per button that is not a separator, in order.
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource);
    // One button per id; ID_SEPARATOR (0) makes a separator. Null lpIDArray makes nIDCount
    // empty buttons to fill with SetButtonInfo.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const; // -1 when no button has the id
    UINT GetItemID(int nIndex) const;
    // The button's rectangle in the bar's client coordinates.
    virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    // For a separator iImage is its width.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    // The tooltip of the button: the part after '\n' of its command's string (empty when none).
    CString GetButtonTip(int nIndex) const;
    // The button under point (client coordinates), -1 for none or a separator.
    int HitTest(CPoint point) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    // Help mode: HID_BASE_COMMAND + the command of the button at the point (disabled or not), 0 elsewhere.
    afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);

protected:
    struct Button {
        UINT nID = 0;
        UINT nStyle = 0;
        int iImage = 0; // glyph index, or a separator's width
    };
    std::vector<Button> m_buttons;
    CSize m_sizeButton { 24, 22 };
    CSize m_sizeImage { 16, 15 };
    HBITMAP m_hbmImageWell = nullptr;
    // The glyph strip's pixels, read once: drawing needs the transparent colour (the strip's
    // top-left pixel) and each glyph's ink for the pressed and embossed (disabled) faces.
    std::vector<COLORREF> m_glyphPixels;
    int m_cxImageWell = 0;
    int m_cyImageWell = 0;
    int m_iButtonCapture = -1; // the button pressed with the mouse
    int m_iButtonHot = -1; // the button under the mouse (prompt and tooltip)
    BOOL m_bTipPending = FALSE;

    void InvalidateButton(int nIndex);
    // A glyph pixel that embosses on a disabled button: a dark one (luminance below 160).
    static BOOL IsEmbossInk(COLORREF clr, COLORREF clrTransparent);
    void DrawButton(CDC* pDC, int nIndex, const CRect& rect);
    void SetHot(int nIndex);

    DECLARE_MESSAGE_MAP()
};
