// COleDocument: the document of an OLE container. This class library has no embedded items, so it
// is a CDocument that keeps the container's shape (and an empty item list) for the program.
#pragma once

#include "afx/Document.h"

class COleDocument : public CDocument {
    DECLARE_DYNAMIC(COleDocument)
public:
    COleDocument() = default;

    // Compound files are not written by this library; the setting is kept only.
    void EnableCompoundFile(BOOL bEnable = TRUE) { m_bCompoundFile = bEnable; }
    // The embedded items: there are never any, so iteration ends at once.
    virtual POSITION GetStartPosition() const { return nullptr; }
    BOOL HasBlankItems() const { return FALSE; }

    // ID_OLE_VERB_FIRST, the Edit menu's object-verb item: the verbs of the selected item; with
    // none selected (always, here) a disabled "Object" item.
    afx_msg void OnUpdateObjectVerbMenu(CCmdUI* pCmdUI);

protected:
    BOOL m_bCompoundFile = FALSE;

    DECLARE_MESSAGE_MAP()
};
