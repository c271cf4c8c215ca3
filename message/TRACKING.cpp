// The report watch, the test of a tracked sent copy, and the texts of tracking states.
#include "message/TRACKING.h"

#include "app/heron.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"

// Follows the reports on sent messages and words the outcome. Open gets a tracker, then subscribes
// to its report folder; a batch of notifications that counts refreshes the tracker before the
// callback runs, so the callback can read current rows through GetTracker. Close undoes both and
// also runs at each Open and on destruction. TrackingLine and TrackingSummary work on rows alone
// and take the state from one shared helper.
CReportWatch::~CReportWatch()
{
    Close();
}

HRESULT CReportWatch::Open(LPMDB pmdb, std::function<void()> fnChanged)
{
    Close();
    HRESULT hr = HrOpenReportTracker(pmdb, &m_ptrk);
    if (FAILED(hr)) {
        TraceMapiResult("HrOpenReportTracker", hr);
        return hr;
    }
    // Stored before Advise, so the first notification already finds it. If the folder or its table
    // can't be had, it is not called, yet Open succeeds because the tracker is there.
    m_fnChanged = std::move(fnChanged);
    LPMAPIFOLDER pfld = nullptr;
    if (FAILED(hr = m_ptrk->GetReportFolder(&pfld))) {
        TraceMapiResult("GetReportFolder", hr);
        return S_OK;
    }
    LPMAPITABLE ptbl = nullptr;
    hr = pfld->GetContentsTable(0, &ptbl);
    pfld->Release();
    if (FAILED(hr)) {
        TraceMapiResult("GetContentsTable", hr);
        return S_OK;
    }
    m_advise.Advise(ptbl, [this](ULONG cNotif, LPNOTIFICATION lpNotifications) {
        // A filed report never changes: only reports coming and going count, not read marks.
        bool fCounts = false;
        // One counting event is enough for the whole batch: a modified row plus an added row
        // passes, modified rows alone do not. The event type is tested first because info.tab
        // applies only to table events.
        for (ULONG i = 0; i < cNotif; ++i)
            fCounts = fCounts || lpNotifications[i].ulEventType != fnevTableModified
                || lpNotifications[i].info.tab.ulTableEvent != TABLE_ROW_MODIFIED;
        if (!fCounts)
            return;
        if (m_ptrk)
            m_ptrk->Refresh();
        if (m_fnChanged)
            m_fnChanged();
    });
    ptbl->Release();
    return S_OK;
}

void CReportWatch::Close()
{
    // Notifications end before the tracker is released, since their handler uses m_ptrk. The nulls
    // below let Close run repeatedly.
    m_advise.Unadvise();
    if (m_ptrk)
        m_ptrk->Release();
    m_ptrk = nullptr;
    m_fnChanged = nullptr;
}

BOOL IsTrackedSentCopy(LPMESSAGE pmsg)
{
    if (!pmsg || !theApp.m_pEntryIDSentMail || !theApp.GetMAPISession())
        return FALSE;
    SizedSPropTagArray(2, tags) = { 2, { PR_PARENT_ENTRYID, PR_MESSAGE_FLAGS } };
    ULONG cValues = 0;
    LPSPropValue pvals = nullptr;
    // A property the message lacks still yields a success code, with an error-type tag in its
    // slot; the tag tests below catch that.
    if (FAILED(pmsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pvals)))
        return FALSE;
    BOOL fSentMail = FALSE;
    ULONG ulResult = 0;
    // The session compares, because different entry ID bytes can name the same folder.
    if (pvals[0].ulPropTag == PR_PARENT_ENTRYID
        && SUCCEEDED(theApp.GetMAPISession()->CompareEntryIDs(pvals[0].Value.bin.cb,
            reinterpret_cast<LPENTRYID>(pvals[0].Value.bin.lpb), theApp.m_cbEntryIDSentMail,
            theApp.m_pEntryIDSentMail, 0, &ulResult)))
        fSentMail = ulResult != 0;
    BOOL fSent = pvals[1].ulPropTag == PR_MESSAGE_FLAGS && !(pvals[1].Value.l & MSGFLAG_UNSENT);
    MAPIFreeBuffer(pvals);
    BOOL fAsked = FALSE;
    return fSentMail && fSent && SUCCEEDED(HrAsksForReports(pmsg, &fAsked)) && fAsked;
}

namespace {

// 5 January 2026, 9:05 gives " 5/01/2026 09:05:00", the day padded with a blank. The result is
// empty when the value is not a time or can't be converted.
CString TimeText(const SPropValue& val)
{
    SYSTEMTIME st {};
    if (PROP_TYPE(val.ulPropTag) != PT_SYSTIME || !::FileTimeToSystemTime(&val.Value.ft, &st))
        return CString();
    CString str;
    str.Format("%2d/%02d/%02d %02d:%02d:%02d", int(st.wDay), int(st.wMonth), int(st.wYear), int(st.wHour),
        int(st.wMinute), int(st.wSecond));
    return str;
}

// The column count is checked before the tag, so a short row reads as waiting.
LONG StateOf(const SRow& row)
{
    return row.cValues > ULONG(itrkState) && row.lpProps[itrkState].ulPropTag == PR_TRACK_STATE
        ? row.lpProps[itrkState].Value.l
        : TRACK_WAITING;
}

} // namespace

CString TrackingLine(const SRow& row)
{
    if (row.cValues < ULONG(ctrkColumns))
        return CString();
    const SPropValue* pv = row.lpProps;
    CString strName = pv[itrkName].ulPropTag == PR_DISPLAY_NAME ? pv[itrkName].Value.lpszA : "";
    CString strWhen = TimeText(pv[itrkTime]);
    CString str;
    switch (StateOf(row)) {
    case TRACK_DELIVERED:
        str.Format(IDS_TRACK_DELIVERED, LPCSTR(strName), LPCSTR(strWhen));
        break;
    case TRACK_NOT_DELIVERED: {
        // An absent reason is passed on as 0, an absent diagnostic as -1.
        LONG lReason = pv[itrkReason].ulPropTag == PR_NDR_REASON_CODE ? pv[itrkReason].Value.l : 0;
        LONG lDiag = pv[itrkDiag].ulPropTag == PR_NDR_DIAG_CODE ? pv[itrkDiag].Value.l : -1;
        str.Format(
            IDS_TRACK_NOTDELIVERED, LPCSTR(strName), LPCSTR(strWhen), SzNonDeliveryInWords(lReason, lDiag));
        break;
    }
    case TRACK_READ:
        str.Format(IDS_TRACK_READ, LPCSTR(strName), LPCSTR(strWhen));
        break;
    case TRACK_DELETED_UNREAD:
        str.Format(IDS_TRACK_DELETEDUNREAD, LPCSTR(strName), LPCSTR(strWhen));
        break;
    default:
        str.Format(IDS_TRACK_WAITING, LPCSTR(strName));
        break;
    }
    return str;
}

CString TrackingSummary(const SRowSet& rows)
{
    if (rows.cRows == 0)
        return CString();
    int cRead = 0, cDelivered = 0, cNotDelivered = 0, cDeleted = 0;
    for (ULONG i = 0; i < rows.cRows; ++i) {
        switch (StateOf(rows.aRow[i])) {
        // A read or deleted copy must have arrived, so both count as delivered too.
        case TRACK_READ:
            ++cRead;
            ++cDelivered;
            break;
        case TRACK_DELETED_UNREAD:
            ++cDeleted;
            ++cDelivered;
            break;
        case TRACK_DELIVERED:
            ++cDelivered;
            break;
        case TRACK_NOT_DELIVERED:
            ++cNotDelivered;
            break;
        default:
            break;
        }
    }
    const int cAll = int(rows.cRows);
    CString str, strMore;
    // Read, read, delivered and not delivered give "2 of 4 read", then the failure; the third
    // delivery goes unmentioned. Failures without any delivery leave str empty, which selects the
    // standalone wording below.
    if (cRead)
        str.Format(IDS_TRACKSUM_READ, cRead, cAll);
    else if (cDelivered)
        str.Format(IDS_TRACKSUM_DELIVERED, cDelivered, cAll);
    else if (!cNotDelivered)
        str.LoadString(IDS_TRACKSUM_WAITING);
    if (cNotDelivered) {
        strMore.Format(
            str.IsEmpty() ? IDS_TRACKSUM_NONEDELIVERED : IDS_TRACKSUM_NOTDELIVERED, cNotDelivered, cAll);
        str += strMore;
    }
    if (cDeleted) {
        strMore.Format(IDS_TRACKSUM_DELETED, cDeleted);
        str += strMore;
    }
    return str;
}
