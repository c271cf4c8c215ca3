// COleDocument: the container document's run-time class, message map and object-verb item.
#include "afx/OleDocument.h"

#include "afx/AfxRes.h"
#include "afx/CmdUI.h"
#include "afx/String.h"

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

BEGIN_MESSAGE_MAP(COleDocument, CDocument)
ON_UPDATE_COMMAND_UI(ID_OLE_VERB_FIRST, OnUpdateObjectVerbMenu)
END_MESSAGE_MAP()

void COleDocument::OnUpdateObjectVerbMenu(CCmdUI* pCmdUI)
{
    CString strObject;
    strObject.LoadString(AFX_IDS_OBJECT_MENUITEM);
    pCmdUI->SetText(strObject.IsEmpty() ? "&Object" : static_cast<LPCSTR>(strObject));
    pCmdUI->Enable(FALSE);
}
