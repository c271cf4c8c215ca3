// The folder tree of the store browser: the hierarchy view with the columns and order every level
// carries, rows painted with indent, outline glyph, folder or store icon and a bold name for
// folders with unread mail, a left click that completes at once and a right click that rereads
// the tree keeping its open folders open.
#pragma once

#include "controls/HIERVIEW.h"

#include <functional>

// What a tree row shows, chosen by the tree that paints it from the row's values.
struct STreeRowLook {
    const char* pszName = ""; // the row's text
    CFont* pFont = nullptr;
    bool fGlyph = false; // the plus or minus sign is drawn
    int xIcon = 0; // source x of the row's picture in the tree's icons bitmap
};
using TreeRowLookFn
    = std::function<STreeRowLook(const SRow& row, const STableDescriptor& td, bool fSelected)>;

// Paints an item of a folder or container tree: reads the row from its level's table at every
// paint (the diagnostics go out under trace tag nTag), asks fnLook what it shows, and lays out the
// indent, the glyph from pbmOutline, the picture from pbmIcons, the text and the focus rectangle.
// Item iAlsoSelected (-1: none) is drawn as selected too.
void DrawTreeItem(CHierarchyView& tv, LPDRAWITEMSTRUCT lpDIS, int nTag, int cyRow, CBitmap* pbmOutline,
    CBitmap* pbmIcons, const TreeRowLookFn& fnLook, int iAlsoSelected = -1);
// Rereads every level from level 0's table, set again as root with ulRootType, expanding again
// the rows that were expanded and selecting the row that was selected, without notifying.
void RefreshTree(CHierarchyView& tv, ULONG ulRootType);

class CFolderTableView : public CHierarchyView {
    DECLARE_DYNAMIC(CFolderTableView)
public:
    CFolderTableView();
    ~CFolderTableView() override = default;

    // Columns PR_ENTRYID, PR_SUBFOLDERS, PR_DISPLAY_NAME, PR_CONTENT_UNREAD, sorted by name.
    HRESULT SetTableColumns(LPMAPITABLE ptbl) override;
    // Reads the row from its level's table at every paint; nothing is cached.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void AssertValid() const override;

    // Rereads every level from the stores table down, expanding again the rows that were
    // expanded and selecting the row that was selected, without notifying. What a right click does.
    void Refresh();

    // ---- Dragging onto folders ----
    // Shows row nIndex (-1: none) as the target of a drag under way.
    void SetDropTarget(int nIndex);
    int GetDropTarget() const { return m_iDropTarget; }
    // Opens the folder row nIndex names for writing (a store row: its IPM subtree, else its root
    // folder). The caller releases it.
    HRESULT OpenRowFolder(int nIndex, LPMAPIFOLDER* ppfldr); // out: the folder
    // The row of the store that row nIndex belongs to.
    int StoreRowOf(int nIndex) const;
    // Moves the folder of row iSource into the folder of row iTarget. Refused (FALSE, with a beep)
    // for a store row, the row itself, a row below it or a row of another store.
    BOOL MoveFolderRow(int iSource, int iTarget);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    // A folder row pressed and moved past the drag distance is dragged; released on a row it is
    // moved there.
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    void InvalidateRow(int nIndex);

    int m_iDropTarget = -1;
    int m_iDragSource = -1; // the pressed folder row while a drag may start
    BOOL m_fDragging = FALSE;
    CPoint m_ptPress;

    DECLARE_MESSAGE_MAP()
};
