// The framework's own application commands (ID_APP_EXIT) that the frames route to the
// application after its message map, and the menu-item CCmdUI the frames use.
#pragma once

#include "afx/CmdTarget.h"
#include "afx/CmdUI.h"

class CWinApp;

namespace tlv::afx {

// ID_APP_EXIT reaches CWinApp::OnAppExit here when the application's map does not take it.
BOOL RouteAppFrameworkCommand(
    CWinApp* pApp, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

// A menu item's state: Enable, SetCheck and SetText change item m_nIndex of m_pMenu by position.
class MenuCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCSTR lpszText) override;
};

} // namespace tlv::afx
