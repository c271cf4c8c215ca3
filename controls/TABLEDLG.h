// The column chooser: SColumnDesc, one list column of a pane, and the "Configure Table" dialog that
// picks and orders a pane's columns by their names' string ids, with the helpers by which a pane
// fills the dialog and rebuilds its columns from the answer.
#pragma once

#include "afx/Afx.h"

// One list column.
struct SColumnDesc {
    UINT m_nIDName; // string id of the name the dialog lists; identifies the column
    UINT m_nIDHeading; // string id of the heading caption; 0: no caption (an icon column)
    ULONG m_ulPropTag; // property shown
    int m_cxWidth; // width in pixels
};

// The most columns a pane shows.
constexpr int cColumnsMax = 20;

class CTableDlg : public CDialog {
    DECLARE_DYNAMIC(CTableDlg)
public:
    explicit CTableDlg(CWnd* pParent = nullptr);

    // In: the available and the current ids, each list ended by 0 (39 ids at most in both).
    // Out after OK: the lists as the user left them, the current one in display order.
    UINT m_anIDAvail[40];
    UINT m_anIDCurr[40];
    // Every id of both lists, to map the texts back to ids; ended by 0.
    UINT m_anIDTotal[40];

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableAvailable();
    void EnableCurrent();
    // Enables or disables a control, first moving the focus off a control about to be disabled.
    void EnableControl(int nID, BOOL bEnable);
    CListBox* ListBox(int nID);
    // The id in m_anIDTotal whose string is strText.
    UINT IDOfText(const CString& strText) const;

    CListBox m_lbAvail; // list 1003, attached at the first data exchange
    CListBox m_lbCurr; // list 1006

    afx_msg void OnSelchangeAvailable();
    afx_msg void OnSelchangeCurrent();
    afx_msg void OnClickedAdd();
    afx_msg void OnClickedRemove();
    afx_msg void OnClickedMoveup();
    afx_msg void OnClickedMovedown();

    DECLARE_MESSAGE_MAP()
};

// Fills the dialog's lists for a pane: available = the names of acdStd's columns not shown,
// current = the names of the shown columns in display order.
void FillColumnChoice(
    CTableDlg& dlg, const SColumnDesc* acdStd, int cStd, const SColumnDesc* acdCurr, int cCurr);
// Rebuilds a pane's columns in the order of anIDCurr (0-terminated): a column already shown keeps
// its descriptor (and width), a new one takes acdStd's. acdCurr holds cColumnsMax entries.
// Returns the new count.
int ApplyColumnChoice(
    const UINT* anIDCurr, const SColumnDesc* acdStd, int cStd, SColumnDesc* acdCurr, int cCurr);
