// CStoreDoc: the selected folder of a store browser, its title, and the commands the document
// serves for the folder pane.
#include "store/STOREDOC.h"

#include "diagnostics/PROPDLG.h"
#include "mapisupport/OBJMGR.h"
#include "resource.h"

// Holds the folder a store window works on and serves commands for it. SetSelectedFolder releases
// the old folder, keeps the new one and takes the title from it; OpenContentsTable and the
// properties dialog then use the same pointer. Serialize stores nothing, and opening by path,
// saving and printing are refused or disabled.
IMPLEMENT_DYNCREATE(CStoreDoc, CDocument)

BEGIN_MESSAGE_MAP(CStoreDoc, CDocument)
ON_COMMAND(ID_DEBUG_OBJECTPROPERTIES, OnHelpObjProps)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrint)
END_MESSAGE_MAP()

CStoreDoc::~CStoreDoc()
{
    if (m_pfldrSel)
        SafeReleaseObject(m_pfldrSel);
}

void CStoreDoc::SetSelectedFolder(IMAPIFolder* pfldr)
{
    if (m_pfldrSel)
        SafeReleaseObject(m_pfldrSel);
    m_pfldrSel = pfldr;
    if (!pfldr) {
        SetTitle("");
        return;
    }
    TitleWithDisplayName(*this, pfldr);
}

void TitleWithDisplayName(CDocument& doc, IMAPIProp* pobj)
{
    SizedSPropTagArray(1, tagaName) = { 1, { PR_DISPLAY_NAME } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    HRESULT hr = pobj->GetProps(LPSPROPTAGARRAY_OF(tagaName), 0, &cValues, &pval);
    // A warning result also counts as success, so the tag is checked: a missing name comes back as
    // an error entry whose value is not a string.
    if (SUCCEEDED(hr) && pval && cValues >= 1 && pval[0].ulPropTag == PR_DISPLAY_NAME && pval[0].Value.lpszA)
        doc.SetTitle(pval[0].Value.lpszA);
    else
        doc.SetTitle("");
    if (SUCCEEDED(hr))
        MAPIFreeBuffer(pval);
}

HRESULT CStoreDoc::OpenContentsTable(LPMAPITABLE* pptbl)
{
    *pptbl = nullptr;
    // The out pointer was cleared above, so MAPI_E_NOT_FOUND comes with a null table.
    return m_pfldrSel ? m_pfldrSel->GetContentsTable(0, pptbl) : MAPI_E_NOT_FOUND;
}

BOOL CStoreDoc::OnNewDocument()
{
    m_pfldrSel = nullptr;
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CStoreDoc::OnOpenDocument(LPCSTR)
{
    return FALSE;
}

void CStoreDoc::Serialize(CArchive&) { }

void CStoreDoc::AssertValid() const
{
    CDocument::AssertValid();
}

void CStoreDoc::Dump(CDumpContext& dc) const
{
    CDocument::Dump(dc);
}

void CStoreDoc::OnHelpObjProps()
{
    CPropertiesDlg dlg(nullptr);
    // May be null, as the command does not require a selected folder.
    dlg.m_pObj = m_pfldrSel;
    dlg.DoModal();
}

void CStoreDoc::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}

void CStoreDoc::OnUpdateFilePrint(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}
