// CDocument: title and path, views and their updates, frame numbering, and the new, open, save
// and close steps with the save prompt.
#include "afx/Document.h"

#include "afx/AfxRes.h"
#include "afx/Diagnostics.h"
#include "afx/DocTemplate.h"
#include "afx/DumpContext.h"
#include "afx/FrameWnd.h"
#include "afx/MessageBox.h"
#include "afx/View.h"
#include "afx/WinApp.h"

#include <cstdio>

// Implements the document side of the document/view pair: a list of views with back pointers, the
// title and path behind the frame captions, and the steps for new, open, save and close. Adding or
// removing a view leads to OnChangedViewList, which either renumbers the frames or closes the
// document once the list is empty. Closing works through the frames, whose destruction takes the
// views off the list, and may end with the document deleting itself. Saving runs from the commands
// or the save prompt through DoFileSave or DoSave to OnSaveDocument, which a derived class
// supplies.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument()
{
    // Views that outlive the document must not call back into it.
    POSITION pos = m_viewList.GetHeadPosition();
    // The back pointers are cleared directly and not through RemoveView: its OnChangedViewList
    // would call OnCloseDocument for the emptied list and, with m_bAutoDelete set, delete this
    // object a second time.
    while (pos)
        static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL /*bAddToMRU*/)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    int slash = m_strPathName.ReverseFind('/');
    // "/docs/a.txt" has its last slash at 5, so the title is "a.txt"; without a slash the whole
    // path is the title. The temporary string from Mid lives until SetTitle returns.
    SetTitle(slash >= 0 ? LPCSTR(m_strPathName.Mid(slash + 1)) : LPCSTR(m_strPathName));
}

void CDocument::AddView(CView* pView)
{
    ASSERT(pView && pView->m_pDocument == nullptr);
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    ASSERT(pView && pView->m_pDocument == this);
    if (POSITION pos = m_viewList.Find(pView))
        m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // Must stay the last statement: when the last view has left and m_bAutoDelete is set, this
    // call deletes the document.
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        // pos already stands at the next view when OnUpdate runs, so a view that leaves the list
        // during its own update does not upset the walk.
        CView* pView = GetNextView(pos);
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::OnChangedViewList()
{
    // With m_bAutoDelete off the document outlives its last view, which OnCloseDocument relies on.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    // Mark every frame showing a visible view, number the marked ones in view order, then
    // refresh their captions; a document with one frame gives it number 0 (no ":n").
    POSITION pos = GetFirstViewPosition();
    // Two visible frames A and B, where A holds two views, are both marked -1; the second pass
    // gives A 1 and B 2, and the third refreshes each caption once.
    while (pos) {
        CView* pView = GetNextView(pos);
        if (pView->IsWindowVisible())
            if (CFrameWnd* pFrame = pView->GetParentFrame())
                pFrame->m_nWindow = -1;
    }
    int nFrames = 0;
    pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        // Only a frame still at -1 takes a number, so a second view in the same frame does not
        // count it again.
        if (pView->IsWindowVisible())
            if (CFrameWnd* pFrame = pView->GetParentFrame(); pFrame && pFrame->m_nWindow == -1)
                pFrame->m_nWindow = ++nFrames;
    }
    int iFrame = 1;
    pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView->GetParentFrame();
        // Matching against iFrame refreshes a frame only at its first view. A single frame goes
        // from 1 to 0 while iFrame becomes 2, so its further views no longer match.
        if (pFrame && pFrame->m_nWindow == iFrame) {
            if (nFrames == 1)
                pFrame->m_nWindow = 0;
            pFrame->OnUpdateFrameTitle(TRUE);
            ++iFrame;
        }
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName)
        return FALSE;
    // The file is opened only to learn whether it can be read. This comes before DeleteContents so
    // that a failed open leaves the old contents, path and modified flag as they were.
    std::FILE* f = std::fopen(lpszPathName, "rb");
    if (!f) {
        TRACE("Warning: cannot open the document file %s\n", lpszPathName);
        return FALSE;
    }
    std::fclose(f);
    DeleteContents();
    SetModifiedFlag(FALSE);
    SetPathName(lpszPathName);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR /*lpszPathName*/)
{
    TRACE("Warning: CDocument has no file format; override OnSaveDocument\n");
    return FALSE;
}

void CDocument::OnCloseDocument()
{
    // Destroying the frames removes the views; the document must survive that.
    BOOL bAutoDelete = m_bAutoDelete;
    // Otherwise removing the last view would reenter this function through OnChangedViewList and
    // delete the document while the loop still uses it.
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty()) {
        CView* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame) {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        }
        // A view without a frame (or one its frame did not take along) goes by itself.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) {
            // A view that never had a window has no window destruction to take it off the list, so
            // it is removed by hand; left there, it would be the head again on each turn of the
            // loop.
            if (pView->m_hWnd)
                pView->DestroyWindow();
            else
                RemoveView(pView);
        }
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    // No member may be touched after this, here or in callers such as OnChangedViewList and
    // OnFileClose, which return at once.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents() { }

void CDocument::Serialize(CArchive& /*ar*/) { }

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg)
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        if (pView->GetParentFrame() != pFrameArg)
            return TRUE; // another frame keeps showing the document
    }
    // Reached when no view lies in another frame, which includes a document without views.
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd* /*pFrame*/) { }

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name;
    if (m_strPathName.IsEmpty()) {
        name = m_strTitle;
        // The name in the prompt falls back from the title to the string resource and then to the
        // fixed word.
        if (name.IsEmpty() && !name.LoadString(AFX_IDS_UNTITLED))
            name = "Untitled";
    } else {
        int slash = m_strPathName.ReverseFind('/');
        name = slash >= 0 ? m_strPathName.Mid(slash + 1) : m_strPathName;
    }
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A failed save counts as a refusal, so the document stays open. Without a path the base
        // DoSave gets a null name and gives FALSE.
        return DoFileSave();
    case IDNO:
        // The modified flag stays set; the caller is merely allowed to go on and drop the changes.
        return TRUE;
    default:
        ASSERT(FALSE);
        return TRUE;
    }
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : "";
    if (newName.IsEmpty()) {
        // The base saves only under a name it is given; a document that wants to ask for one
        // overrides DoSave (the program's message document saves into its message and asks none).
        TRACE("Warning: DoSave has no file name for the document\n");
        return FALSE;
    }
    CWaitCursor wait;
    if (!OnSaveDocument(newName))
        return FALSE;
    // Path and title change only after a successful save. With bReplace FALSE the data is written
    // under newName while the document keeps its own name.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    return m_strPathName.IsEmpty() ? DoSave(nullptr) : DoSave(m_strPathName);
}

HMENU CDocument::GetDefaultMenu()
{
    return nullptr;
}

HACCEL CDocument::GetDefaultAccelerator()
{
    return nullptr;
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    // The null name is passed even when a path exists, so that an override of DoSave can tell that
    // a new name is wanted.
    DoSave(nullptr);
}

void CDocument::AssertValid() const
{
    CCmdTarget::AssertValid();
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        ASSERT(pView && pView->GetDocument() == this);
    }
}

void CDocument::Dump(CDumpContext& dc) const
{
    CCmdTarget::Dump(dc);
    dc << "\nm_strTitle = " << m_strTitle << "\nm_strPathName = " << m_strPathName
       << "\nm_bModified = " << (m_bModified ? "TRUE" : "FALSE")
       << "\nm_pDocTemplate = " << static_cast<const void*>(m_pDocTemplate);
    if (dc.GetDepth() > 0) {
        POSITION pos = GetFirstViewPosition();
        while (pos)
            dc << "\nwith view " << static_cast<const void*>(GetNextView(pos));
    }
    dc << "\n";
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The template sees only commands the document's own map left unhandled; a document without a
    // template reports them as not handled.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
