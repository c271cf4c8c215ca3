// CDialogPage, one page of a tabbed host: a page name and a dialog template whose controls are
// created, when the page is first shown, as children of the host in the tab control's page area.
// The host's data exchange reaches the page's controls by id through the host window.
#pragma once

#include "afx/Afx.h"

class CDialogPage : public CObject {
    DECLARE_DYNAMIC(CDialogPage)
public:
    // nIDName: the string shown on the page's tab; nIDTemplate: the page's dialog template.
    CDialogPage(UINT nIDName, UINT nIDTemplate);
    // Releases the loaded template. The controls are the host's children and go with it.
    ~CDialogPage() override;

    // Reads the template and creates its controls as children of pHost, in template order,
    // placed at ptOffset (client coordinates of pHost) with the host's dialog units, in one run of
    // the z-order after pWndInsertAfter (null: at the top), each given pFont when it is not null
    // (the template's own font is not used). A template that cannot be found, loaded or locked is
    // traced and leaves the page unloaded (FALSE); a control that cannot be made is traced and
    // skipped.
    BOOL LoadControls(CWnd* pHost, CPoint ptOffset, CWnd* pWndInsertAfter, CFont* pFont);
    BOOL IsLoaded() const { return m_hResource != nullptr; }
    CString GetName() const;
    void ShowControls();
    void HideControls();
    // Exchanges the page's members with its controls through pDX's window (the host). The base
    // exchanges nothing.
    virtual void DoDataExchange(CDataExchange* pDX);

    UINT m_nIDName = 0;
    UINT m_nIDTemplate = 0;
    HGLOBAL m_hResource = nullptr; // the loaded template; null until the page is loaded
    int m_cControls = 0; // the template's item count
    // The controls made for the page, in creation order (window handles, pointer-sized).
    CPtrArray m_ahwndControls;

protected:
    void ShowAll(int nCmdShow);
};
