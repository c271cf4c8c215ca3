// CFolderView, the contents pane of the store browser: lists the selected folder's messages under
// a heading bar, with columns the user chooses and resizes, and serves Open, Delete and Object
// Properties for them.
#pragma once

#include "afx/Afx.h"
#include "controls/HEADBAR.h"
#include "controls/TABLEDLG.h"
#include "store/MSGTV.h"
#include "store/TRACKCOL.h"

#include <memory>

class CStoreDoc;

constexpr int cxTrackBar = 4;

// The column-boundary bar: a thin child window of the pane, above the pane's other children,
// painted in the window-text colour. Its going uncovers what it hid, so it leaves no trace.
class CTrackBar : public CWnd {
public:
    BOOL Show(CWnd* pParent, int x, int cy)
    {
        if (!m_hWnd) {
            LPCSTR pszClass = AfxRegisterWndClass(0, nullptr, nullptr);
            if (!CreateEx(
                    0, pszClass, "", WS_CHILD | WS_DISABLED, x, 0, cxTrackBar, cy, pParent->m_hWnd, nullptr))
                return FALSE;
        }
        SetWindowPos(nullptr, x, 0, cxTrackBar, cy, SWP_SHOWWINDOW);
        UpdateWindow();
        return TRUE;
    }

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

// The heading bar shows the headings of the first cColumns of pacd at their widths.
void SetColumnHeadings(CHeadingBar& hb, const SColumnDesc* pacd, int cColumns);
// A column-edge drag in a list pane's heading bar (wParam: 0 begin, 1 move, 2 end; lParam: the x
// in the pane): the bar follows it, limited to the pane's right edge, and goes at the end.
void TrackColumnEdge(CWnd& pane, std::unique_ptr<CTrackBar>& pTrack, WPARAM wParam, LPARAM lParam);

// The specification words of the first cColumns of pacd, kinds by pfnKind (an unsupported tag
// is traced), in a scratch array that holds until the next call.
const DWORD* ColumnSpecs(const SColumnDesc* pacd, int cColumns, DWORD (*pfnKind)(ULONG ulPropTag));
// With a table in tv: its columns become the cFixed fixed properties, then the shown ones (at
// most two fixed ones), and the list repaints.
void SetListColumns(
    CTableView& tv, const ULONG* paulFixed, int cFixed, const SColumnDesc* pacd, int cColumns);
// View > Columns... over the cStd columns of pacdStd: on OK pacd and cColumns follow the chooser
// and the result is TRUE.
BOOL ChooseColumns(const SColumnDesc* pacdStd, int cStd, SColumnDesc* pacd, int& cColumns);
// The heading bar's size-column message: column wParam (below cColumns) becomes lParam wide, at
// least 2 pixels. FALSE for a column that is not shown.
BOOL ResizeColumn(SColumnDesc* pacd, int cColumns, WPARAM wParam, LPARAM lParam);

// Every column the pane can show, in the order the chooser gets the available ones; the five a
// new pane shows; the properties every row carries ahead of the shown columns.
extern const SColumnDesc acdStd[10];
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
    // Whether pfldr is the application's Sent Mail folder.
    BOOL IsSentMail(IMAPIFolder* pfldr) const;
    // Adds the tracking column (for Sent Mail) when it is not shown, or takes it away again when
    // it was added so and fShow is FALSE; a column the user chose stays.
    void ShowTrackingColumn(BOOL fShow);

    // How the document's restriction (a search) was taken by the last table: S_OK, or why the
    // pane shows no table (MAPI_E_BUSY while the store builds its search index).
    HRESULT GetRestrictResult() const { return m_hrRestrict; }

    // View > Columns...: the chooser; on OK the shown columns follow it.
    afx_msg void OnViewColumns();

protected:
    CHeadingBar m_hb;
    CMessageTableView m_tv; // control id 2
    int m_cColumns;
    SColumnDesc m_acd[cColumnsMax];
    CTrackingColumn m_trackcol; // what the list's tracking column shows
    BOOL m_fTrackingAdded = FALSE; // the tracking column was added for Sent Mail, not chosen
    std::unique_ptr<CTrackBar> m_pTrack; // the column-boundary bar while a heading edge is dragged
    HRESULT m_hrRestrict = S_OK;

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
