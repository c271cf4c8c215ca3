// CStoreDoc, the document of a store browser window: its whole state is the folder selected in
// the folder tree, whose display name is the window's title. It is never read from or written to
// a file.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

// Titles doc with pobj's PR_DISPLAY_NAME; the empty title when it cannot be read or comes back as
// an error value.
void TitleWithDisplayName(CDocument& doc, IMAPIProp* pobj);

class CStoreDoc : public CDocument {
    DECLARE_DYNCREATE(CStoreDoc)
public:
    CStoreDoc() = default;
    // Releases the selected folder through the object lifetime manager.
    ~CStoreDoc() override;

    // The selected folder or null; no reference is added.
    IMAPIFolder* GetSelectedFolder() const { return m_pfldrSel; }
    // Makes pfldr (null: none) the selected folder, taking over the caller's reference, and titles
    // the document with its PR_DISPLAY_NAME (empty when it has none). Sends no update.
    void SetSelectedFolder(IMAPIFolder* pfldr);
    // What the contents pane shows of the selected folder: null for all of its messages (a
    // search-results document gives its search).
    virtual const SRestriction* GetRestriction() const { return nullptr; }
    // The table the contents pane shows: the selected folder's contents (a search of all folders
    // gives the store's). MAPI_E_NOT_FOUND without a selected folder.
    virtual HRESULT OpenContentsTable(LPMAPITABLE* pptbl);
    // Whether the rows of that table lie in several folders (each message is then deleted from its
    // own).
    virtual BOOL RowsSpanFolders() const { return FALSE; }

    BOOL OnNewDocument() override;
    // A store document cannot be opened from a path: always FALSE.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    void Serialize(CArchive& ar) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    IMAPIFolder* m_pfldrSel = nullptr; // one reference, owned

    // Object Properties... while the folder pane is active: the inspector on the selected folder.
    afx_msg void OnHelpObjProps();
    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFilePrint(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
