// The message list of the store browser's contents pane: the table view with its own painting of
// a row, one cell per shown column by the column's kind (text, message icon, date and time,
// number), unread messages bold, and rows at least as high as the icons.
#pragma once

#include "controls/TABLEVW.h"

class CFolderTableView;
class CTrackingColumn;

// Sent by the message list to its parent when selected messages are dropped on a folder of the
// tree: wParam the tree's row, lParam non-zero when Ctrl was held (copy).
#define WM_MSGTV_DROP (WM_USER + 20)

#include <vector>

// Column specification word: width in bits 0-15, kind in bits 16-23. Must match what the contents
// pane builds.
constexpr DWORD csWidthMask = 0x0000FFFF;
constexpr int csKindShift = 16;
enum : DWORD {
    ckUnsupported = 0,
    ckText = 1,
    ckMessageIcon = 2,
    ckDateTime = 3,
    ckNumber = 4,
    ckTracking = 5, // the tracking summary of the row's message (CTrackingColumn)
};
inline DWORD MakeColumnSpec(DWORD dwKind, int cxWidth)
{
    return (dwKind << csKindShift) | (DWORD(cxWidth) & csWidthMask);
}

// Draws the 16x16 glyphs of an image strip into the cells of an owner-drawn row. The memory DC is
// made at the first glyph and released with the object, at the end of the row's paint.
class CRowGlyphs {
public:
    static constexpr int kImage = 16;
    explicit CRowGlyphs(HDC hdc)
        : m_hdc(hdc)
    {
    }
    ~CRowGlyphs();
    CRowGlyphs(const CRowGlyphs&) = delete;
    CRowGlyphs& operator=(const CRowGlyphs&) = delete;
    // Blanks rc, then draws the strip's glyph at (xSrc, ySrc) at x + 4, centred in the row's height;
    // without a bitmap the cell stays blank.
    void Draw(CBitmap* pbmStrip, const RECT& rc, int x, int xSrc, int ySrc);

private:
    HDC m_hdc;
    HDC m_hdcMem = nullptr;
    HGDIOBJ m_hOldBm = nullptr;
};

// What a list adds to its answer to WM_GETDLGCODE (lParam: the message asked about) so that Enter
// reaches it in a frame that treats keys as a dialog does, instead of pressing a default button.
inline LRESULT WantEnterCode(LPARAM lParam)
{
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    return pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR)
            && (pMsg->wParam == VK_RETURN || pMsg->wParam == '\r')
        ? DLGC_WANTMESSAGE
        : 0;
}

class CMessageTableView : public CTableView {
    DECLARE_DYNAMIC(CMessageTableView)
public:
    CMessageTableView();
    ~CMessageTableView() override = default;

    // Copies cColumns (below 20) specification words and repaints.
    void SetColumnFlags(UINT cColumns, const DWORD* pacsColumns);
    UINT GetColumnCount() const { return m_cColumns; }
    DWORD GetColumnFlags(UINT i) const { return m_acsColumn[i]; }

    // The rows expect value 0 PR_ENTRYID, value 1 PR_MESSAGE_FLAGS, value i + 2 column i.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The table view's height, at least 16 pixels so that the icons fit.
    void RecalcRowHeight() override;
    void AssertValid() const override;

    ULONG GetRowHeight() const { return m_cyRow; }

    // What ckTracking cells show; null (the default): they stay empty.
    void SetTrackingColumn(CTrackingColumn* pTracking) { m_pTracking = pTracking; }

    // The tree that takes dropped messages; null (the default): no dragging.
    void SetDropTree(CFolderTableView* pTree) { m_pDropTree = pTree; }
    // The PR_ENTRYID of every selected row in row order: an ENTRYLIST in one MAPI buffer the
    // caller frees. hrNoRow when nothing is selected.
    HRESULT GetSelEntryList(LPENTRYLIST* ppList); // out: the list
    // The text a cell of kind dwKind shows for val: the string of a text column, the stored time
    // as " d/mm/yyyy hh:mm:ss" (day padded to two characters, no conversion to local time), the
    // number; empty for any other type or kind.
    static CString CellText(DWORD dwKind, const SPropValue& val);
    // The text of column i of a row as the list draws it (CellText, or the tracking summary);
    // empty for the icon column and columns without a value.
    CString RowCellText(const SRow& row, UINT i) const;

    // Enter in the store frame, which treats keys as a dialog does, reaches the list (which opens
    // the message) instead of pressing a default button.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A press on an already selected row waits for the release, so that the whole selection can
    // be dragged; a press elsewhere selects at once.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    // The tree row under a point of this control, or -1.
    int DropRowAt(CPoint point) const;
    void EndDrag();

    CFolderTableView* m_pDropTree = nullptr;
    CTrackingColumn* m_pTracking = nullptr;
    BOOL m_fPressed = FALSE; // the button went down on a row while a drag may start
    BOOL m_fDeferred = FALSE; // that press's selection waits for the release
    BOOL m_fDragging = FALSE;
    CPoint m_ptPress;

    CBitmap* m_pbmIcons; // the application's messages bitmap, not owned
    UINT m_cColumns = 0;
    DWORD m_acsColumn[20] {};

    DECLARE_MESSAGE_MAP()
};
