// CDocTemplate: document strings, making documents and frames, and the save-all and close-all
// passes over the template's documents.
#include "afx/DocTemplate.h"

#include "afx/CreateContext.h"
#include "afx/Diagnostics.h"
#include "afx/Document.h"
#include "afx/ExtractSubString.h"
#include "afx/FrameWnd.h"

// Turns runtime classes into live documents and frames and maintains the pointer from a document
// to its template. CreateNewDocument makes the object and joins it through AddDocument;
// CreateNewFrame hands document, view class and template to LoadFrame in a CCreateContext. The
// list of documents is left to derived classes, whose GetFirstDocPosition and GetNextDoc drive the
// save-all and close-all passes.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocTemplate, CCmdTarget)
END_MESSAGE_MAP()

CDocTemplate::CDocTemplate(
    UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource)
    , m_pDocClass(pDocClass)
    , m_pFrameClass(pFrameClass)
    , m_pViewClass(pViewClass)
{
}

void CDocTemplate::LoadTemplate()
{
    // Strings already present are not loaded again, so a repeated call does no harm.
    if (m_strDocStrings.IsEmpty() && !m_strDocStrings.LoadString(m_nIDResource))
        TRACE("Warning: no document names in string for template #%d\n", int(m_nIDResource));
}

BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const
{
    // An empty substring counts as missing: with "\nMessage\n", index docName (1) gives "Message"
    // and TRUE, while windowTitle (0) gives FALSE.
    return AfxExtractSubString(rString, m_strDocStrings, int(index)) && !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    ASSERT(pDoc && pDoc->m_pDocTemplate == nullptr);
    // This pointer is what makes the document's destructor call RemoveDocument.
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    ASSERT(pDoc && pDoc->m_pDocTemplate == this);
    pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass) {
        TRACE("Error: you must override CDocTemplate::CreateNewDocument\n");
        return nullptr;
    }
    CObject* pObject = m_pDocClass->CreateObject();
    if (!pObject) {
        TRACE("Warning: dynamic create of document type %s failed\n", m_pDocClass->m_lpszClassName);
        return nullptr;
    }
    // The runtime class may name some other CObject type; such an object is deleted here because
    // nothing else holds it.
    auto* pDocument = dynamic_cast<CDocument*>(pObject);
    if (!pDocument) {
        delete pObject;
        return nullptr;
    }
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // The context lives on the stack, so its address is valid only until LoadFrame returns.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    if (!m_pFrameClass)
        return nullptr;
    CObject* pObject = m_pFrameClass->CreateObject();
    auto* pFrame = dynamic_cast<CFrameWnd*>(pObject);
    // The cast of a null object is null too, so a failed creation and a wrong type both end here;
    // deleting null does nothing.
    if (!pFrame) {
        TRACE("Warning: dynamic create of frame %s failed\n", m_pFrameClass->m_lpszClassName);
        delete pObject;
        return nullptr;
    }
    // A frame that fails to load has deleted itself (PostNcDestroy), or never had a window.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        TRACE("Warning: CDocTemplate couldn't create a frame\n");
        return nullptr;
    }
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* pDoc = GetNextDoc(pos);
        // Unmodified documents are passed over without a prompt.
        if (pDoc->IsModified() && !pDoc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL /*bEndSession*/)
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        // The next position is taken first: closing removes the document from the list.
        CDocument* pDoc = GetNextDoc(pos);
        // The document may delete itself in this call, so pDoc must not be used afterwards.
        pDoc->OnCloseDocument();
    }
}

BOOL CDocTemplate::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
