// CABListView, the mail-user pane of the address-book browser: lists the entries of the selected
// container under a heading bar, with columns the user chooses and resizes, and opens an entry's
// details in the address book's own dialog.
#pragma once

#include "abook/USERTV.h"
#include "afx/Afx.h"
#include "controls/HEADBAR.h"
#include "controls/TABLEDLG.h"
#include "store/FOLDERVW.h"

#include <memory>

class CABookDoc;

class CABListView : public CView {
    DECLARE_DYNCREATE(CABListView)
public:
    CABListView();
    ~CABListView() override;

    // Every column the pane can show, in the order the chooser gets the available ones; the
    // three a new pane shows; the property every row carries ahead of the shown columns.
    static const SColumnDesc acdStd[5];
    static const SColumnDesc acdDefault[3];
    static const ULONG aulFixed[1];

    CABookDoc* GetDocument() const;
    CMailUserTableView& GetList() { return m_tv; }
    CHeadingBar& GetHeadingBar() { return m_hb; }
    int GetColumnCount() const { return m_cColumns; }
    const SColumnDesc& GetColumn(int i) const { return m_acd[i]; }

    // Filled by the first update from the container pane.
    void OnInitialUpdate() override;
    // Shows the selected container's contents table; keeps the list it had when the table cannot
    // be had.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    // The headings from the shown columns, then their widths.
    void UpdateHeadingBar();
    // The renderer's column words and, with a table, its columns (PR_ENTRYID, then the shown
    // ones).
    void UpdateTableView();

    // View > Columns...: the chooser; on OK the shown columns follow it.
    afx_msg void OnViewColumns();

protected:
    CHeadingBar m_hb;
    CMailUserTableView m_tv; // control id 2
    int m_cColumns;
    SColumnDesc m_acd[cColumnsMax];
    std::unique_ptr<CTrackBar> m_pTrack; // the column-boundary bar while a heading edge is dragged

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    // File > Open, double-click or Enter: the address book's details dialog on the selected entry.
    afx_msg void OnFileOpen();
    afx_msg void OnHelpObjProps();
    afx_msg void OnDestroy();
    afx_msg void OnFontChange();
    afx_msg LRESULT OnSizeColumn(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrackSize(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
