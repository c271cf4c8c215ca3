// CMDITemplate: a multiple-document template whose document strings come from one resource while
// its shared menu and accelerators come from another, so every document type shares the main
// frame's menu bar.
#pragma once

#include "afx/Afx.h"

class CMDITemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CMDITemplate)
public:
    // Document strings from nIDResource; menu and accelerators from nIDMenuAccel, loaded from the
    // application's resource module in place of those the base loaded for nIDResource.
    CMDITemplate(UINT nIDResource, UINT nIDMenuAccel, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
        CRuntimeClass* pViewClass);
    ~CMDITemplate() override = default;
};
