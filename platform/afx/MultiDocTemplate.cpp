// CMultiDocTemplate: the shared menu and accelerators, the list of open documents, default titles,
// and OpenDocumentFile, which leaves no window behind when the document cannot be made or opened.
#include "afx/MultiDocTemplate.h"

#include "afx/Diagnostics.h"
#include "afx/Document.h"
#include "afx/FrameWnd.h"
#include "afx/ResourceHandle.h"
#include "afx/WinApp.h"

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

BEGIN_MESSAGE_MAP(CMultiDocTemplate, CDocTemplate)
END_MESSAGE_MAP()

CMultiDocTemplate::CMultiDocTemplate(
    UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents still open must not call back into a template that is gone.
    POSITION pos = m_docList.GetHeadPosition();
    while (pos)
        static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
    m_docList.RemoveAll();
    if (m_hMenuShared)
        ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    HINSTANCE hInst = AfxGetResourceHandle();
    if (m_nIDResource != 0 && !m_hMenuShared)
        m_hMenuShared = ::LoadMenu(hInst, MAKEINTRESOURCE(m_nIDResource));
    if (m_nIDResource != 0 && !m_hAccelTable)
        m_hAccelTable = ::LoadAccelerators(hInst, MAKEINTRESOURCE(m_nIDResource));
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return m_docList.GetHeadPosition();
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (POSITION pos = m_docList.Find(pDoc))
        m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strDocName;
    if (GetDocString(strDocName, docName)) {
        CString number;
        number.Format("%d", int(m_nUntitledCount + 1));
        strDocName += number;
    } else if (!strDocName.LoadString(AFX_IDS_UNTITLED)) {
        strDocName = "Untitled";
    }
    pDocument->SetTitle(strDocName);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = CreateNewDocument();
    if (!pDocument) {
        TRACE("CDocTemplate::CreateNewDocument returned NULL\n");
        return nullptr;
    }
    // The frame's creation must not delete the document if it fails half-way.
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;
    CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
        delete pDocument;
        return nullptr;
    }

    if (lpszPathName == nullptr) {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument()) {
            TRACE("CDocument::OnNewDocument returned FALSE\n");
            // Destroying the frame destroys the views; the last one leaving closes the document.
            DestroyFrameAndDocument(pFrame, pDocument);
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        CWaitCursor wait;
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            TRACE("CDocument::OnOpenDocument returned FALSE\n");
            DestroyFrameAndDocument(pFrame, pDocument);
            return nullptr;
        }
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CMultiDocTemplate::DestroyFrameAndDocument(CFrameWnd* pFrame, CDocument* pDocument)
{
    // A document that kept no view (or is not auto-deleting) would outlive its frame: close it.
    BOOL bHasViews = pDocument->GetFirstViewPosition() != nullptr;
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pFrame->DestroyWindow();
    if (!bHasViews || !bAutoDelete) {
        POSITION pos = m_docList.Find(pDocument);
        if (pos) {
            pDocument->m_bAutoDelete = TRUE;
            pDocument->OnCloseDocument();
        }
    }
}
