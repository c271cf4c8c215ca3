// CTrackingColumn: the summaries of tracked sent messages, cached until the reports change.
#include "store/TRACKCOL.h"

#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"

HRESULT CTrackingColumn::Open(LPMDB pmdb, CWnd* pwndList)
{
    Close();
    m_pmdb = pmdb;
    return m_watch.Open(pmdb, [this, pwndList] {
        m_cache.clear();
        if (pwndList && pwndList->m_hWnd)
            pwndList->Invalidate(TRUE);
    });
}

void CTrackingColumn::Close()
{
    m_watch.Close();
    m_cache.clear();
    m_pmdb = nullptr;
}

CString CTrackingColumn::SummaryFor(const SPropValue& val)
{
    if (val.ulPropTag != PR_ENTRYID || !m_pmdb || !m_watch.GetTracker())
        return CString();
    std::string eid(reinterpret_cast<const char*>(val.Value.bin.lpb), val.Value.bin.cb);
    if (auto it = m_cache.find(eid); it != m_cache.end())
        return it->second;
    CString str;
    ULONG ulType = 0;
    LPMESSAGE pmsg = nullptr;
    if (SUCCEEDED(m_pmdb->OpenEntry(val.Value.bin.cb, reinterpret_cast<LPENTRYID>(val.Value.bin.lpb), nullptr,
            0, &ulType, reinterpret_cast<LPUNKNOWN*>(&pmsg)))) {
        LPSRowSet prws = nullptr;
        if (ulType == MAPI_MESSAGE && IsTrackedSentCopy(pmsg)) {
            HRESULT hr = m_watch.GetTracker()->GetTracking(pmsg, &prws);
            if (SUCCEEDED(hr)) {
                str = TrackingSummary(*prws);
                FreeRowSet(prws);
            } else {
                TraceMapiResult("GetTracking", hr);
            }
        }
        pmsg->Release();
    }
    m_cache[eid] = str;
    return str;
}
