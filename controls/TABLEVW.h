// The table view control: a list of equal-height rows over one MAPI table that fetches only the
// rows it paints, with approximate scrolling, single or extended selection kept as bookmark ranges
// (CSelection), list-box notifications to its parent and repaint on table notifications.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

#include <memory>

// The status the table controls give for a selection or a row that does not exist.
constexpr HRESULT hrNoRow = static_cast<HRESULT>(0x80040002);

// One run of consecutive selected rows: offsets m_lStart..m_lEnd (inclusive) counted from m_bk.
class CSelectionRange : public CObject {
    DECLARE_DYNAMIC(CSelectionRange)
public:
    CSelectionRange(BOOKMARK bk, LONG lStart, LONG lEnd)
        : m_bk(bk)
        , m_lStart(lStart)
        , m_lEnd(lEnd)
    {
    }

    void AssertValid() const override;
    // "[bookmark] start to end".
    void Dump(CDumpContext& dc) const override;

    BOOKMARK m_bk;
    LONG m_lStart;
    LONG m_lEnd;
};

// The selected rows of a table view: CSelectionRange runs the selection owns, in the order they
// were created (not row order). Every run carries the same bookmark, the view's origin. After each
// Add and Remove, runs that overlap or touch have been merged by NormalizeRanges.
class CSelection : public CObArray {
    DECLARE_DYNAMIC(CSelection)
public:
    CSelection() = default;
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;
    ~CSelection() override;

    // Adds the rows lStart..lEnd: widens the first run whose neighbour row lies in them, else
    // appends a run; then merges. E_OUTOFMEMORY (the list unchanged) when a run cannot be made.
    HRESULT Add(BOOKMARK bk, LONG lStart, LONG lEnd);
    // Takes lStart..lEnd out of every run, splitting a run that holds them strictly inside. S_OK.
    HRESULT Remove(BOOKMARK bk, LONG lStart, LONG lEnd);
    // Clear, then Add.
    HRESULT Set(BOOKMARK bk, LONG lStart, LONG lEnd);
    HRESULT Clear();
    BOOL IsSelected(BOOKMARK bk, LONG lOffset) const;
    // The first run's bookmark and start (the oldest run, not the lowest row); FALSE, outputs
    // untouched, when nothing is selected.
    BOOL GetSingleSelection(BOOKMARK* pbk, LONG* plOffset) const; // out: bookmark, offset
    // One pass that merges each run with the later runs it overlaps or touches.
    void NormalizeRanges();

    void AssertValid() const override;

    CSelectionRange* RangeAt(int i) const { return static_cast<CSelectionRange*>(GetAt(i)); }
};

class CTableView : public CWnd {
    DECLARE_DYNAMIC(CTableView)
public:
    CTableView();
    ~CTableView() override;

    // Creates the control as a child with dwStyle (LBS_NOTIFY, LBS_EXTENDEDSEL,
    // LBS_DISABLENOSCROLL steer it) plus WS_VSCROLL.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Registers the window class "TableView", so dialog templates can hold the control: a window
    // of that class gets a CTableView of its own, which deletes itself when the window is gone.
    static BOOL RegisterControlClass();

    // Shows ptbl (null: none) from its first row, with row 0 focused and selected (the parent gets
    // LBN_SELCHANGE). The control holds one reference and advises for table notifications.
    HRESULT SetTable(LPMAPITABLE ptbl);
    // The table shown, without a new reference.
    HRESULT GetTable(LPMAPITABLE* pptbl) const; // out: the table or null
    // Single-selection views: the selected row. hrNoRow (outputs untouched) when none.
    HRESULT GetSelIndex(BOOKMARK* pbk, LONG* plOffset); // out: bookmark, offset
    // Makes the row (clamped to the table) the focus row and the only selected one, without
    // notifying the parent; fScroll non-zero also brings it into view.
    HRESULT SetSelIndex(BOOKMARK bk, LONG lOffset, BOOL fScroll);
    // One binary column (ulPropTag, normally PR_ENTRYID) of the selected row, in a new MAPI buffer
    // the caller frees. hrNoRow when there is no such row, MAPI_E_NOT_FOUND when it lacks the
    // column; otherwise the first failing call's status, with nothing left allocated.
    HRESULT GetSelEntryID(ULONG* pcb, LPENTRYID* ppEntryID, ULONG ulPropTag); // out: count, bytes
    // The table's row count; -1 without a table or when the table cannot say.
    LONG GetCount();
    LONG GetTopIndex() const { return m_lTopIndex; }
    // The offset of the row under a client point, or -1 when no row is there.
    LONG IndexFromPoint(CPoint pt);
    ULONG OnTableNotification(ULONG cNotif, LPNOTIFICATION lpNotifications);

    // Draws one row (itemData is the row's SRow, valid only during the call): the first column as
    // text in the selection colours, with a focus rectangle for ODS_FOCUS.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // Sets m_cyRow from the font's character height.
    virtual void RecalcRowHeight();

    void AssertValid() const override;
    WNDPROC* GetSuperWndProcAddr() override;
    void PostNcDestroy() override;

    // The notification sink the table is given; a member of the control, never deleted by Release.
    class CMAPIAdviseSink : public IMAPIAdviseSink {
    public:
        STDMETHOD(QueryInterface)(REFIID riid, void** ppvObj) override;
        STDMETHOD_(ULONG, AddRef)() override;
        STDMETHOD_(ULONG, Release)() override;
        STDMETHOD_(ULONG, OnNotify)(ULONG cNotif, LPNOTIFICATION lpNotifications) override;

        CTableView* m_pParent = nullptr;
        ULONG m_cRef = 1;
    };

protected:
    void AdjustSelection(BOOKMARK bk, LONG lOffset, BOOL fCtrl, BOOL fShift);
    void InvalidateRow(BOOKMARK bk, LONG lOffset);
    BOOL IsRowVisible(BOOKMARK bk, LONG lOffset) const;
    BOOL IsEntireRowVisible(BOOKMARK bk, LONG lOffset) const;
    HRESULT GetRowRect(BOOKMARK bk, LONG lOffset, LPRECT lpRect) const; // out: the row's rectangle
    void NotifySelChange();
    void ScrollBy(LONG cRows);
    void ScrollTo(UINT nPos);
    void ScrollToRow(BOOKMARK bk, LONG lOffset, LONG lDelta);
    void SnapScrollToEnds();
    void UpdateScrollBar();
    void UpdateScrollBarPos();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnDestroy();

    // Cancels the advise and releases the table (and the view's own bookmark on it).
    void ReleaseTable();
    // The client height in whole rows (0 when m_cyRow is 0).
    LONG VisibleRows() const;
    // Moves the view's origin back to the first row: frees the bookmark ScrollTo made and puts the
    // top, the focus, the anchor and the selection on offsets counted from BOOKMARK_BEGINNING.
    void ResetOrigin();
    void Notify(WORD wCode);

    DWORD m_dwStyle = 0;
    HFONT m_hFont = nullptr;
    LPMAPITABLE m_ptbl = nullptr;
    ULONG m_ulConn = 0;
    BOOKMARK m_bkView = BOOKMARK_BEGINNING;
    LONG m_lTopIndex = 0;
    BOOL m_fHasFocus = FALSE;
    BOOKMARK m_bkFocus = BOOKMARK_BEGINNING;
    LONG m_lFocus = 0;
    BOOKMARK m_bkAnchor = BOOKMARK_BEGINNING;
    LONG m_lAnchor = 0;
    ULONG m_cyRow = 0;
    ULONG m_cRows = 1;
    CSelection m_sel;
    std::unique_ptr<BYTE[]> m_afSelVisible; // m_cRows entries, or absent
    BOOL m_fCreatedByClassName = FALSE;
    CMAPIAdviseSink m_AdviseSink;

    static WNDPROC m_pfnSuperWndProc;

    friend LRESULT CALLBACK FirstMsgOnlyWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    friend struct TableViewTestAccess;
    DECLARE_MESSAGE_MAP()
};
