// CWinApp's document functions (over its CDocManager) and the framework's application commands
// File New, File Open and Exit.
#include "afx/WinApp.h"

#include "afx/AfxRes.h"
#include "afx/DocTemplate.h"
#include "afx/FileDialog.h"
#include "afx/Wnd.h"

// Passes the application's document calls straight to m_docManager, so the code here adds no
// document handling of its own. File Open puts a dialog in front of OpenDocumentFile, and Exit
// only asks the main window to close.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    m_docManager.AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_docManager.GetFirstDocTemplatePosition();
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return m_docManager.GetNextDocTemplate(pos);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    return m_docManager.OpenDocumentFile(lpszFileName);
}

BOOL CWinApp::SaveAllModified()
{
    return m_docManager.SaveAllModified();
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    m_docManager.CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew()
{
    m_docManager.OnFileNew();
}

void CWinApp::OnFileOpen()
{
    // OFN_FILEMUSTEXIST makes the dialog refuse a name with no file behind it; on Cancel nothing
    // is opened.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnAppExit()
{
    // SendMessage returns once WM_CLOSE has been handled, which need not mean that the window has
    // closed.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}
