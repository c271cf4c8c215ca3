// The watch over the Inbox that the main frame keeps: the frame's title carries the Inbox's unread
// count, and mail that arrives while no window of the program is active is announced by a desktop
// notice (the sender and subject, or the count when several arrive at once) unless the settings
// say Notify=0. Clicking the notice opens the message (several: brings the main window up).
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"
#include "mapisupport/ADVISE.h"

#include <vector>

// Posted to the frame after arrivals, so that all those of one pump make one notice.
#define WM_NEWMAIL_FLUSH (WM_USER + 40)
// The notice's callback message: wParam its id, lParam NIN_BALLOONUSERCLICK and the like.
#define WM_NEWMAIL_NOTICE (WM_USER + 41)

class CNewMailWatch {
public:
    CNewMailWatch() = default;
    ~CNewMailWatch();
    CNewMailWatch(const CNewMailWatch&) = delete;
    CNewMailWatch& operator=(const CNewMailWatch&) = delete;

    // Follows the contents of pfldr (held from now on) for pFrame, whose title is made again (its
    // OnUpdateFrameTitle, which adds DecorateTitle's count) at once and after each change of the count.
    HRESULT Start(IMAPIFolder* pfldr, CFrameWnd* pFrame);
    void Stop();

    // The frame's handlers of WM_NEWMAIL_FLUSH and WM_NEWMAIL_NOTICE.
    void OnFlush();
    void OnNoticeEvent(LPARAM lEvent);

    ULONG GetUnreadCount() const { return m_cUnread; }
    // The frame's title with the unread count after it: "Telvane - Inbox (3 unread)" for
    // "Telvane"; unchanged while nothing is unread.
    CString DecorateTitle(const CString& strTitle) const;

private:
    struct SArrival {
        std::vector<BYTE> eid;
        CString strSender;
        CString strSubject;
    };
    void OnTableEvent(const TABLE_NOTIFICATION& tab);
    void UpdateTitle();
    // Shows a notice of what arrived, or nothing when a window of the program is active or the
    // settings switched notices off.
    void Announce(const std::vector<SArrival>& arrivals);
    void OpenMessage(const std::vector<BYTE>& eid);

    IMAPIFolder* m_pfldr = nullptr;
    CTableAdvise m_advise; // the folder's contents
    CFrameWnd* m_pFrame = nullptr;
    ULONG m_cUnread = 0;
    std::vector<SArrival> m_aPending; // arrived since the last flush
    BOOL m_fFlushPosted = FALSE;
    BOOL m_fNoticeAdded = FALSE;
    std::vector<BYTE> m_eidNoticed; // the one message the shown notice names; empty for several
};

// Whether a row of the Inbox is new mail worth a notice: unread, neither a report nor the user's
// own unsent or submitted message. pvals: PR_MESSAGE_FLAGS and PR_MESSAGE_CLASS values (PT_ERROR
// when absent).
BOOL IsNoticeWorthy(const SPropValue& valFlags, const SPropValue& valClass);
