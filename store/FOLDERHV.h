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
void DrawTreeItem(CHierarchyView& tv, LPDRAWITEMSTRUCT lpDIS, int nTag, int cyRow, CBitmap* pbmOutline,
    CBitmap* pbmIcons, const TreeRowLookFn& fnLook);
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

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
