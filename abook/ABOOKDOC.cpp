// CABookDoc: the selected container of an address-book browser, its title, and the commands the
// document serves for the container pane.
#include "abook/ABOOKDOC.h"

#include "diagnostics/PROPDLG.h"
#include "mapisupport/OBJMGR.h"
#include "resource.h"
#include "store/STOREDOC.h"

// Holds the one piece of state the two panes share, the selected container. The container pane
// stores it with SetSelectedContainer and then calls UpdateAllViews itself; the mail-user pane
// reads it back in its OnUpdate, so the store has to come first.
IMPLEMENT_DYNCREATE(CABookDoc, CDocument)

BEGIN_MESSAGE_MAP(CABookDoc, CDocument)
ON_COMMAND(ID_DEBUG_OBJECTPROPERTIES, OnHelpObjProps)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrint)
END_MESSAGE_MAP()

CABookDoc::~CABookDoc()
{
    if (m_pabcSel)
        SafeReleaseObject(m_pabcSel);
}

void CABookDoc::SetSelectedContainer(IABContainer* pabc)
{
    // The old reference goes before the new pointer is stored, so passing the current container
    // again needs a fresh reference from the caller.
    if (m_pabcSel)
        SafeReleaseObject(m_pabcSel);
    m_pabcSel = pabc;
    if (!pabc) {
        SetTitle("");
        return;
    }
    TitleWithDisplayName(*this, pabc);
}

BOOL CABookDoc::OnNewDocument()
{
    m_pabcSel = nullptr;
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CABookDoc::OnOpenDocument(LPCSTR)
{
    return FALSE;
}

void CABookDoc::Serialize(CArchive&) { }

void CABookDoc::AssertValid() const
{
    CDocument::AssertValid();
}

void CABookDoc::Dump(CDumpContext& dc) const
{
    CDocument::Dump(dc);
}

void CABookDoc::OnHelpObjProps()
{
    CPropertiesDlg dlg(nullptr);
    // The dialog borrows the pointer, which is null when nothing is selected.
    dlg.m_pObj = m_pabcSel;
    dlg.DoModal();
}

void CABookDoc::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}

void CABookDoc::OnUpdateFilePrint(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}
