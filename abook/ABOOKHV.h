// The container tree of the address-book browser: the hierarchy view with the columns and order
// every level carries, rows painted with indent, outline glyph and open or closed book, a left
// click that completes at once and a right click that rereads the tree keeping its open
// containers open.
#pragma once

#include "controls/HIERVIEW.h"

class CABookTableView : public CHierarchyView {
    DECLARE_DYNAMIC(CABookTableView)
public:
    CABookTableView();
    ~CABookTableView() override = default;

    // Columns PR_ENTRYID, PR_CONTAINER_FLAGS, PR_DISPLAY_NAME, sorted by name.
    HRESULT SetTableColumns(LPMAPITABLE ptbl) override;
    // Reads the row from its level's table at every paint; no row is bold.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void AssertValid() const override;

    // Rereads every level from the root's hierarchy table down, as address-book containers,
    // keeping the expanded rows and the selected row. What a right click does.
    void Refresh();

    // The tree takes every key but Tab, which moves on to the next pane's control in the
    // address-book frame, as in a dialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CBitmap* m_pbmIcons; // the application's address-books bitmap, not owned

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
