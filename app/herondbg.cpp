// CHeronApp's debug-menu commands: Trace Options and the Heap Checking switch with its check mark.
#include "app/heron.h"

#include "diagnostics/TRACE.h"
#include "diagnostics/TRACEDLG.h"

void CHeronApp::OnDebugTraceOptions()
{
    DoTraceOptions();
}

void CHeronApp::OnDebugHeapChecking()
{
    DbgToggleHeapChecking();
}

void CHeronApp::OnUpdateDebugHeapChecking(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(fHeapChecking == 1);
}
