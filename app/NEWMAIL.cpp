// CNewMailWatch: the Inbox's unread count in the main frame's title and the notices of new mail.
#include "app/NEWMAIL.h"

#include "app/MDITEMPL.h"
#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"

namespace {

// Indexes into a row of the contents table. They must keep the order of the tags in s_ptaColumns,
// since the rows are read by position.
enum { ivalEntryID, ivalFlags, ivalClass, ivalSender, ivalSubject, cvalColumns };
SizedSPropTagArray(cvalColumns, s_ptaColumns)
    = { cvalColumns, { PR_ENTRYID, PR_MESSAGE_FLAGS, PR_MESSAGE_CLASS, PR_SENDER_NAME, PR_SUBJECT } };
constexpr UINT kNoticeID = 1;

// The whole tag is compared, type included, so a column that came back as an error gives an empty
// string instead of having its value read as a pointer.
CString StringValue(const SPropValue& val, ULONG ulPropTag)
{
    return val.ulPropTag == ulPropTag && val.Value.lpszA ? CString(val.Value.lpszA) : CString();
}

} // namespace

BOOL IsNoticeWorthy(const SPropValue& valFlags, const SPropValue& valClass)
{
    // Absent flags count as 0, which means unread, and an absent class gives an empty string, so a
    // row lacking both is still announced.
    const ULONG ulFlags = valFlags.ulPropTag == PR_MESSAGE_FLAGS ? ULONG(valFlags.Value.l) : 0;
    if (ulFlags & (MSGFLAG_READ | MSGFLAG_UNSENT | MSGFLAG_SUBMIT))
        return FALSE;
    CString strClass = StringValue(valClass, PR_MESSAGE_CLASS);
    strClass.MakeUpper();
    // Only a class that begins with the prefix is a report: "Report.IPM.Note.NDR" is found at 0
    // and refused, while "IPM.Note" gives -1 and passes.
    return strClass.Find("REPORT.") != 0;
}

CNewMailWatch::~CNewMailWatch()
{
    Stop();
}

HRESULT CNewMailWatch::Start(IMAPIFolder* pfldr, CFrameWnd* pFrame)
{
    // A second Start replaces the first watch; with a null argument the old watch is ended all the
    // same.
    Stop();
    if (!pfldr || !pFrame)
        return MAPI_E_INVALID_PARAMETER;
    m_pfldr = pfldr;
    m_pfldr->AddRef();
    m_pFrame = pFrame;
    LPMAPITABLE ptbl = nullptr;
    HRESULT hr = m_pfldr->GetContentsTable(0, &ptbl);
    if (SUCCEEDED(hr))
        hr = ptbl->SetColumns(LPSPROPTAGARRAY_OF(s_ptaColumns), 0);
    if (SUCCEEDED(hr)) {
        // The arrivals of one batch are collected first, then the title is brought up to date once
        // for the whole batch. The callback uses this object, so the advise must end before the
        // object does; Stop sees to that.
        hr = m_advise.Advise(ptbl, [this](ULONG cNotif, LPNOTIFICATION lpNotifications) {
            for (ULONG i = 0; i < cNotif; ++i)
                if (lpNotifications[i].ulEventType == fnevTableModified)
                    OnTableEvent(lpNotifications[i].info.tab);
            UpdateTitle();
        });
    } else {
        TraceMapiResult("GetContentsTable", hr);
    }
    if (ptbl)
        ptbl->Release();
    // The count is read from the folder, not the table, so it is shown even if the table could not
    // be followed.
    UpdateTitle();
    return hr;
}

void CNewMailWatch::Stop()
{
    // The icon is identified by the frame's window and kNoticeID, so it can be removed only while
    // that window exists. The frame therefore calls Stop from its OnDestroy, and the later call
    // from the destructor finds nothing left to do.
    if (m_fNoticeAdded && m_pFrame && m_pFrame->m_hWnd) {
        NOTIFYICONDATA nid {};
        nid.cbSize = sizeof nid;
        nid.hWnd = m_pFrame->m_hWnd;
        nid.uID = kNoticeID;
        ::Shell_NotifyIcon(NIM_DELETE, &nid);
    }
    m_fNoticeAdded = FALSE;
    m_advise.Unadvise();
    if (m_pfldr)
        m_pfldr->Release();
    m_pfldr = nullptr;
    m_pFrame = nullptr;
    m_aPending.clear();
    m_fFlushPosted = FALSE;
    m_cUnread = 0;
}

void CNewMailWatch::OnTableEvent(const TABLE_NOTIFICATION& tab)
{
    // A row with fewer values than the columns asked for cannot be indexed safely by position.
    if (tab.ulTableEvent != TABLE_ROW_ADDED || tab.row.cValues < cvalColumns)
        return;
    const SPropValue* pv = tab.row.lpProps;
    if (pv[ivalEntryID].ulPropTag != PR_ENTRYID || !IsNoticeWorthy(pv[ivalFlags], pv[ivalClass]))
        return;
    SArrival a;
    // The id is copied because the notification's memory is only good during the callback, and the
    // notice comes later.
    a.eid.assign(pv[ivalEntryID].Value.bin.lpb, pv[ivalEntryID].Value.bin.lpb + pv[ivalEntryID].Value.bin.cb);
    a.strSender = StringValue(pv[ivalSender], PR_SENDER_NAME);
    a.strSubject = StringValue(pv[ivalSubject], PR_SUBJECT);
    m_aPending.push_back(std::move(a));
    // One posted flush serves all arrivals until it is handled: three rows added before then make
    // one notice for three. If the post fails the flag stays FALSE and the next arrival tries
    // again.
    if (!m_fFlushPosted && m_pFrame && m_pFrame->m_hWnd)
        m_fFlushPosted = m_pFrame->PostMessage(WM_NEWMAIL_FLUSH);
}

void CNewMailWatch::OnFlush()
{
    // Cleared, and the list swapped out, before announcing, so mail arriving meanwhile starts a
    // new list and posts its own flush.
    m_fFlushPosted = FALSE;
    std::vector<SArrival> arrivals;
    arrivals.swap(m_aPending);
    if (!arrivals.empty())
        Announce(arrivals);
}

void CNewMailWatch::UpdateTitle()
{
    if (!m_pfldr || !m_pFrame || !m_pFrame->m_hWnd)
        return;
    LPSPropValue pval = nullptr;
    ULONG cUnread = 0;
    // A count that cannot be read is taken as 0.
    if (SUCCEEDED(HrGetOneProp(m_pfldr, PR_CONTENT_UNREAD, &pval)) && pval->ulPropTag == PR_CONTENT_UNREAD)
        cUnread = ULONG(pval->Value.l);
    MAPIFreeBuffer(pval);
    if (cUnread != m_cUnread) {
        // Stored before the call, because the frame's title update reads the count back through
        // GetUnreadCount and DecorateTitle.
        m_cUnread = cUnread;
        m_pFrame->OnUpdateFrameTitle(TRUE);
    }
}

CString CNewMailWatch::DecorateTitle(const CString& strTitle) const
{
    if (!m_cUnread)
        return strTitle;
    CString str;
    str.Format(IDS_UNREADTITLE, LPCSTR(strTitle), int(m_cUnread));
    return str;
}

void CNewMailWatch::Announce(const std::vector<SArrival>& arrivals)
{
    // GetActiveWindow is null when no window of this thread is active. Arrivals skipped here have
    // already left the pending list and are not announced later.
    if (!m_pFrame || !m_pFrame->m_hWnd || ::GetActiveWindow() != nullptr)
        return;
    if (theApp.GetProfileInt("Settings", "Notify", 1) == 0)
        return;
    NOTIFYICONDATA nid {};
    nid.cbSize = sizeof nid;
    nid.hWnd = m_pFrame->m_hWnd;
    nid.uID = kNoticeID;
    nid.uFlags = NIF_MESSAGE | NIF_INFO | NIF_TIP;
    nid.uCallbackMessage = WM_NEWMAIL_NOTICE;
    nid.dwInfoFlags = NIIF_INFO;
    CString strTitle, strText;
    if (arrivals.size() == 1) {
        strTitle.Format(IDS_NEWMAIL_ONE, LPCSTR(arrivals[0].strSender));
        strText = arrivals[0].strSubject;
        // An empty text would make the shell show no balloon, so a message without a subject gets
        // a substitute.
        if (strText.IsEmpty())
            strText.LoadString(IDS_UNTITLED);
        m_eidNoticed = arrivals[0].eid;
    } else {
        strTitle.Format(IDS_NEWMAIL_MANY, int(arrivals.size()));
        strText.LoadString(IDS_NEWMAIL_MANYBODY);
        m_eidNoticed.clear();
    }
    // The frame's own title is the program's name.
    ::lstrcpyn(nid.szTip, m_pFrame->GetTitle(), int(sizeof nid.szTip));
    ::lstrcpyn(nid.szInfoTitle, strTitle, int(sizeof nid.szInfoTitle));
    ::lstrcpyn(nid.szInfo, strText, int(sizeof nid.szInfo));
    // The first notice adds the icon and later ones change it. A failed add leaves the flag FALSE,
    // so the next notice adds again.
    if (::Shell_NotifyIcon(m_fNoticeAdded ? NIM_MODIFY : NIM_ADD, &nid))
        m_fNoticeAdded = TRUE;
    else
        DebugTraceFn("Shell_NotifyIcon failed: no notification service\n");
}

void CNewMailWatch::OnNoticeEvent(LPARAM lEvent)
{
    if (lEvent != NIN_BALLOONUSERCLICK || !m_pFrame)
        return;
    if (m_pFrame->IsIconic())
        m_pFrame->ShowWindow(SW_RESTORE);
    m_pFrame->SetForegroundWindow();
    if (!m_eidNoticed.empty())
        OpenMessage(m_eidNoticed);
}

void CNewMailWatch::OpenMessage(const std::vector<BYTE>& eid)
{
    if (!m_pfldr || !theApp.m_ptplMessage)
        return;
    LPMESSAGE pmsg = nullptr;
    ULONG ulType = 0;
    HRESULT hr
        = m_pfldr->OpenEntry(ULONG(eid.size()), reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(eid.data())),
            nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pmsg));
    if (FAILED(hr)) {
        // Deleted or moved since the notice was shown.
        TraceMapiResult("OpenEntry", hr);
        return;
    }
    // Nothing takes over an object of another type, so its reference is released here.
    if (ulType != MAPI_MESSAGE) {
        pmsg->Release();
        return;
    }
    // The message document takes over the reference.
    theApp.m_ptplMessage->OpenDocumentFile(reinterpret_cast<LPCSTR>(pmsg));
}
