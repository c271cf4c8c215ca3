// Message maps: the static tables that bind window messages, commands and control notifications
// to member functions, walked from a class to its bases. Each entry holds a small dispatch function
// made by its ON_ macro; the macro converts the handler to the exact member-pointer type the
// message needs, so a handler of the wrong shape does not compile.
#pragma once

#include "win/Win32.h"

class CCmdTarget;

// Marks message handlers in class declarations; it has no effect.
#define afx_msg

// Command codes that OnCmdMsg receives besides control notification codes.
#define CN_COMMAND 0 // a menu item, accelerator or button click
#define CN_UPDATE_COMMAND_UI ((UINT)(-1)) // pExtra is a CCmdUI*: report the command's state

// The pseudo message under which ON_WM_CTLCOLOR entries are filed: every WM_CTLCOLORxxx message
// reaches them, with nCtlColor = message - WM_CTLCOLORMSGBOX (the CTLCOLOR_ values).
#define WM_CTLCOLOR 0x0019
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// What a dispatch function gets: the message as sent, the command id and code for commands, the
// CCmdUI (or other extra data) of command updates, and where the handler's result goes.
struct AFX_MSGPARAMS {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0; // commands: the command or control id
    int nCode = 0; // commands: CN_ or notification code; WM_CTLCOLOR: the CTLCOLOR_ value
    void* pExtra = nullptr; // CN_UPDATE_COMMAND_UI: the CCmdUI*
    LRESULT lResult = 0; // out: the message's result
};

// Calls the entry's handler on pTarget; returns FALSE only when a handler that may decline
// (ON_COMMAND_EX) declined.
using AFX_PMSGTHUNK = BOOL (*)(CCmdTarget* pTarget, AFX_MSGPARAMS& params);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_ message, WM_COMMAND for commands and notifications, 0xC000 registered
    UINT nCode; // CN_COMMAND, CN_UPDATE_COMMAND_UI or a notification code (WM_COMMAND only)
    UINT nID; // first command or control id (WM_COMMAND only)
    UINT nLastID; // last id of a range; nID for single ids
    UINT_PTR nSig; // ON_REGISTERED_MESSAGE: the address of the UINT holding the message; else 0
    AFX_PMSGTHUNK pfn; // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root (CCmdTarget)
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Marks entries of registered messages (RegisterWindowMessage values, known only at run time).
#define AFX_REGISTERED_MESSAGE 0xC000

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    virtual const AFX_MSGMAP* GetMessageMap() const;                                                         \
                                                                                                             \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, 0, nullptr                                                                               \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] };          \
    return &messageMap;                                                                                      \
    }

// Building blocks of the ON_ macros: the target as the map's class, and a handler converted to
// exactly the member-pointer type `type` (this conversion is the compile-time shape check).
#define TLV_MSG_SELF static_cast<ThisClass*>(tlv_pTarget)
#define TLV_MSG_PMF(type, memberFxn) static_cast<type>(&ThisClass::memberFxn)
#define TLV_MSG_CALL(type, memberFxn) (TLV_MSG_SELF->*TLV_MSG_PMF(type, memberFxn))
#define TLV_MSG_THUNK(body)                                                                                  \
    [](CCmdTarget* tlv_pTarget, [[maybe_unused]] AFX_MSGPARAMS& tlv_p) -> BOOL {                             \
        body;                                                                                                \
        return TRUE;                                                                                         \
    }

// Commands (menu items, accelerators, buttons): void OnFoo().
#define ON_COMMAND(id, memberFxn)                                                                            \
    { WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), 0,                                                         \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), memberFxn)()) },

// A range of commands: void OnFoo(UINT nID).
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    { WM_COMMAND, CN_COMMAND, UINT(id), UINT(idLast), 0,                                                     \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(UINT), memberFxn)(tlv_p.nID)) },

// A command handler that may decline: BOOL OnFoo(UINT nID); FALSE lets routing go on.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    { WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), 0,                                                         \
        [](CCmdTarget* tlv_pTarget, AFX_MSGPARAMS& tlv_p) -> BOOL {                                          \
            return TLV_MSG_CALL(BOOL(ThisClass::*)(UINT), memberFxn)(tlv_p.nID);                             \
        } },

// Command state: void OnUpdateFoo(CCmdUI* pCmdUI).
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id), 0,                                               \
        TLV_MSG_THUNK(                                                                                       \
            TLV_MSG_CALL(void(ThisClass::*)(CCmdUI*), memberFxn)(static_cast<CCmdUI*>(tlv_p.pExtra))) },

#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(idLast), 0,                                           \
        TLV_MSG_THUNK(                                                                                       \
            TLV_MSG_CALL(void(ThisClass::*)(CCmdUI*), memberFxn)(static_cast<CCmdUI*>(tlv_p.pExtra))) },

// A control's WM_COMMAND notification wNotifyCode from control id: void OnFoo().
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    { WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(id), 0,                                                  \
        TLV_MSG_THUNK(TLV_MSG_CALL(void(ThisClass::*)(), memberFxn)()) },

// The standard controls' notification codes, as numbers so that the maps need no control header.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn) // BN_CLICKED
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(5, id, memberFxn) // BN_DOUBLECLICKED
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(0x0100, id, memberFxn) // EN_SETFOCUS
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(0x0200, id, memberFxn) // EN_KILLFOCUS
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn) // EN_CHANGE
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn) // LBN_SELCHANGE
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn) // LBN_DBLCLK
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn) // LBN_SETFOCUS
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(5, id, memberFxn) // LBN_KILLFOCUS
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn) // CBN_SELCHANGE
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn) // CBN_DBLCLK
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(5, id, memberFxn) // CBN_EDITCHANGE

// Any message by number: LRESULT OnFoo(WPARAM wParam, LPARAM lParam).
#define ON_MESSAGE(message, memberFxn)                                                                       \
    { UINT(message), 0, 0, 0, 0,                                                                             \
        TLV_MSG_THUNK(tlv_p.lResult                                                                          \
            = TLV_MSG_CALL(LRESULT(ThisClass::*)(WPARAM, LPARAM), memberFxn)(tlv_p.wParam, tlv_p.lParam)) },

// A message whose number is in the UINT variable nMessageVariable (from RegisterWindowMessage).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    { AFX_REGISTERED_MESSAGE, 0, 0, 0, reinterpret_cast<UINT_PTR>(&nMessageVariable),                        \
        TLV_MSG_THUNK(tlv_p.lResult                                                                          \
            = TLV_MSG_CALL(LRESULT(ThisClass::*)(WPARAM, LPARAM), memberFxn)(tlv_p.wParam, tlv_p.lParam)) },
