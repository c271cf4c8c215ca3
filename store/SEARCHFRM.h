// CSearchFrame, the MDI child frame of a search-results window (Edit > Find... in a store
// browser): the search bar (a child dialog of IDD_SEARCHBAR) over a contents pane of its own, the
// same CFolderView as a folder's, whose table carries the search. Every change in the bar
// searches again once typing pauses; while the store builds its search index the bar says so and tries again
// until the index is ready.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CFolderView;
class CSearchDoc;

class CSearchBar : public CDialog {
public:
    CSearchBar() = default;

protected:
    // Edits and buttons tell the frame of every change.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape end nothing: the bar is not a dialog box.
    void OnOK() override { }
    void OnCancel() override { }
};

class CSearchFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CSearchFrame)
public:
    CSearchFrame() = default;
    ~CSearchFrame() override = default;

    // Opens a search-results window over pfldr (no reference taken), the words box focused.
    // FALSE when the window cannot be made.
    static BOOL Open(IMAPIFolder* pfldr);

    // Reads the bar, searches again and tells the result in the bar's status line.
    void Search();
    // Searches once typing pauses (every change of the bar calls it).
    void SearchSoon();

    CSearchBar& GetBar() { return m_wndBar; }
    CFolderView* GetResults() const;
    CSearchDoc* GetSearchDoc() const;

    void RecalcLayout(BOOL bNotify = TRUE) override;
    // Tab and Shift+Tab move through the bar's fields as in a dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void SetStatus(const CString& str);

    CSearchBar m_wndBar;
    BOOL m_fRetrying = FALSE; // a timer searches again while the index is built

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
