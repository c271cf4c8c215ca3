// CMDITemplate: swaps the base template's menu and accelerators for those of a shared resource.
#include "app/MDITEMPL.h"

IMPLEMENT_DYNAMIC(CMDITemplate, CMultiDocTemplate)

CMDITemplate::CMDITemplate(UINT nIDResource, UINT nIDMenuAccel, CRuntimeClass* pDocClass,
    CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    if (m_hMenuShared) {
        ::DestroyMenu(m_hMenuShared);
        m_hMenuShared = nullptr;
    }
    // Accelerator tables loaded from resources belong to the resource module and are not freed;
    // dropping the handle is all that releasing it means here.
    m_hAccelTable = nullptr;

    HINSTANCE hInst = AfxGetResourceHandle();
    m_hMenuShared = ::LoadMenu(hInst, MAKEINTRESOURCE(nIDMenuAccel));
    m_hAccelTable = ::LoadAccelerators(hInst, MAKEINTRESOURCE(nIDMenuAccel));
}
