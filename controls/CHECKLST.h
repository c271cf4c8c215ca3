// CCheckList: a list box whose items carry a check mark that a click anywhere on the item or any
// typed character toggles; the owner reads the states with GetCheck (the Trace Options dialog).
#pragma once

#include "afx/Afx.h"

// Used on an owner-drawn, fixed-height list box that keeps its strings (LBS_OWNERDRAWFIXED |
// LBS_HASSTRINGS), bound with SubclassDlgItem. The check state of an item is its item data:
// 0 unchecked, anything else checked; new items start unchecked.
class CCheckList : public CListBox {
public:
    // Loads the check-box images, bitmap 133 of the resource module.
    CCheckList();
    ~CCheckList() override = default;

    // The list box's own operations, with m_abFlags kept in step with the items.
    int AddString(LPCSTR lpszItem); // the index the list placed the item at, or LB_ERR/LB_ERRSPACE
    int DeleteString(UINT nIndex); // the number of items left, or LB_ERR
    void ResetContent();

    int GetCheck(int nIndex) const;
    // Stores nCheck as the item's data and repaints the list without erasing it.
    void SetCheck(int nIndex, int nCheck);
    // Unchecked becomes 1, any checked state becomes 0.
    void ToggleCheck(int nIndex);

    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    // The box image of the item's state at the left (never highlighted), then the text, in the
    // highlight colours when the item is selected, with a focus rectangle around the text.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // One flag byte per item of the window.
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    // Item height and image size, in pixels.
    enum { cyItem = 14, cxBox = 16 };

protected:
    // Every check list shares the one list-box procedure, so it is kept once.
    WNDPROC* GetSuperWndProcAddr() override;

    // Toggles the item under the point, if there is one, then lets the list box select it.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    // Toggles the current item, if there is one, then lets the list box handle the character
    // (which moves the selection to the next item starting with a typed letter).
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    CByteArray m_abFlags; // one byte per item, always 0
    CBitmap m_bmCheckBox; // 32 x 14: the unchecked box at x = 0, the checked one at x = 16

    static WNDPROC m_pfnSuperWndProc;

    DECLARE_MESSAGE_MAP()
};
