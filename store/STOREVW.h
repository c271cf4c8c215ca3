// CStoreView, the folder pane of the store browser: a "Folder" heading over the tree of the
// profile's stores and their folders. Selecting a row opens that store's IPM subtree (or root
// folder) or that folder and makes it the document's selected folder; the pane also creates and
// renames folders.
#pragma once

#include "afx/Afx.h"
#include "controls/HEADBAR.h"
#include "store/FOLDERHV.h"

class CStoreDoc;

// A tree pane's children: the heading bar with one heading (paiHeading[0], cxHeading wide) at the
// top and the tree (control nTreeID, with dwExtraStyle besides its list-box styles) in the list
// font. FALSE when one cannot be made.
BOOL CreateTreePane(CWnd& pane, CHeadingBar& hb, CHierarchyView& tv, const UINT* paiHeading, int cxHeading,
    UINT nTreeID, DWORD dwExtraStyle);

class CStoreView : public CView {
    DECLARE_DYNCREATE(CStoreView)
public:
    CStoreView() = default;
    ~CStoreView() override = default;

    CStoreDoc* GetDocument() const;
    CFolderTableView& GetTree() { return m_tv; }
    CHeadingBar& GetHeadingBar() { return m_hb; }

    // Lists the session's stores, selects the first store's subtree and expands it.
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    // Opens the selected row's object and makes it the selected folder (clearing the selection
    // when it cannot be had), then updates every view.
    afx_msg void OnSelChange();

protected:
    CHeadingBar m_hb;
    CFolderTableView m_tv; // control id 1

    // Selects nothing: the document's folder becomes null and the views follow.
    void ClearSelection();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnFileRename();
    afx_msg void OnFileNewFolder();
    afx_msg void OnFontChange();

    DECLARE_MESSAGE_MAP()
};
