// What became of a sent message at each recipient, as the message window's Tracking page and the
// Sent Mail list show it: a watch over the store's report folder that keeps a report tracker
// current, which messages are tracked, and the texts of one recipient's state and of a summary.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"
#include "mapisupport/ADVISE.h"

#include <functional>

class CReportWatch {
public:
    CReportWatch() = default;
    ~CReportWatch();
    CReportWatch(const CReportWatch&) = delete;
    CReportWatch& operator=(const CReportWatch&) = delete;

    // Opens a tracker over pmdb and advises on the contents of its report folder: after every
    // change there (a report filed, moved or deleted) the tracker is refreshed, then fnChanged runs,
    // on the window's thread. Without a report folder the tracker still answers (all waiting).
    HRESULT Open(LPMDB pmdb, std::function<void()> fnChanged);
    void Close();
    // The tracker; null until opened. Not AddRef'd.
    LPREPORTTRACKER GetTracker() const { return m_ptrk; }

private:
    CTableAdvise m_advise; // the report folder's contents
    LPREPORTTRACKER m_ptrk = nullptr;
    std::function<void()> m_fnChanged;
};

// Whether a message is tracked: a kept copy in the application's Sent Mail folder of a message
// that was sent and asked for a report.
BOOL IsTrackedSentCopy(LPMESSAGE pmsg);

// One recipient's line: "Bob Baker: read 31/12/2026 10:15:00", "zed: not delivered 31/12/2026
// 10:15:00 (The recipient's name is not known)", "Dee: waiting". prow: a row of GetTracking.
CString TrackingLine(const SRow& row);
// The summary of all rows: "3 of 4 read", "2 of 4 delivered" or "Waiting", then ", 1 not
// delivered" and ", 1 deleted unread" when there are any. Empty without rows.
CString TrackingSummary(const SRowSet& rows);
