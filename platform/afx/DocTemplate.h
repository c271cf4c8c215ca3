// CDocTemplate: what ties a document class to its frame and view classes and its document strings,
// and makes, opens and lists documents of that kind. CMultiDocTemplate (afx/MultiDocTemplate.h)
// is the kind for MDI child frames.
#pragma once

#include "afx/CmdTarget.h"
#include "afx/Position.h"
#include "afx/String.h"

class CDocument;
class CFrameWnd;
struct CRuntimeClass;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The substrings of the document-string resource, separated by '\n'.
    enum DocStringIndex {
        windowTitle, // the main frame's title (SDI only)
        docName, // the base of default titles ("Message" gives "Message1")
        fileNewName, // the type's name in a File New choice
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    // Loads nothing yet: the derived constructors call LoadTemplate.
    CDocTemplate(
        UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CDocTemplate() override = default;

    // Reads the document strings from string resource m_nIDResource.
    virtual void LoadTemplate();
    // Substring index of the document strings; FALSE (and an empty string) when it is missing or empty.
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    // Joins the document to this template (it must have none) and leaves it.
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    // A new document of m_pDocClass, added to this template; null when the class cannot be made.
    virtual CDocument* CreateNewDocument();
    // A new frame of m_pFrameClass loaded from m_nIDResource with a view of m_pViewClass on pDoc;
    // null when the frame cannot be made (it has then deleted itself).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // The frame's InitialUpdateFrame.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // SaveModified of each document in turn; FALSE as soon as one refuses.
    virtual BOOL SaveAllModified();
    // OnCloseDocument of every document.
    virtual void CloseAllDocuments(BOOL bEndSession);
    // A null path makes a new document (OnNewDocument); any other value goes unchanged to
    // OnOpenDocument, so a caller may hand over something that is not a file name. The template
    // does not set the path name from it. Null when that fails; no window is left behind.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    // The title of a new document: docName followed by a number.
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    BOOL m_bAutoDelete = TRUE; // the application deletes registered templates at exit

    DECLARE_MESSAGE_MAP()
};
