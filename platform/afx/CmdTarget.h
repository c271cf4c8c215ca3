// CCmdTarget, the base of every class that has a message map (windows, the application, later
// documents): command dispatch through the map and the wait-cursor helpers.
#pragma once

#include "afx/MsgMap.h"
#include "afx/Object.h"

class CCmdUI;

// Filled by OnCmdMsg when asked only whether a handler exists: the object whose map has it and
// the entry (its pfn dispatches it).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Routes a command: nCode is CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra is the CCmdUI*) or a
    // control notification code. The base looks in this object's map and its bases' maps; the
    // first entry for (nID, nCode) wins. With pHandlerInfo the handler is only looked up and
    // reported (TRUE when found), not called. Classes that route further (frames: active view,
    // its document, the template, the frame, the application) override this and call the
    // targets' OnCmdMsg in turn, this base version included. Returns TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor of the application (see CWinApp::DoWaitCursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The first entry of this object's maps (class to bases) for message nMessage (a WM_ value,
    // not WM_COMMAND), or null. Registered messages match entries of ON_REGISTERED_MESSAGE.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage) const;

    DECLARE_MESSAGE_MAP()
};

// Calls the handler of a command entry found by OnCmdMsg; for CN_UPDATE_COMMAND_UI the result is
// FALSE when the handler asked to continue routing (CCmdUI::ContinueRouting).
BOOL AfxDispatchCmdMsg(
    CCmdTarget* pTarget, const AFX_MSGMAP_ENTRY* pEntry, UINT nID, int nCode, void* pExtra);
