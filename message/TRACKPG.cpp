// CTrackingPage: following a sent message's reports and listing the recipients' states.
#include "message/TRACKPG.h"

#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"
#include "resource.h"

// Keeps one sent message's tracking as text and shows it in a list box. Track holds the message
// and opens the watch with Reload as its callback; Reload rebuilds the lines, whether or not the
// page is loaded, and DoDataExchange lists them on loading.
CTrackingPage::CTrackingPage()
    : CDialogPage(IDS_TRACKINGPAGE, IDD_TRACKINGPAGE)
{
}

CTrackingPage::~CTrackingPage()
{
    StopTracking();
}

HRESULT CTrackingPage::Track(LPMDB pmdb, LPMESSAGE pmsg, CWnd* pHost)
{
    StopTracking();
    m_pmsg = pmsg;
    m_pmsg->AddRef();
    m_pHost = pHost;
    HRESULT hr = m_watch.Open(pmdb, [this] { Reload(); });
    // The watch reports only later changes, so the first read happens here; without a tracker it
    // just leaves the lines empty.
    Reload();
    return hr;
}

void CTrackingPage::StopTracking()
{
    // Closed first, so that no callback reaches Reload while the message is being released.
    m_watch.Close();
    if (m_pmsg)
        m_pmsg->Release();
    m_pmsg = nullptr;
    m_pHost = nullptr;
}

void CTrackingPage::Reload()
{
    // Cleared up front, so a failed read leaves no outdated lines here.
    m_astrLines.RemoveAll();
    m_strSummary.Empty();
    LPREPORTTRACKER ptrk = m_watch.GetTracker();
    if (!ptrk || !m_pmsg)
        return;
    LPSRowSet prws = nullptr;
    HRESULT hr = ptrk->GetTracking(m_pmsg, &prws);
    if (FAILED(hr)) {
        TraceMapiResult("GetTracking", hr);
        return;
    }
    for (ULONG i = 0; i < prws->cRows; ++i)
        m_astrLines.Add(TrackingLine(prws->aRow[i]));
    m_strSummary = TrackingSummary(*prws);
    FreeRowSet(prws);
    if (IsLoaded() && m_pHost)
        FillList(m_pHost);
}

void CTrackingPage::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate)
        FillList(pDX->m_pDlgWnd);
}

void CTrackingPage::FillList(CWnd* pHost)
{
    auto* plb = static_cast<CListBox*>(pHost->GetDlgItem(IDC_TRACKLIST));
    if (!plb)
        return;
    plb->ResetContent();
    for (int i = 0; i < m_astrLines.GetSize(); ++i)
        plb->AddString(m_astrLines[i]);
}
