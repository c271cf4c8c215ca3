// The hierarchy view control: an owner-drawn list box showing a tree of MAPI containers built from
// hierarchy tables, one table per open level. Each item records only its level and row; a change
// in a level's table rebuilds that level, keeping the folders below it open and the selection.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CHierarchyView;

// Item data of every row. Must match what AddLevel, RescanTable and the renderers read.
constexpr DWORD hvRowMask = 0x0000FFFF; // the row's index in its level's table
constexpr int hvSlotShift = 16; // bits 16-30: the level's slot in m_aptdTables
constexpr DWORD hvSlotMask = 0x7FFF;
constexpr DWORD hvExpanded = 0x80000000; // the row's children are shown below it

inline DWORD HvItemData(int nSlot, ULONG ulRow)
{
    return (DWORD(nSlot) << hvSlotShift) | (ulRow & hvRowMask);
}
inline int HvSlot(DWORD dwData)
{
    return int((dwData >> hvSlotShift) & hvSlotMask);
}
inline ULONG HvRow(DWORD dwData)
{
    return dwData & hvRowMask;
}

// One open level: its table, the row it was expanded from, and its notification sink. The view
// owns and deletes it; Release never does.
struct STableDescriptor : public IMAPIAdviseSink {
    STableDescriptor(CHierarchyView* lpView, ULONG ulObjType, int nDepth, LPMAPITABLE ptbl, ULONG cbEntryID,
        LPENTRYID lpEntryID);
    virtual ~STableDescriptor() = default;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD_(ULONG, OnNotify)(ULONG cNotif, LPNOTIFICATION lpNotifications) override;

    ULONG m_cRef = 1;
    ULONG m_ulConn = 0;
    ULONG m_ulObjType; // MAPI_STORE or MAPI_ABCONT for the root as SetRoot got it; MAPI_FOLDER below
    BOOL m_fTagged = FALSE; // scratch of GetOpenFolderList
    int m_nDepth; // 0 for the root
    LPMAPITABLE m_ptbl; // owned, released through the object manager
    CHierarchyView* m_lpView;
    ULONG m_cbEntryID; // the row this level was expanded from; 0 for the root
    LPENTRYID m_lpEntryID; // a MAPI buffer, owned; null for the root
};

class CHierarchyView : public CListBox {
    DECLARE_DYNAMIC(CHierarchyView)
public:
    CHierarchyView();
    ~CHierarchyView() override;

    // Creates the list box with dwStyle (LBS_OWNERDRAWFIXED, no strings, LBS_NOTIFY) plus WS_VSCROLL.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Empties the view and shows ptbl (which the view takes over) as level 0 with row 0 selected,
    // without notifying. E_OUTOFMEMORY when the level cannot be added.
    HRESULT SetRoot(ULONG ulObjType, LPMAPITABLE ptbl);
    // Deletes every level and item and the held selection identifier.
    void ResetContent();
    // Adds a level of ptbl's rows at nInsert. The table and lpEntryID belong to the view from the
    // call on, also when it fails (null).
    STableDescriptor* AddLevel(
        ULONG ulObjType, int nDepth, int nInsert, LPMAPITABLE ptbl, ULONG cbEntryID, LPENTRYID lpEntryID);
    // Cancels the advise, releases the table, frees the identifier and deletes pTD. The caller
    // clears its slot.
    void DeleteTableDescriptor(STableDescriptor* pTD);
    // Opens the object row nIndex names and shows its hierarchy below it. FALSE when the row is
    // already expanded or the object or its table cannot be opened.
    BOOL ExpandRow(int nIndex);
    // Removes the row's subtree and deletes its levels. Always TRUE.
    BOOL CollapseRow(int nIndex);
    BOOL ToggleRow(int nIndex);
    void RemoveLevel(int nIndex);
    // Collapses every expanded row of a level's stretch.
    void CloseSubFolders(int nSlot);
    // Rebuilds a level's items from its table's row count; its sub-levels must be closed first.
    void RescanTable(int nSlot);
    // The entry identifiers of the rows expanded below a level (its own expanded rows included),
    // in slot order, in a MAPI buffer the caller frees. FALSE when the level shows no rows or
    // memory ran out.
    BOOL GetOpenFolderList(int nSlot, LPFLATENTRYLIST* lppList); // out: the list
    // Expands again the rows a GetOpenFolderList list names, parents before their children.
    void OpenFolderList(LPFLATENTRYLIST lpList);
    // Row nIndex's PR_ENTRYID in a new MAPI buffer. E_FAIL for an index outside the list.
    HRESULT GetRowEntryID(int nIndex, ULONG* pcb, LPENTRYID* ppEntryID, ULONG ulPropTag); // out
    // The selected row's identifier (new MAPI buffer) and its level's object type (pulObjType may
    // be null). hrNoRow when no identifier is held.
    HRESULT GetSelEntryID(ULONG* pcb, LPENTRYID* ppEntryID, ULONG* pulObjType); // out
    // The list index of the row with that identifier, or MAPI_E_NOT_FOUND.
    HRESULT FindRowEntryID(ULONG cbEntryID, LPENTRYID lpEntryID, int* pnIndex); // out: the index
    // Selects row nIndex without notifying and holds its identifier.
    void SelectRow(int nIndex);
    int IndexFromPoint(CPoint pt) const;

    virtual ULONG OnTableChanged(STableDescriptor* pTD, ULONG cNotif, LPNOTIFICATION lpNotifications);
    virtual void RecalcRowHeight();
    // Sets the level's columns (PR_ENTRYID first, as GetRowEntryID needs) and sort order.
    virtual HRESULT SetTableColumns(LPMAPITABLE ptbl);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
    void AssertValid() const override;

    // The level of an item, or null.
    STableDescriptor* LevelOf(int nIndex) const;
    int GetLevelCount() const { return m_aptdTables.GetSize(); }
    STableDescriptor* GetLevel(int nSlot) const
    {
        return static_cast<STableDescriptor*>(m_aptdTables[nSlot]);
    }
    DWORD ItemData(int nIndex) const { return DWORD(GetItemData(nIndex)); }

protected:
    // The first item of a level, or -1.
    int FirstItemOf(int nSlot) const;
    int SlotOf(const STableDescriptor* pTD) const;
    // Whether the items after row nIndex are its children.
    bool HasItemsBelow(int nIndex) const;
    // The level that expanded row nIndex opened when that level shows no rows (found by the
    // identifier it records), or null.
    STableDescriptor* EmptyLevelOf(int nIndex);
    void FreeSelEntryID();
    void DeleteSlot(int nSlot);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);

    HFONT m_hFont = nullptr;
    CPtrArray m_aptdTables;
    int m_cyRow = 16;
    int m_iRowSel = 0;
    ULONG m_cbEntryIDSel = 0;
    LPENTRYID m_lpEntryIDSel = nullptr;
    CBitmap* m_pbmIcons = nullptr;
    CBitmap* m_pbmOutline = nullptr;

    DECLARE_MESSAGE_MAP()
};
