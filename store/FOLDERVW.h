// CFolderView, the contents pane of the store browser: lists the selected folder's messages under
// a heading bar, with columns the user chooses and resizes, and serves Open, Delete and Object
// Properties for them.
#pragma once

#include "afx/Afx.h"
#include "controls/HEADBAR.h"
#include "controls/TABLEDLG.h"
#include "store/MSGTV.h"

#include <memory>

class CStoreDoc;
class CTrackBar;

// Every column the pane can show, in the order the chooser gets the available ones; the five a
// new pane shows; the properties every row carries ahead of the shown columns.
extern const SColumnDesc acdStd[9];
extern const SColumnDesc acdDefault[5];
extern const ULONG aulFixed[2];

class CFolderView : public CView {
    DECLARE_DYNCREATE(CFolderView)
public:
    CFolderView();
    ~CFolderView() override;

    CStoreDoc* GetDocument() const;
    CMessageTableView& GetList() { return m_tv; }
    CHeadingBar& GetHeadingBar() { return m_hb; }
    int GetColumnCount() const { return m_cColumns; }
    const SColumnDesc& GetColumn(int i) const { return m_acd[i]; }

    // Filled by the first update from the folder pane.
    void OnInitialUpdate() override;
    // Shows the selected folder's contents table; keeps the list it had when the table cannot be
    // had.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    // The headings from the shown columns, then their widths.
    void UpdateHeadingBar();
    // The renderer's column words and, with a table, its columns (PR_ENTRYID, PR_MESSAGE_FLAGS,
    // then the shown ones).
    void UpdateTableView();

    // View > Columns...: the chooser; on OK the shown columns follow it.
    afx_msg void OnViewColumns();

protected:
    CHeadingBar m_hb;
    CMessageTableView m_tv; // control id 2
    int m_cColumns;
    SColumnDesc m_acd[cColumnsMax];
    std::unique_ptr<CTrackBar> m_pTrack; // the column-boundary bar while a heading edge is dragged

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnFileOpen();
    afx_msg void OnHelpObjProps();
    afx_msg void OnDestroy();
    afx_msg void OnFileDelete();
    afx_msg void OnFontChange();
    afx_msg LRESULT OnSizeColumn(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrackSize(WPARAM wParam, LPARAM lParam);
    // Selected messages dropped on row wParam of the tree: moved there, or copied with Ctrl
    // (lParam) and onto a folder of another store.
    afx_msg LRESULT OnDropMessages(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
