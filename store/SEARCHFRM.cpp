// CSearchFrame and CSearchBar: the search-results window, its bar and its searching.
#include "store/SEARCHFRM.h"

#include "app/MDITEMPL.h"
#include "app/heron.h"
#include "mapi/SearchProps.h"
#include "resource.h"
#include "store/FOLDERVW.h"
#include "store/SEARCHDOC.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Runs a search window whose results follow what is typed. Open makes the document, frame and view
// through the template, gives the document its folder and perhaps its store, then searches once.
// After that, a change in the bar goes through OnCommand and SearchSoon to a short timer, and
// Search reads the controls, stores the criteria in the document and has the views update. The
// result code then picks the status text; MAPI_E_BUSY also keeps a second timer repeating the
// search until another result comes.
IMPLEMENT_DYNCREATE(CSearchFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CSearchFrame, CMDIChildWnd)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT kBarID = 1;
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 500;
constexpr UINT_PTR kTypingTimer = 2;
// A pause in typing this long searches: a search per key would redo the table for every letter
// of a word typed quickly.
constexpr UINT kTypingMs = 150;

CString FormatString(UINT nID, long n)
{
    // The resource text serves as the printf format and must take one long; a result over 255
    // characters is cut.
    CString strFormat;
    strFormat.LoadString(nID);
    char sz[256] = "";
    std::snprintf(sz, sizeof sz, static_cast<const char*>(strFormat), n);
    return CString(sz);
}

// PR_STORE_RECORD_KEY of an object, empty when it cannot be read.
std::string StoreKey(IMAPIProp* pobj)
{
    SizedSPropTagArray(1, tags) = { 1, { PR_STORE_RECORD_KEY } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    std::string key;
    // A partly successful call can return an error entry instead of the key, so the tag is checked
    // before the bytes are read.
    if (SUCCEEDED(pobj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval))
        && pval[0].ulPropTag == PR_STORE_RECORD_KEY)
        key.assign(reinterpret_cast<const char*>(pval[0].Value.bin.lpb), pval[0].Value.bin.cb);
    MAPIFreeBuffer(pval);
    return key;
}

CString ControlText(CWnd& bar, UINT nID)
{
    CString str;
    if (CWnd* p = bar.GetDlgItem(nID))
        p->GetWindowText(str);
    return str;
}

} // namespace

BOOL CSearchBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nCode = HIWORD(wParam);
    // Goes by the notification code alone, so an edit or button added to the bar triggers searches
    // without further wiring.
    if (nCode == EN_CHANGE || nCode == BN_CLICKED) {
        if (auto* pFrame = dynamic_cast<CSearchFrame*>(GetParentFrame()))
            pFrame->SearchSoon();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSearchFrame::Open(IMAPIFolder* pfldr)
{
    if (!pfldr || !theApp.m_ptplSearch)
        return FALSE;
    auto* pDoc = dynamic_cast<CSearchDoc*>(theApp.m_ptplSearch->OpenDocumentFile(nullptr));
    if (!pDoc)
        return FALSE;
    // SetSelectedFolder takes over one reference, and the caller keeps its own. It must follow
    // OpenDocumentFile, since OnNewDocument sets the folder to null.
    pfldr->AddRef();
    pDoc->SetSelectedFolder(pfldr);
    // All folders are those of the default store, when the folder is one of its.
    if (theApp.m_pDefaultStore && StoreKey(pfldr) == StoreKey(theApp.m_pDefaultStore))
        pDoc->SetStore(theApp.m_pDefaultStore);
    CString strTitle;
    strTitle.LoadString(IDS_SEARCH_TITLE);
    char sz[512] = "";
    // Builds on the title that SetSelectedFolder has just taken from the folder's name, so it must
    // come after that call.
    std::snprintf(
        sz, sizeof sz, static_cast<const char*>(strTitle), static_cast<const char*>(pDoc->GetTitle()));
    pDoc->SetTitle(sz);
    POSITION pos = pDoc->GetFirstViewPosition();
    CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
    auto* pFrame = pView ? dynamic_cast<CSearchFrame*>(pView->GetParentFrame()) : nullptr;
    if (!pFrame)
        return FALSE;
    if (CWnd* pAll = pFrame->m_wndBar.GetDlgItem(IDC_SEARCH_ALLFOLDERS))
        pAll->EnableWindow(pDoc->CanSearchAllFolders());
    pFrame->Search();
    // Done last, so that typing starts in the words box whatever the search did to the focus.
    if (CWnd* pWords = pFrame->m_wndBar.GetDlgItem(IDC_SEARCH_WORDS))
        pWords->SetFocus();
    return TRUE;
}

BOOL CSearchFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!m_wndBar.Create(IDD_SEARCHBAR, this))
        return FALSE;
    m_wndBar.SetDlgCtrlID(kBarID);
    m_wndBar.CheckRadioButton(IDC_SEARCH_THISFOLDER, IDC_SEARCH_ALLFOLDERS, IDC_SEARCH_THISFOLDER);
    return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
}

void CSearchFrame::RecalcLayout(BOOL)
{
    CRect rc;
    GetClientRect(&rc);
    CRect rcBar(0, 0, 0, 0);
    // A layout can come before the bar has a window; rcBar then stays empty and the pane takes the
    // whole client area.
    if (m_wndBar.m_hWnd) {
        m_wndBar.GetWindowRect(&rcBar);
        m_wndBar.SetWindowPos(nullptr, 0, 0, rc.Width(), rcBar.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A client area shorter than the bar, say 40 against 60, gives the pane height 0 rather than
    // -20.
    if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pPane->SetWindowPos(nullptr, 0, rcBar.Height(), rc.Width(), std::max(0, rc.Height() - rcBar.Height()),
            SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CSearchFrame::PreTranslateMessage(MSG* pMsg)
{
    if (CMDIChildWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Only Tab goes to the dialog manager: the bar's edits take every other key themselves.
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && m_wndBar.m_hWnd
        && ::IsChild(m_wndBar.m_hWnd, pMsg->hwnd) && ::IsDialogMessage(m_wndBar.m_hWnd, pMsg);
}

CFolderView* CSearchFrame::GetResults() const
{
    return dynamic_cast<CFolderView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
}

CSearchDoc* CSearchFrame::GetSearchDoc() const
{
    CFolderView* pView = GetResults();
    return pView ? dynamic_cast<CSearchDoc*>(pView->GetDocument()) : nullptr;
}

void CSearchFrame::Search()
{
    CSearchDoc* pDoc = GetSearchDoc();
    CFolderView* pView = GetResults();
    if (!pDoc || !pView || !m_wndBar.m_hWnd)
        return;
    SSearchCriteria crit;
    crit.strWords = ControlText(m_wndBar, IDC_SEARCH_WORDS);
    crit.strFrom = ControlText(m_wndBar, IDC_SEARCH_FROM);
    crit.strTo = ControlText(m_wndBar, IDC_SEARCH_TO);
    crit.strSubject = ControlText(m_wndBar, IDC_SEARCH_SUBJECT);
    crit.strSince = ControlText(m_wndBar, IDC_SEARCH_SINCE);
    crit.strUntil = ControlText(m_wndBar, IDC_SEARCH_UNTIL);
    crit.fUnread = m_wndBar.IsDlgButtonChecked(IDC_SEARCH_UNREAD) == BST_CHECKED;
    crit.fAttach = m_wndBar.IsDlgButtonChecked(IDC_SEARCH_ATTACH) == BST_CHECKED;
    crit.fAllFolders = m_wndBar.IsDlgButtonChecked(IDC_SEARCH_ALLFOLDERS) == BST_CHECKED;
    // SetCriteria sends no update itself, so the criteria must be stored before UpdateAllViews
    // makes the views look at the document again.
    const BOOL fDates = pDoc->SetCriteria(crit);
    // The new table selects its first row; the focus stays where the user types.
    HWND hwndFocus = ::GetFocus();
    pDoc->UpdateAllViews(nullptr);
    if (hwndFocus && ::GetFocus() != hwndFocus && ::IsWindow(hwndFocus))
        ::SetFocus(hwndFocus);
    const HRESULT hr = pView->GetRestrictResult();
    const BOOL fBusy = hr == MAPI_E_BUSY;
    // Timer calls happen only when the busy state flips, so repeated busy answers leave the retry
    // timer running undisturbed.
    if (fBusy != m_fRetrying) {
        if (fBusy)
            SetTimer(kRetryTimer, kRetryMs, nullptr);
        else
            KillTimer(kRetryTimer);
        m_fRetrying = fBusy;
    }
    CString str;
    // The order of the cases matters: a failed search hides a bad date, and a bad date hides the
    // count, although the search then ran without that date.
    if (fBusy) {
        LONG lPercent = 0;
        SizedSPropTagArray(1, tags) = { 1, { PR_TLV_SEARCH_PROGRESS } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        if (theApp.m_pDefaultStore
            && SUCCEEDED(theApp.m_pDefaultStore->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval))
            && pval[0].ulPropTag == PR_TLV_SEARCH_PROGRESS)
            lPercent = pval[0].Value.l;
        MAPIFreeBuffer(pval);
        str = FormatString(IDS_SEARCH_BUILDING, lPercent);
    } else if (hr == MAPI_E_NO_SUPPORT) {
        str.LoadString(IDS_SEARCH_NOINDEX);
    } else if (FAILED(hr)) {
        str.LoadString(IDS_SEARCH_FAILED);
    } else if (!fDates) {
        str.LoadString(IDS_SEARCH_BADDATE);
    } else {
        str = FormatString(IDS_SEARCH_FOUND, long(std::max<LONG>(0, pView->GetList().GetCount())));
    }
    SetStatus(str);
}

void CSearchFrame::SetStatus(const CString& str)
{
    if (CWnd* p = m_wndBar.GetDlgItem(IDC_SEARCH_STATUS))
        p->SetWindowText(str);
}

void CSearchFrame::SearchSoon()
{
    // Setting a running timer again restarts its wait: keys at 0, 100 and 200 ms give one search
    // at about 350 ms.
    SetTimer(kTypingTimer, kTypingMs, nullptr);
}

void CSearchFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTypingTimer) {
        // Timers repeat, so this one is stopped to fire once per pause.
        KillTimer(kTypingTimer);
        Search();
    } else if (nIDEvent == kRetryTimer) {
        // Left running here; Search stops it once the result is no longer busy.
        Search();
    } else {
        CMDIChildWnd::OnTimer(nIDEvent);
    }
}

void CSearchFrame::OnDestroy()
{
    if (m_fRetrying)
        KillTimer(kRetryTimer);
    KillTimer(kTypingTimer);
    CMDIChildWnd::OnDestroy();
}
