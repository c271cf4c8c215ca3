// CABookFrame, the MDI child frame of an address-book browser: a static splitter with the
// container pane on the left and the mail-user pane on the right, dialog-style keyboard
// navigation between their controls, and the show state (normal or maximized) that the next
// address-book window opens with, shared by all address-book windows and kept across runs. When
// the address book's root container cannot be opened the frame says why and offers Close.
#pragma once

#include "afx/Afx.h"

#include <memory>

class CABookFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CABookFrame)
public:
    CABookFrame();
    ~CABookFrame() override;

    // Reads "Settings"/"ABookShowCmd" (default: the current value, 1). Once, before any
    // address-book window exists.
    static void Initialize();
    // Writes the show command back when it changed since it was read or last written. Once, at exit.
    static void Terminate();

    // -1 (the template's default) opens with the remembered show command.
    void ActivateFrame(int nCmdShow = -1) override;
    // Tab and Shift+Tab between the panes' controls as in a dialog first, then the frame's
    // accelerators.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Hides the panes and shows in their place why the containers cannot be shown (hr's status
    // name) with a Close button.
    void ShowRootFailure(HRESULT hr);
    // The failure's text, or null while the panes are shown.
    CStatic* GetFailureText() { return m_pFailureText.get(); }
    CButton* GetFailureClose() { return m_pFailureClose.get(); }

    CSplitterWnd m_wndSplitter; // 1 row, 2 columns: container pane, mail-user pane
    static int m_nDefCmdShow; // SW_SHOWNORMAL or SW_SHOWMAXIMIZED
    static int m_nDefCmdShowOld; // the value last read from or written to the profile

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void LayoutFailure();

    BOOL m_fActivated = FALSE; // ActivateFrame has shown the frame once
    std::unique_ptr<CStatic> m_pFailureText;
    std::unique_ptr<CButton> m_pFailureClose;

    // Remembers maximized or restored while the frame is visible; minimizing changes nothing.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // View > Columns... is always the mail-user pane's, whichever pane has the focus.
    afx_msg void OnViewColumns();
    // File > New Recipient... is always the container pane's, whichever pane has the focus.
    afx_msg void OnFileNewRecipient();
    afx_msg void OnFailureClose();

    DECLARE_MESSAGE_MAP()
};
