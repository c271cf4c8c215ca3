// CDocManager: the application's list of registered document templates and the passes over them
// (new, open, save all, close all). CWinApp holds one and offers its functions as members.
#pragma once

#include "afx/Lists.h"
#include "ole/NonCopyable.h"

class CDocTemplate;
class CDocument;

class CDocManager : private tlv::NonCopyable {
public:
    CDocManager() = default;
    // Deletes the registered templates whose m_bAutoDelete is set.
    ~CDocManager();

    void AddDocTemplate(CDocTemplate* pTemplate);
    // Deletes the registered templates whose m_bAutoDelete is set and forgets them all.
    void DeleteTemplates();
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetDocumentCount() const;
    // A new document of the only template (the first when there are several: no choice of type
    // is offered); null when there is none or it fails.
    CDocument* OnFileNew();
    // Opens lpszFileName with the first template; null when there is none or opening fails.
    CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

private:
    CPtrList m_templateList;
};
