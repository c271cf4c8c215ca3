// CMultiView, the tabbed form view: a view made from a dialog template (with the "Tab" control,
// id 1019, and whatever else is always shown) whose pages' controls are loaded into it lazily,
// so that its data exchange and the dialog keyboard interface span the form and the shown page.
#pragma once

#include "afx/Afx.h"

class CDialogPage;
class CTab;

class CMultiView : public CView {
    DECLARE_DYNAMIC(CMultiView)
public:
    // The host template by name, or by integer id (kept as an integer resource name).
    explicit CMultiView(LPCSTR lpszTemplateName);
    explicit CMultiView(UINT nIDTemplate);
    ~CMultiView() override;

    // Creates the view as a modeless child dialog of pParentWnd from the host template, the
    // object attached during the creation (which pContext joins to its document), then sets the
    // border from dwStyle, the id, the tab control's font, the position and visibility. FALSE when
    // the dialog cannot be made; a view without a window is left to its frame to delete.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

    // Appends the page (owned by the derived view) and its tab; the first page is shown at once.
    void AddPage(CDialogPage* pPage);
    // Shows page nIndex (loading it the first time); an index beyond the pages is ignored.
    void SelectPage(int nIndex);
    virtual CTab* GetTabControl();

    // Exchanges every loaded page's data (derived views add their own members around it).
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the controls from the members.
    void OnInitialUpdate() override;
    // Offers keys to the view's frame and the main frame (accelerators), then to the dialog
    // keyboard interface of the view; nothing in help mode.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The controls draw themselves.
    void OnDraw(CDC* pDC) override;

    LPCSTR m_lpszTemplateName = nullptr;
    CCreateContext* m_pCreateContext = nullptr; // only while the window is being made
    HFONT m_hFont = nullptr; // the font the view got with WM_SETFONT
    int m_iPage = 0; // the page shown
    CObArray m_adpPages; // the pages, not owned

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPageChanged();
    // The application's dialog colours for the form, its labels and buttons, as a dialog has them.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()
};
