// CMultiDocTemplate: a document template for any number of open documents, each in MDI child
// frames, sharing one menu and one accelerator table loaded from the template's resource id.
#pragma once

#include "afx/DocTemplate.h"
#include "afx/Lists.h"

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    // Loads the document strings, the shared menu and the accelerators of nIDResource.
    CMultiDocTemplate(
        UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    // Destroys the shared menu. Accelerator tables loaded from resources belong to the resource
    // module (another template or frame may hold the same table), so they are not freed.
    ~CMultiDocTemplate() override;

    void LoadTemplate() override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;

    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
    CPtrList m_docList;
    UINT m_nUntitledCount = 0; // numbers the default titles

protected:
    // Destroys a frame whose document failed to start, and the document with it.
    void DestroyFrameAndDocument(CFrameWnd* pFrame, CDocument* pDocument);

public:
    DECLARE_MESSAGE_MAP()
};
