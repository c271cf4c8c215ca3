// CListBox: the "ListBox" control with every list-box message as a member, and the owner-draw
// overridables DrawItem, MeasureItem, CompareItem and DeleteItem, which the parent's owner-draw
// requests reach by reflection.
#pragma once

#include "afx/String.h"
#include "afx/Wnd.h"

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Index-returning members give LB_ERR (-1) on failure and LB_ERRSPACE when memory ran out.
    int AddString(LPCSTR lpszItem);
    int InsertString(int nIndex, LPCSTR lpszItem); // -1 appends; never sorts
    int DeleteString(UINT nIndex); // the number of items left
    void ResetContent();
    int GetCount() const;

    int GetCurSel() const; // single-selection boxes
    int SetCurSel(int nSelect); // -1 clears the selection
    int GetSel(int nIndex) const; // > 0 when the item is selected
    int SetSel(int nIndex, BOOL bSelect = TRUE); // multiple-selection boxes; -1 is every item
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, int* rgIndex) const; // out: the selected indexes
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    int GetCaretIndex() const;
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);

    int GetText(int nIndex, LPSTR lpszBuffer) const; // the buffer must hold GetTextLen + 1 bytes
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);

    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
    int GetHorizontalExtent() const;
    void SetHorizontalExtent(int cxExtent);

    // The first item at or after nStartAfter + 1 (wrapping; -1 searches all) whose text starts
    // with (FindString) or equals (FindStringExact) lpszItem, without regard to case; LB_ERR if none.
    int FindString(int nStartAfter, LPCSTR lpszItem) const;
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCSTR lpszItem);

    // Owner-drawn boxes: the base DrawItem and MeasureItem assert (the class must draw), CompareItem
    // asserts and gives 0, DeleteItem does nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
