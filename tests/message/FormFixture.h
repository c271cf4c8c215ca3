// The fixture of the message form tests: the whole program started on a scratch profile (main
// frame, templates, standard resources), message windows opened through File > New or a stored
// message, and helpers that type into the form and look at its fields.
#pragma once

#include "MessageFixture.h"
#include "app/MDITEMPL.h"
#include "message/MSGVW.h"

#include <QApplication>

// Reaches the form's protected steps.
struct CMessageViewTestAccess {
    static BOOL BuildRecipientLists(CMessageView& v) { return v.BuildRecipientLists(); }
    static BOOL SaveRecipientLists(CMessageView& v) { return v.SaveRecipientLists(); }
};

class FormTest : public MessageTest {
protected:
    void SetUp() override
    {
        HeronTest::SetUp();
        DropPendingMessages();
        static char cmdLine[] = "";
        theApp.m_lpCmdLine = cmdLine;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_NE(theApp.m_ptplMessage, nullptr);
        ClearTrace();
    }

    CMDIFrameWnd* MainFrame() const { return static_cast<CMDIFrameWnd*>(theApp.m_pMainWnd); }

    // The view of the active message window, or null.
    CMessageView* ActiveForm() const
    {
        CFrameWnd* pFrame = MainFrame()->GetActiveFrame();
        if (!pFrame || pFrame == MainFrame())
            return nullptr;
        return dynamic_cast<CMessageView*>(pFrame->GetActiveView());
    }

    // The message windows open now. Every start in this process registered a template of its
    // own, and File > New uses the first one: all of them are counted.
    int FormCount() const
    {
        int c = 0;
        POSITION posTemplate = theApp.GetFirstDocTemplatePosition();
        while (posTemplate) {
            CDocTemplate* pTemplate = theApp.GetNextDocTemplate(posTemplate);
            POSITION pos = pTemplate->GetFirstDocPosition();
            while (pos) {
                pTemplate->GetNextDoc(pos);
                ++c;
            }
        }
        return c;
    }

    // A new message window through File > New.
    CMessageView* NewForm()
    {
        MainFrame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        return ActiveForm();
    }

    // A window on a stored message, opened as the store browser opens one.
    CMessageView* OpenForm(const Bytes& eid)
    {
        IMessage* pMsg = Reopen(eid);
        CDocument* pDoc = theApp.m_ptplMessage->OpenDocumentFile(reinterpret_cast<LPCSTR>(pMsg));
        EXPECT_NE(pDoc, nullptr);
        return ActiveForm();
    }

    // Puts text into a control as the user's typing would end (the control tells the form).
    static void Type(CMessageView* pView, int nID, const char* psz) { pView->SetDlgItemText(nID, psz); }
    static std::string Field(CMessageView* pView, int nID)
    {
        CString str;
        pView->GetDlgItemText(nID, str);
        return std::string(str);
    }

    // Runs a command through the view's frame as a menu or accelerator would.
    static void Command(CMessageView* pView, UINT nID)
    {
        pView->GetParentFrame()->SendMessage(WM_COMMAND, nID, 0);
    }

    // Whether the command's update handlers enable it for the active message window.
    BOOL Enabled(UINT nID)
    {
        struct CProbe : CCmdUI {
            BOOL m_bOn = FALSE;
            void Enable(BOOL bOn) override
            {
                m_bOn = bOn;
                m_bEnableChanged = TRUE;
            }
        } probe;
        probe.m_nID = nID;
        probe.DoUpdate(MainFrame()->GetActiveFrame(), TRUE);
        return probe.m_bOn;
    }

    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};
