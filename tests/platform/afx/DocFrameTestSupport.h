// Helpers of the document/view and frame tests: an application object, an MDI main frame loaded
// from the program's resources, two document templates with their document and view classes, and
// the bookkeeping the tests read (commands and updates each object received).
#pragma once

#include "AfxTestSupport.h"

#include "TlvResources.h"
#include "resource.h"
#include "win/ModalHook.h"
#include "win/ResourceTable.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Rectangles and sizes in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CSize& s, std::ostream* os)
{
    *os << s.cx << "x" << s.cy;
}

// Commands of the test documents and one that no class handles.
constexpr UINT kCmdLetter = 32900; // handled by CLetterDoc
constexpr UINT kCmdParcel = 32901; // handled by CParcelDoc
constexpr UINT kCmdNowhere = 32902; // handled by nothing

class CLetterDoc : public CDocument {
    DECLARE_DYNCREATE(CLetterDoc)
public:
    ~CLetterDoc() override { ++s_nDestroyed; }
    BOOL OnNewDocument() override { return s_bFailNew ? FALSE : CDocument::OnNewDocument(); }
    // Takes what it is handed as it is; FALSE when the test says so.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override
    {
        m_pOpenedWith = lpszPathName;
        return !s_bFailOpen;
    }
    BOOL OnSaveDocument(LPCSTR lpszPathName) override
    {
        s_saved.push_back(lpszPathName ? lpszPathName : "");
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    afx_msg void OnLetter() { ++m_nLetterCommands; }

    const char* m_pOpenedWith = nullptr;
    int m_nLetterCommands = 0;
    static std::vector<std::string> s_saved; // the names saved under, by every letter and parcel
    static int s_nDestroyed;
    static BOOL s_bFailOpen;
    static BOOL s_bFailNew;

    DECLARE_MESSAGE_MAP()
};

class CParcelDoc : public CLetterDoc {
    DECLARE_DYNCREATE(CParcelDoc)
public:
    afx_msg void OnParcel() { ++m_nParcelCommands; }
    int m_nParcelCommands = 0;

    DECLARE_MESSAGE_MAP()
};

// What one view got from OnUpdate.
struct ViewUpdate {
    CView* pSender;
    LPARAM lHint;
    CObject* pHint;
};

class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)
public:
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override
    {
        m_paintSteps.push_back("prepare");
        CView::OnPrepareDC(pDC, pInfo);
    }
    void OnDraw(CDC* pDC) override { m_paintSteps.push_back(pDC ? "draw" : "draw without DC"); }
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override
    {
        m_updates.push_back({ pSender, lHint, pHint });
    }
    std::vector<ViewUpdate> m_updates;
    std::vector<std::string> m_paintSteps;
};

// Answers the next message boxes in order (IDYES, IDNO, IDCANCEL ...) and records their texts.
void AnswerMessageBoxes(std::vector<int> answers, std::vector<std::string>* pTexts);

class CTestMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CTestMainFrame)
};

// The program's resources, an application, a main frame from resource 2 and two templates: letters
// (document strings of resource 4, "Message") and parcels (resource 3, "Store"), both with the
// shared menu of resource 2 as the program's templates have.
class DocFrameTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        TlvRegisterResources();
        CLetterDoc::s_nDestroyed = 0;
        CLetterDoc::s_bFailOpen = FALSE;
        CLetterDoc::s_bFailNew = FALSE;
        CLetterDoc::s_saved.clear();
        m_app = std::make_unique<CWinApp>("DocFrameTest");
        // As AfxWinMain does: the program's module holds the resources (bitmaps need it).
        m_app->m_hInstance = ::GetModuleHandle(nullptr);
        AfxSetResourceHandle(m_app->m_hInstance);
        m_pLetters = MakeTemplate(IDR_MESSAGETYPE, RUNTIME_CLASS(CLetterDoc));
        m_pParcels = MakeTemplate(IDR_STORETYPE, RUNTIME_CLASS(CParcelDoc));
        m_app->AddDocTemplate(m_pLetters);
        m_app->AddDocTemplate(m_pParcels);
        m_pMain = new CTestMainFrame;
        ASSERT_TRUE(m_pMain->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        m_hMain = m_pMain->m_hWnd;
        m_app->m_pMainWnd = m_pMain;
        m_pMain->MoveWindow(0, 0, 800, 600);
        m_pMain->ShowWindow(SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        tlv::win::SetModalHook({});
        if (::IsWindow(m_hMain))
            ::DestroyWindow(m_hMain);
        m_app.reset(); // deletes the templates
        AfxSetResourceHandle(nullptr);
        AfxWindowTest::TearDown();
        tlv::win::ClearResourceTables();
    }
    static CMultiDocTemplate* MakeTemplate(UINT nID, CRuntimeClass* pDocClass)
    {
        auto* pTemplate
            = new CMultiDocTemplate(nID, pDocClass, RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CNoteView));
        // The program's templates share the main frame's menu and accelerators (resource 2).
        pTemplate->m_hMenuShared = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
        pTemplate->m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
        return pTemplate;
    }
    // The document's first view and that view's frame.
    static CNoteView* FirstView(CDocument* pDoc)
    {
        POSITION pos = pDoc->GetFirstViewPosition();
        return pos ? static_cast<CNoteView*>(pDoc->GetNextView(pos)) : nullptr;
    }
    static CMDIChildWnd* FrameOf(CDocument* pDoc)
    {
        return static_cast<CMDIChildWnd*>(FirstView(pDoc)->GetParentFrame());
    }
    static CString Caption(CWnd* pWnd)
    {
        CString s;
        pWnd->GetWindowText(s);
        return s;
    }
    // The MDI children in the client, counted through the window tree.
    int ChildCount() const
    {
        int n = 0;
        for (HWND h = ::GetTopWindow(m_pMain->m_hWndMDIClient); h; h = ::GetWindow(h, GW_HWNDNEXT))
            ++n;
        return n;
    }
    // A command as the menu bar sends it.
    void Command(UINT nID) { m_pMain->SendMessage(WM_COMMAND, nID, 0); }

    std::unique_ptr<CWinApp> m_app;
    CMultiDocTemplate* m_pLetters = nullptr;
    CMultiDocTemplate* m_pParcels = nullptr;
    CTestMainFrame* m_pMain = nullptr;
    HWND m_hMain = nullptr;
};
