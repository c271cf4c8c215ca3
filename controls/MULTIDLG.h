// CMultiDialog, the tabbed modal dialog: a dialog whose template holds the "Tab" control (id 1019)
// and the buttons, with pages whose controls are loaded into it lazily in the tab's page area.
#pragma once

#include "afx/Afx.h"

class CDialogPage;
class CTab;

class CMultiDialog : public CDialog {
    DECLARE_DYNAMIC(CMultiDialog)
public:
    CMultiDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CMultiDialog() override;

    // Appends the page (owned by the derived dialog) and its tab; the first page is shown at once.
    void AddPage(CDialogPage* pPage);
    // Shows page nIndex (loading it the first time); an index beyond the pages is ignored.
    void SelectPage(int nIndex);
    virtual CTab* GetTabControl();

    // The standard initialisation, then the tab control gets the dialog font and the focus.
    // FALSE: the focus is set. The derived dialog adds its pages after this.
    BOOL OnInitDialog() override;
    // Exchanges every loaded page's data (derived dialogs add their own members around it).
    void DoDataExchange(CDataExchange* pDX) override;

    HFONT m_hFont = nullptr; // the dialog's font, given to the pages' controls
    int m_iPage = 0; // the page shown
    CObArray m_adpPages; // the pages, not owned

protected:
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPageChanged();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
