// CPrintingDialog: the small "Printing" window the print loop shows while pages go out, with the
// document's name, the page being printed and a Cancel button that ends the run after that page.
#pragma once

#include "afx/Wnd.h"

class CPrintingDialog : public CWnd {
    DECLARE_DYNAMIC(CPrintingDialog)
public:
    CPrintingDialog() = default;
    ~CPrintingDialog() override;

    // The window over pOwner (null: no owner); FALSE when it cannot be made.
    BOOL Create(CWnd* pOwner, LPCSTR lpszDocName);
    void SetPage(UINT nPage);
    // Cancel was pressed (or the window closed) since it was made.
    BOOL IsCancelled() const { return m_bCancelled; }
    // The window of the print run going on, or null.
    static CPrintingDialog* GetActive();

    afx_msg void OnCancel();

protected:
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hWndPage = nullptr;
    BOOL m_bCancelled = FALSE;
};
