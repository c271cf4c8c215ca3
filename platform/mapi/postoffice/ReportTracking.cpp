// The report tracker: an index of a store's report folder by correlation key, read once per
// refresh, and the reports it finds for a message read once each (a filed report does not change).
#include "mapi/postoffice/ReportTracking.h"

#include "mapi/ComObject.h"
#include "mapi/MapiFlags.h"
#include "mapi/Memory.h"
#include "mapi/postoffice/ReportFiling.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/postoffice/detail/Owners.h"
#include "mapi/postoffice/detail/SpoolerSupport.h"
#include "mapi/postoffice/detail/TrackingState.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

namespace {

using detail::Buffer;
using detail::Ref;
using Bytes = std::vector<BYTE>;

// Orders identifiers by length, then bytes: any order serves the lookups here.
struct BytesLess {
    // A strict order: equal identifiers compare false both ways. The size test comes first so that
    // memcmp reads the same length from both, and the empty test keeps it from being called on
    // null data.
    bool operator()(const Bytes& a, const Bytes& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
    }
};

// v must hold a PT_BINARY value, because the bin member of the union is read without looking at
// the tag.
Bytes BinOf(const SPropValue& v)
{
    return Bytes(v.Value.bin.lpb, v.Value.bin.lpb + v.Value.bin.cb);
}

// Every row of a table in the given columns, as bags.
HRESULT ReadRows(LPMAPITABLE lpTable, std::initializer_list<ULONG> columns,
    std::vector<tlv::mapi::PropBag>& out, LPSRestriction lpRes = nullptr)
{
    // The tag array is laid out by hand as a count followed by the tags, one ULONG each, hence the
    // one extra: four columns take 4 * (4 + 1) = 20 bytes.
    std::vector<ULONG> tags(columns);
    std::vector<BYTE> raw(sizeof(ULONG) * (tags.size() + 1));
    auto* pta = reinterpret_cast<LPSPropTagArray>(raw.data());
    pta->cValues = static_cast<ULONG>(tags.size());
    std::copy(tags.begin(), tags.end(), pta->aulPropTag);
    LPSRowSet lpRows = nullptr;
    HRESULT hr = HrQueryAllRows(lpTable, pta, lpRes, nullptr, 0, &lpRows);
    if (FAILED(hr))
        return hr;
    // Rows are appended to out, which is not cleared first. A cell the table answers with PT_ERROR
    // is left out of its bag, so callers see a missing property as absent instead of having to
    // test for an error value.
    for (ULONG i = 0; i < lpRows->cRows; ++i) {
        out.emplace_back();
        for (ULONG j = 0; j < lpRows->aRow[i].cValues; ++j)
            if (PROP_TYPE(lpRows->aRow[i].lpProps[j].ulPropTag) != PT_ERROR)
                out.back().Set(lpRows->aRow[i].lpProps[j]);
    }
    FreeProws(lpRows);
    return S_OK;
}

// Answers GetTracking in stages: BuildIndex maps correlation keys to report entry identifiers,
// ReadReport opens the reports that match a message, and ComputeTracking merges them with the
// recipients. The index lives until Refresh; the contents of reports already read outlive it.
class CReportTracker final : public tlv::mapi::UnknownT<IReportTracker> {
public:
    explicit CReportTracker(LPMDB lpMDB)
        : m_pMDB(lpMDB)
    {
        // Holds the store for the tracker's lifetime, since reports are opened long after
        // construction; the destructor gives this reference back.
        m_pMDB->AddRef();
    }
    ~CReportTracker() override { m_pMDB->Release(); }

    STDMETHODIMP GetTracking(LPMESSAGE lpMessage, LPSRowSet* lppRows) override;
    // Drops only the index. m_reports stays, as a filed report does not change, and the next
    // BuildIndex removes the entries whose reports have left the folder.
    STDMETHODIMP Refresh() override
    {
        m_fIndexed = false;
        m_byTag.clear();
        m_byMtsId.clear();
        return S_OK;
    }
    STDMETHODIMP GetReportFolder(LPMAPIFOLDER* lppFolder) override;

private:
    HRESULT BuildIndex();
    // out report: the report's kind and the row of the person it is about. S_FALSE: not a report.
    HRESULT ReadReport(const Bytes& entryId, STrackedReport& report);

    LPMDB m_pMDB = nullptr;
    // True only after BuildIndex has succeeded; while it is false, both multimaps are empty.
    bool m_fIndexed = false;
    // A multimap, because one message can have many reports: one sent to three people may bring
    // back three delivery reports with the same tag.
    std::multimap<Bytes, Bytes, BytesLess> m_byTag; // PR_REPORT_TAG -> report entry identifier
    std::multimap<Bytes, Bytes, BytesLess> m_byMtsId; // PR_CORRELATE_MTSID -> report entry identifier
    std::map<Bytes, STrackedReport, BytesLess> m_reports; // read so far, by entry identifier
};

HRESULT CReportTracker::GetReportFolder(LPMAPIFOLDER* lppFolder)
{
    if (!lppFolder)
        return MAPI_E_INVALID_PARAMETER;
    *lppFolder = nullptr;
    // Where the spooler files them.
    Bytes eid;
    // The class carries no kind suffix, so one folder serves all kinds of report. Without a
    // registration of its own, the lookup goes on to "IPM.Note".
    ReceiveFolderOf(m_pMDB, "REPORT.IPM.Note", eid);
    if (eid.empty())
        return MAPI_E_NOT_FOUND;
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    HRESULT hr = m_pMDB->OpenEntry(
        static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), nullptr, 0, &ulType, &lpUnk);
    if (FAILED(hr))
        return hr;
    // The identifier could open some other object, so the type is checked before the cast. On
    // success the caller owns the folder reference.
    if (ulType != MAPI_FOLDER) {
        lpUnk->Release();
        return MAPI_E_NOT_FOUND;
    }
    *lppFolder = static_cast<LPMAPIFOLDER>(lpUnk);
    return S_OK;
}

// Reads the reports of the report folder once per refresh. The table is restricted to the report
// classes, which the store answers without handing over the folder's other rows.
HRESULT CReportTracker::BuildIndex()
{
    LPMAPIFOLDER lpFolder = nullptr;
    HRESULT hr = GetReportFolder(&lpFolder);
    if (FAILED(hr))
        return hr;
    // From here the folder, and below it the table, are released on every return path.
    Ref<IMAPIFolder> folder(lpFolder);
    LPMAPITABLE lpTable = nullptr;
    if (FAILED(hr = folder->GetContentsTable(0, &lpTable)))
        return hr;
    Ref<IMAPITable> table(lpTable);
    SPropValue reportPrefix {};
    reportPrefix.ulPropTag = PR_MESSAGE_CLASS;
    reportPrefix.Value.lpszA = const_cast<LPSTR>("REPORT.");
    // Matches the start of the class without regard to case, so "report.ipm.note.dr" qualifies as
    // well. res points at reportPrefix, which therefore has to outlive the ReadRows call.
    SRestriction res {};
    res.rt = RES_CONTENT;
    res.res.resContent.ulFuzzyLevel = FL_PREFIX | FL_IGNORECASE;
    res.res.resContent.ulPropTag = PR_MESSAGE_CLASS;
    res.res.resContent.lpProp = &reportPrefix;
    std::vector<tlv::mapi::PropBag> rows;
    // A failure up to this point returns before anything is inserted, so the maps stay empty and
    // m_fIndexed false, and the next GetTracking can try again without doubling entries.
    if (FAILED(hr = ReadRows(table.get(), { PR_ENTRYID, PR_MESSAGE_CLASS, PR_REPORT_TAG, PR_CORRELATE_MTSID },
                   rows, &res)))
        return hr;
    std::set<Bytes, BytesLess> present;
    for (const tlv::mapi::PropBag& row : rows) {
        // Tests the class again on the client side, so the index does not depend on how exactly
        // the store applied the restriction.
        if (!IsReportClass(BagString(row, PR_MESSAGE_CLASS)))
            continue;
        Bytes eid = BagBinary(row, PR_ENTRYID);
        if (eid.empty())
            continue;
        present.insert(eid);
        // A report may be entered under both keys, under one or under neither. Empty keys are kept
        // out, or all reports without a tag would gather under the same key; BuildReport writes an
        // empty tag when the original has no internet message identifier.
        if (Bytes tag = BagBinary(row, PR_REPORT_TAG); !tag.empty())
            m_byTag.emplace(std::move(tag), eid);
        if (Bytes mts = BagBinary(row, PR_CORRELATE_MTSID); !mts.empty())
            m_byMtsId.emplace(std::move(mts), eid);
    }
    // Reports no longer in the folder are forgotten.
    for (auto it = m_reports.begin(); it != m_reports.end();)
        it = present.count(it->first) ? std::next(it) : m_reports.erase(it);
    m_fIndexed = true;
    return S_OK;
}

// Answers from m_reports when it can, otherwise opens the report and keeps what it read. Only S_OK
// results are kept, so an entry that gave S_FALSE or an error is opened again next time.
HRESULT CReportTracker::ReadReport(const Bytes& entryId, STrackedReport& report)
{
    if (auto it = m_reports.find(entryId); it != m_reports.end()) {
        report.kind = it->second.kind;
        // Clears first, so that report ends up with just the kept properties, whatever the caller
        // passed in.
        report.about.Clear();
        for (ULONG tag : it->second.about.Tags())
            report.about.Set(*it->second.about.Find(tag));
        return S_OK;
    }
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    HRESULT hr = m_pMDB->OpenEntry(static_cast<ULONG>(entryId.size()),
        reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(entryId.data())), nullptr, 0, &ulType, &lpUnk);
    if (FAILED(hr))
        return hr;
    Ref<IMessage> message(static_cast<IMessage*>(lpUnk));
    if (ulType != MAPI_MESSAGE)
        return S_FALSE;
    // GetProps returns the values in the order asked for, with PT_ERROR in place of a missing one.
    // So index 0 is the class and index 1 the time, and each tag is compared before its value is
    // used.
    SizedSPropTagArray(2, tags) = { 2, { PR_MESSAGE_CLASS, PR_REPORT_TIME } };
    ULONG cValues = 0;
    LPSPropValue lpProps = nullptr;
    if (FAILED(hr = message->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &lpProps)))
        return hr;
    std::unique_ptr<SPropValue, Buffer> props(lpProps);
    if (lpProps[0].ulPropTag != PR_MESSAGE_CLASS || !ReportKindOfClass(lpProps[0].Value.lpszA, report.kind))
        return S_FALSE;
    LPMAPITABLE lpTable = nullptr;
    if (FAILED(hr = message->GetRecipientTable(0, &lpTable)))
        return hr;
    Ref<IMAPITable> table(lpTable);
    std::vector<tlv::mapi::PropBag> rows;
    if (FAILED(hr = ReadRows(table.get(),
                   { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ENTRYID, PR_REPORT_TIME, PR_REPORT_TEXT,
                       PR_NDR_REASON_CODE, PR_NDR_DIAG_CODE },
                   rows)))
        return hr;
    // Without a recipient row there is nobody to assign the report to. Only the first row is read
    // below, which matches BuildReport: it writes exactly one row per report.
    if (rows.empty())
        return S_FALSE;
    report.about.Clear();
    for (ULONG tag : rows.front().Tags())
        report.about.Set(*rows.front().Find(tag));
    // The row's own time wins; the time on the message stands in only when the row has none.
    if (!report.about.Find(PR_REPORT_TIME) && lpProps[1].ulPropTag == PR_REPORT_TIME)
        report.about.Set(lpProps[1]);
    // Stored only once everything has been read, so a failure on the way leaves no half-filled
    // entry behind.
    STrackedReport& kept = m_reports[entryId];
    kept.kind = report.kind;
    for (ULONG tag : report.about.Tags())
        kept.about.Set(*report.about.Find(tag));
    return S_OK;
}

// Collects the message's correlation keys and recipients, looks up and reads the matching reports,
// then turns the computed states into rows with fixed columns. *lppRows is set only on success and
// is null after a failure past the argument check.
HRESULT CReportTracker::GetTracking(LPMESSAGE lpMessage, LPSRowSet* lppRows)
{
    if (!lpMessage || !lppRows)
        return MAPI_E_INVALID_PARAMETER;
    *lppRows = nullptr;
    SizedSPropTagArray(2, tags) = { 2, { PR_INTERNET_MESSAGE_ID, PR_MESSAGE_SUBMISSION_ID } };
    ULONG cValues = 0;
    LPSPropValue lpProps = nullptr;
    HRESULT hr = lpMessage->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &lpProps);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<SPropValue, Buffer> props(lpProps);
    Bytes tag, mtsId;
    // The identifier's characters are taken as bytes without a terminating zero, exactly as
    // BuildReport writes PR_REPORT_TAG; a difference of one byte would make the lookup miss.
    if (lpProps[0].ulPropTag == PR_INTERNET_MESSAGE_ID) {
        std::string id = lpProps[0].Value.lpszA;
        tag.assign(id.begin(), id.end());
    }
    if (lpProps[1].ulPropTag == PR_MESSAGE_SUBMISSION_ID)
        mtsId = BinOf(lpProps[1]);

    LPMAPITABLE lpTable = nullptr;
    if (FAILED(hr = lpMessage->GetRecipientTable(0, &lpTable)))
        return hr;
    std::vector<tlv::mapi::PropBag> recipients;
    hr = ReadRows(lpTable, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ENTRYID, PR_RECIPIENT_TYPE }, recipients);
    lpTable->Release();
    if (FAILED(hr))
        return hr;

    std::vector<STrackedReport> reports;
    // A message with neither key cannot be matched, so the report folder is not read for it and
    // its states are computed from no reports.
    if (!tag.empty() || !mtsId.empty()) {
        if (!m_fIndexed && FAILED(hr = BuildIndex()))
            return hr;
        // A report filed under both keys would turn up twice; the set keeps each entry identifier
        // once.
        std::set<Bytes, BytesLess> found;
        // The emptiness test in the loop condition skips the search when the message lacks this
        // key.
        for (auto [from, to] = m_byTag.equal_range(tag); !tag.empty() && from != to; ++from)
            found.insert(from->second);
        for (auto [from, to] = m_byMtsId.equal_range(mtsId); !mtsId.empty() && from != to; ++from)
            found.insert(from->second);
        for (const Bytes& eid : found) {
            STrackedReport r;
            // A report deleted since the index was read is passed over.
            if (ReadReport(eid, r) == S_OK)
                reports.push_back(std::move(r));
        }
    }
    std::vector<STrackingState> states = ComputeTracking(recipients, reports);

    LPSRowSet lpRows = nullptr;
    if (FAILED(
            hr = MAPIAllocateBuffer(static_cast<ULONG>(sizeof(SRowSet) + sizeof(SRow) * (states.size() + 1)),
                reinterpret_cast<LPVOID*>(&lpRows))))
        return hr;
    // cRows counts only the rows whose property array has been allocated. FreeProws on the failure
    // path below therefore frees just those and never touches an unset pointer.
    lpRows->cRows = 0;
    for (const STrackingState& s : states) {
        LPSPropValue lpRow = nullptr;
        if (FAILED(
                hr = MAPIAllocateBuffer(sizeof(SPropValue) * ctrkColumns, reinterpret_cast<LPVOID*>(&lpRow))))
            break;
        SRow& row = lpRows->aRow[lpRows->cRows++];
        row.ulAdrEntryPad = 0;
        row.cValues = ctrkColumns;
        row.lpProps = lpRow;
        // Fills a column that has no value: the property's identifier with type PT_ERROR, so
        // callers can index any column and test its type.
        auto setError = [&](int i, ULONG ulTag) {
            lpRow[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(ulTag));
            lpRow[i].Value.err = MAPI_E_NOT_FOUND;
        };
        auto setString = [&](int i, ULONG ulTag, const std::string& value) {
            if (value.empty())
                return setError(i, ulTag);
            lpRow[i].ulPropTag = ulTag;
            // The string is allocated onto lpRow's own buffer, so freeing the row frees it too. A
            // failed copy turns the column into an error, so that it never holds a bad pointer.
            if (FAILED(hr = ScCopyStringMore(value.c_str(), lpRow, &lpRow[i].Value.lpszA)))
                setError(i, ulTag);
        };
        auto setLong = [&](int i, ULONG ulTag, LONG value) {
            lpRow[i].ulPropTag = ulTag;
            lpRow[i].Value.l = value;
        };
        setString(itrkName, PR_DISPLAY_NAME, s.name);
        setString(itrkAddress, PR_EMAIL_ADDRESS, s.address);
        // A type of 0 stands for no known recipient type, as for a list member who is named only
        // by a report.
        if (s.recipientType)
            setLong(itrkRecipientType, PR_RECIPIENT_TYPE, s.recipientType);
        else
            setError(itrkRecipientType, PR_RECIPIENT_TYPE);
        setLong(itrkState, PR_TRACK_STATE, s.state);
        if (s.hasTime) {
            lpRow[itrkTime].ulPropTag = PR_REPORT_TIME;
            lpRow[itrkTime].Value.ft = s.when;
        } else {
            setError(itrkTime, PR_REPORT_TIME);
        }
        // The codes appear for this state only; in any other state a 0 could be mistaken for a
        // real reason code.
        if (s.state == TRACK_NOT_DELIVERED) {
            setLong(itrkReason, PR_NDR_REASON_CODE, s.reason);
            setLong(itrkDiag, PR_NDR_DIAG_CODE, s.diag);
        } else {
            setError(itrkReason, PR_NDR_REASON_CODE);
            setError(itrkDiag, PR_NDR_DIAG_CODE);
        }
        setString(itrkText, PR_REPORT_TEXT, s.text);
        if (FAILED(hr))
            break;
    }
    if (FAILED(hr)) {
        FreeProws(lpRows);
        return hr;
    }
    *lppRows = lpRows;
    return S_OK;
}

} // namespace

} // namespace tlv::mapi::postoffice

// The caller gets the tracker's reference and releases it. Nothing is read here, so a store
// without a report folder shows up only in a later call.
HRESULT HrOpenReportTracker(LPMDB lpMDB, LPREPORTTRACKER* lppTracker)
{
    if (!lpMDB || !lppTracker)
        return MAPI_E_INVALID_PARAMETER;
    *lppTracker = new (std::nothrow) tlv::mapi::postoffice::CReportTracker(lpMDB);
    return *lppTracker ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

HRESULT HrAsksForReports(LPMAPIPROP lpMessage, BOOL* lpfAsked)
{
    if (!lpMessage || !lpfAsked)
        return MAPI_E_INVALID_PARAMETER;
    *lpfAsked = FALSE;
    SizedSPropTagArray(4, tags) = { 4,
        { PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED,
            PR_READ_RECEIPT_REQUESTED, PR_NON_RECEIPT_NOTIFICATION_REQUESTED } };
    ULONG cValues = 0;
    LPSPropValue lpProps = nullptr;
    HRESULT hr = lpMessage->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &lpProps);
    if (FAILED(hr))
        return hr;
    // One true flag is enough. A missing property comes back as PT_ERROR and is passed over, so
    // non-delivery reports count only when asked for explicitly, although IsReportRequested treats
    // their absence as yes.
    for (ULONG i = 0; i < cValues; ++i)
        if (PROP_TYPE(lpProps[i].ulPropTag) == PT_BOOLEAN && lpProps[i].Value.b)
            *lpfAsked = TRUE;
    MAPIFreeBuffer(lpProps);
    return S_OK;
}

// The strings returned are literals: callers neither free nor change them.
LPCSTR SzNonDeliveryInWords(LONG lReason, LONG lDiag)
{
    switch (lDiag) {
    case MAPI_DIAG_OR_NAME_UNRECOGNIZED:
        return "The recipient's name is not known";
    case MAPI_DIAG_RECIPIENT_UNAVAILABLE:
        return "The recipient's mailbox is not available";
    case MAPI_DIAG_INVALID_ARGUMENTS:
        return "The message could not be taken as it was";
    case MAPI_DIAG_NO_BILATERAL_AGREEMENT:
        return "There is no route to the recipient";
    case MAPI_DIAG_DL_EXPANSION_FAILURE:
        return "The distribution list could not be expanded";
    default:
        break;
    }
    // Reached only for a diagnostic not listed above. MAPI_REASON_TRANSFER_IMPOSSIBLE gets the
    // final wording, and every other reason shares the general one.
    return lReason == MAPI_REASON_TRANSFER_IMPOSSIBLE ? "The message cannot be delivered"
                                                      : "The message could not be transferred";
}
