// CFrameWnd's caption: the frame's own title joined with the active document's title and the
// frame's number among the document's frames.
#include "afx/FrameWnd.h"

#include "afx/Document.h"

// Decides whether a frame with FWS_ADDTOTITLE shows its document, then passes the document's
// title, or null for the bare frame title, to UpdateFrameTitleForDocument, which composes the
// caption and sets it.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if ((GetStyle() & FWS_ADDTOTITLE) == 0)
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName)
{
    CString strDoc;
    if (lpszDocName) {
        strDoc = lpszDocName;
        // With title "Report" and m_nWindow 2 the document part becomes "Report:2"; at 0 or below
        // no number is added.
        if (m_nWindow > 0) {
            CString number;
            number.Format(":%d", m_nWindow);
            strDoc += number;
        }
    }
    CString text;
    if (!lpszDocName || strDoc.IsEmpty())
        text = m_strTitle;
    else if (m_strTitle.IsEmpty())
        text = strDoc;
    else if (GetStyle() & FWS_PREFIXTITLE)
        text = strDoc + " - " + m_strTitle;
    else
        text = m_strTitle + " - " + strDoc;
    // Comparing first avoids a needless caption change when nothing differs.
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}
