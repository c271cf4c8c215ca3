// The menu-item CCmdUI that frames use when a popup opens.
#pragma once

#include "afx/CmdUI.h"

namespace tlv::afx {

// A menu item's state: Enable, SetCheck and SetText change item m_nIndex of m_pMenu by position.
class MenuCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCSTR lpszText) override;
};

} // namespace tlv::afx
