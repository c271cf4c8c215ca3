// The tracking column of the store browser's message list: for each kept sent message that asked
// for reports, the summary of what became of it ("3 of 4 read"), read once per message and again
// after the report folder changes. The Sent Mail folder shows the column of its own accord.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"
#include "message/TRACKING.h"

#include <map>
#include <string>

// A column no store holds: the message list draws the row's tracking summary in its place.
#define PR_TRACK_SUMMARY PROP_TAG(PT_STRING8, 0x6711)

class CTrackingColumn {
public:
    // Follows the reports of pmdb, whose messages the rows are; pwndList is repainted after each
    // change of the report folder.
    HRESULT Open(LPMDB pmdb, CWnd* pwndList);
    void Close();
    // The summary of the message whose PR_ENTRYID is val; empty when it is no tracked sent copy
    // (or cannot be read).
    CString SummaryFor(const SPropValue& val);

private:
    CReportWatch m_watch;
    LPMDB m_pmdb = nullptr; // not held: the application's store, open for the whole run
    std::map<std::string, CString> m_cache; // by entry identifier (its bytes)
};
