// CABookView, the container pane of the address-book browser: an "Address Book" heading over the
// tree of the address book's containers. Selecting a row opens that container and makes it the
// document's selected container; the pane also renames containers and makes new recipients in
// the selected one.
#pragma once

#include "abook/ABOOKHV.h"
#include "afx/Afx.h"
#include "controls/HEADBAR.h"

class CABookDoc;

class CABookView : public CView {
    DECLARE_DYNCREATE(CABookView)
public:
    CABookView() = default;
    // Releases the root container.
    ~CABookView() override;

    CABookDoc* GetDocument() const;
    CABookTableView& GetTree() { return m_tv; }
    CHeadingBar& GetHeadingBar() { return m_hb; }

    // Opens the address book's root container, lists its hierarchy and selects the first
    // container, expanding none. When the root cannot be had the frame shows why instead.
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    // Opens the selected row's container and makes it the selected container (clearing the
    // selection when it cannot be had), then updates every view.
    afx_msg void OnSelChange();
    // File > New Recipient...: the address book's new-entry dialog for the container selected in
    // the tree. A cancelled dialog is silent.
    afx_msg void OnFileNewRecipient();

protected:
    IABContainer* m_pabcRoot = nullptr; // one reference, owned
    CHeadingBar m_hb;
    CABookTableView m_tv; // control id 1

    // Selects nothing: the document's container becomes null and the views follow.
    void ClearSelection();
    // The root or its hierarchy cannot be had: traced, and the frame says why.
    void RootFailed(LPCSTR pszCall, HRESULT hr);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnFileRename();
    afx_msg void OnFontChange();

    DECLARE_MESSAGE_MAP()
};
