// CToolBox: the main frame's toolbar. It is a CToolBar that adds nothing the program uses.
#pragma once

#include "afx/Afx.h"

class CToolBox : public CToolBar {
    DECLARE_DYNAMIC(CToolBox)
public:
    CToolBox() = default;
};
