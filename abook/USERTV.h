// The mail-user list of the address-book browser: the table view with its own painting of a row,
// one cell per shown column by the column's kind (text, date and time, number, entry-type
// picture), distribution lists bold while the entry-type column is shown.
#pragma once

#include "controls/TABLEVW.h"
#include "store/MSGTV.h"

// The entry-type picture, a kind of the mail-user list only (the others are the message list's).
constexpr DWORD ckEntryType = 5;

class CMailUserTableView : public CTableView {
    DECLARE_DYNAMIC(CMailUserTableView)
public:
    CMailUserTableView();
    ~CMailUserTableView() override = default;

    // Copies cColumns (below 20) specification words, finds the last entry-type column and
    // repaints.
    void SetColumnFlags(UINT cColumns, const DWORD* pacsColumns);
    UINT GetColumnCount() const { return m_cColumns; }
    DWORD GetColumnFlags(UINT i) const { return m_acsColumn[i]; }
    // The index of the entry-type column among the shown ones, or -1.
    int GetObjTypeColumn() const { return m_icolObjType; }

    // The rows expect value 0 PR_ENTRYID and value i + 1 column i.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The table view's height, at least 16 pixels so that the pictures fit.
    void RecalcRowHeight() override;
    void AssertValid() const override;

    ULONG GetRowHeight() const { return m_cyRow; }

    // Enter in the address-book frame, which treats keys as a dialog does, reaches the list
    // (which opens the entry's details) instead of pressing a default button.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    CBitmap* m_pbmIcons; // the application's mail-users bitmap, not owned
    UINT m_cColumns = 0;
    DWORD m_acsColumn[20] {};
    int m_icolObjType = -1;

    DECLARE_MESSAGE_MAP()
};
