// CDocument: a document of the document/view architecture: its title and path name, the
// modified flag, its list of views and their updates, and the new/open/save/close life cycle
// driven by its template and frames. COleDocument is in afx/OleDocument.h.
#pragma once

#include "afx/CmdTarget.h"
#include "afx/Lists.h"
#include "afx/String.h"

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    // Leaves its template's list; views still attached lose their document.
    ~CDocument() override;

    // ---- Title and path ----
    const CString& GetTitle() const { return m_strTitle; }
    // Sets the title and the captions of the frames showing the document.
    virtual void SetTitle(LPCSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path name and, as the title, its last component (after the last '/').
    // bAddToMRU is accepted for the shape of the call; there is no recent-file list.
    virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // ---- Views ----
    // Attaches the view (it must have no document) and renumbers the frames.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& rPosition) const;
    // Calls OnUpdate(pSender, lHint, pHint) of every view except pSender (which may be null).
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
    // Numbers the visible frames of the document 1, 2, ... (0 when there is one) and refreshes
    // their captions ("Title:1", "Title:2").
    virtual void UpdateFrameCounts();

    // ---- Life cycle (overridables) ----
    // A fresh document: DeleteContents, no path, not modified. FALSE abandons the document.
    virtual BOOL OnNewDocument();
    // The template passes its argument here unchanged; a program may pass something that is not a
    // file name. The base checks that the file can be read, then DeleteContents, clears the
    // modified flag and takes lpszPathName as its path name. FALSE abandons the document and its
    // window.
    virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
    // The base has no file format (there is no serialization archive), so it reports failure.
    virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
    // Destroys every frame showing the document, then DeleteContents and (m_bAutoDelete) deletes it.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void Serialize(CArchive& ar);
    // Called before a frame showing the document closes; TRUE lets it close. The base asks
    // SaveModified when pFrame shows the last of the document's views.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // When modified, asks "Save Changes to %1?" (string AFX_IDP_ASK_TO_SAVE) with Yes, No and
    // Cancel: Yes saves (FALSE when saving fails), No discards, Cancel gives FALSE.
    virtual BOOL SaveModified();
    // Saves under lpszPathName (OnSaveDocument); bReplace makes it the path name. With a null or
    // empty name the base asks nothing and gives FALSE: a document that asks for a name overrides.
    virtual BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE);
    // DoSave under the current path name (a null name when there is none).
    virtual BOOL DoFileSave();
    // The menu and accelerators for the frame while the document is active; null: the template's.
    virtual HMENU GetDefaultMenu();
    virtual HACCEL GetDefaultAccelerator();
    // Called after a view joined or left; the base closes the document when its last view left.
    virtual void OnChangedViewList();

    // Commands ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS.
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    // Every view attached to the document names it as its document.
    void AssertValid() const override;
    // The title, the path name, the modified flag and (depth 1 and more) the views.
    void Dump(CDumpContext& dc) const override;

    // Routes to this document's map, then its template's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE; // delete the document when its last view closes
    BOOL m_bEmbedded = FALSE;

    DECLARE_MESSAGE_MAP()
};
