// CABookDoc, the document of an address-book browser window: its whole state is the container
// selected in the container tree, whose display name is the window's title. It is never read from
// or written to a file.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CABookDoc : public CDocument {
    DECLARE_DYNCREATE(CABookDoc)
public:
    CABookDoc() = default;
    // Releases the selected container through the object lifetime manager.
    ~CABookDoc() override;

    // The selected container or null; no reference is added.
    IABContainer* GetSelectedContainer() const { return m_pabcSel; }
    // Makes pabc (null: none) the selected container, taking over the caller's reference, and
    // titles the document with its PR_DISPLAY_NAME (empty when it has none). Sends no update.
    void SetSelectedContainer(IABContainer* pabc);

    BOOL OnNewDocument() override;
    // An address-book document cannot be opened from a path: always FALSE.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    void Serialize(CArchive& ar) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    IABContainer* m_pabcSel = nullptr; // one reference, owned

    // Object Properties... while the container pane is active: the inspector on the selected
    // container.
    afx_msg void OnHelpObjProps();
    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFilePrint(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
