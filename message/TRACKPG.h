// CTrackingPage, the message window's "Tracking" page on a kept sent copy that asked for reports:
// one line per recipient with what became of the message there, taken from the reports filed for
// it and brought up to date whenever a report arrives while the window is open.
#pragma once

#include "controls/DIALOGPG.h"
#include "message/TRACKING.h"

class CTrackingPage : public CDialogPage {
public:
    CTrackingPage();
    ~CTrackingPage() override;

    // Starts following pmsg (a message of pmdb, held by the page from now on) for the page in
    // pHost: the lines are read now and again after each change of the report folder.
    HRESULT Track(LPMDB pmdb, LPMESSAGE pmsg, CWnd* pHost);
    void StopTracking();
    // Reads the message's tracking rows into the lines, and shows them when the page is loaded.
    void Reload();

    // Loading: the lines into the list (control IDC_TRACKLIST). The page stores nothing.
    void DoDataExchange(CDataExchange* pDX) override;

    CStringArray m_astrLines; // one per recipient, in the tracker's order
    CString m_strSummary; // of all lines, as the Sent Mail list shows it

protected:
    void FillList(CWnd* pHost);

    CReportWatch m_watch;
    LPMESSAGE m_pmsg = nullptr; // held
    CWnd* m_pHost = nullptr;
};
