// CDocManager: the registered templates and the new, open, save-all and close-all passes over them.
#include "afx/DocManager.h"

#include "afx/DocTemplate.h"

// Keeps the registered document templates in one pointer list and runs the application-wide passes
// over it. Registration order matters: new and open requests go to the head of the list, while
// counting, saving and closing visit the templates in turn and leave the documents to them. The
// list also governs lifetime, because destruction goes through DeleteTemplates, so a template with
// m_bAutoDelete set must come from new and must not be deleted elsewhere while it is registered.
CDocManager::~CDocManager()
{
    DeleteTemplates();
}

void CDocManager::DeleteTemplates()
{
    POSITION pos = m_templateList.GetHeadPosition();
    while (pos) {
        auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        if (pTemplate->m_bAutoDelete)
            delete pTemplate;
    }
    // With the list emptied, a second call, such as the destructor's after an explicit one, finds
    // nothing to delete.
    m_templateList.RemoveAll();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // A template listed twice would be deleted twice by DeleteTemplates and have its documents
    // counted twice.
    if (pTemplate && !m_templateList.Find(pTemplate))
        m_templateList.AddTail(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return m_templateList.GetHeadPosition();
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

int CDocManager::GetDocumentCount() const
{
    int nCount = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc) {
            // Called only to advance posDoc; two templates holding 2 and 3 documents give 5.
            pTemplate->GetNextDoc(posDoc);
            ++nCount;
        }
    }
    return nCount;
}

CDocument* CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty())
        return nullptr;
    // FIXME: with several templates the program's usual dialog offers a choice; this library
    // takes the first, which is what a program with one registered template gets.
    auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
    return pTemplate->OpenDocumentFile(nullptr);
}

CDocument* CDocManager::OpenDocumentFile(LPCSTR lpszFileName)
{
    if (m_templateList.IsEmpty() || !lpszFileName)
        return nullptr;
    auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
    return pTemplate->OpenDocumentFile(lpszFileName);
}

BOOL CDocManager::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}
