// CCmdTarget: looking up and calling message-map entries for commands and messages, and the wait
// cursor helpers every command target has.
#include "afx/CmdTarget.h"

#include "afx/CmdUI.h"
#include "afx/WinApp.h"

// Finds the handler for a message or command by walking message maps from the object's own class
// up through its bases. Each map's entries end at a null pfn, and the first match wins, so a
// derived class's entry hides its base's. Commands go through OnCmdMsg to AfxDispatchCmdMsg, which
// runs the handler; FindMessageEntry only returns the entry for other messages. The wait-cursor
// methods do nothing when there is no application object.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // This root map holds just the end entry and has no base, so a walk that reaches it stops
    // here.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, 0, nullptr } };
    static const AFX_MSGMAP messageMap = { nullptr, &entries[0] };
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

const AFX_MSGMAP* BaseMap(const AFX_MSGMAP* pMap)
{
    return pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr;
}

} // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage) const
{
    // Command entries also need an id and a notification code to match, which this lookup is not
    // given.
    if (nMessage == WM_COMMAND)
        return nullptr;
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = BaseMap(pMap)) {
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->pfn; ++pEntry) {
            if (pEntry->nMessage == nMessage)
                return pEntry;
            // Registered messages get their number (0xC000 and up) at run time, so nSig carries
            // the address of the variable holding it.
            if (pEntry->nMessage == AFX_REGISTERED_MESSAGE && nMessage >= 0xC000
                && *reinterpret_cast<const UINT*>(pEntry->nSig) == nMessage)
                return pEntry;
        }
    }
    return nullptr;
}

BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, const AFX_MSGMAP_ENTRY* pEntry, UINT nID, int nCode, void* pExtra)
{
    AFX_MSGPARAMS params;
    params.message = WM_COMMAND;
    params.nID = nID;
    params.nCode = nCode;
    params.pExtra = pExtra;
    if (static_cast<UINT>(nCode) == CN_UPDATE_COMMAND_UI) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // Clearing the flag first lets a handler decline by setting it; the handler's return value
        // is ignored here. The flag is cleared again afterwards, so the next target does not
        // inherit it.
        pCmdUI->m_bContinueRouting = FALSE;
        pEntry->pfn(pTarget, params);
        BOOL bHandled = !pCmdUI->m_bContinueRouting;
        pCmdUI->m_bContinueRouting = FALSE;
        return bHandled;
    }
    return pEntry->pfn(pTarget, params);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = BaseMap(pMap)) {
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->pfn; ++pEntry) {
            if (pEntry->nMessage != WM_COMMAND || pEntry->nCode != static_cast<UINT>(nCode)
                || nID < pEntry->nID || nID > pEntry->nLastID)
                continue;
            // With pHandlerInfo the caller only learns who would handle the command; the handler
            // does not run.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = pEntry;
                return TRUE;
            }
            return AfxDispatchCmdMsg(this, pEntry, nID, nCode, pExtra);
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(0);
}
