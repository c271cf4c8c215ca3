// Benchmark of the table view control on a synthetic table of 1,000,000 rows, on an offscreen
// window: the first paint, then 100 Page Downs and 100 thumb drags to random positions, each
// painted at once, against reading the same pages straight from the table. Prints the median and
// worst paint per page and a verdict line.
#include "controls/TABLEVW.h"
#include "mapi/Provider.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Scrolls a CTableView by messages, forces each paint to finish, and sets the time spent in table
// calls against equal reads made without the view. The view talks to a CTimedTable, which forwards
// to the real table and sums call times in m_ms; TimedPage takes the difference across one page.
// After each page, TimedRawPage reads the rows now on screen from the real table directly, so its
// time stays out of m_ms. The vectors pages, reads and raw thus gain one entry per step. The
// wrapper owns the real table, so the raw pointer is good only until the wrapper is deleted.
constexpr ULONG kRows = 1000000;
constexpr int kSteps = 100;

// Rows computed from their key, so the table's reads are what is measured.
class SyntheticSource : public tlv::mapi::RowSource {
public:
    HRESULT GetAllKeys(std::vector<tlv::mapi::RowKey>& keys) override
    {
        keys.resize(kRows);
        for (ULONG i = 0; i < kRows; ++i)
            keys[i] = i + 1;
        return S_OK;
    }
    HRESULT GetRowProps(
        tlv::mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override
    {
        for (ULONG i = 0; i < cols.cValues; ++i) {
            SPropValue& v = lpProps[i];
            v.ulPropTag = cols.aulPropTag[i];
            if (cols.aulPropTag[i] == PR_SUBJECT) {
                // The longest text, for key 1000000, is 39 characters and its terminator, so it
                // fits and n is the length really written.
                char buf[64];
                const int n = std::snprintf(buf, sizeof buf, "Message number %llu about the budget",
                    static_cast<unsigned long long>(key));
                void* p = nullptr;
                if (MAPIAllocateMore(ULONG(n + 1), lpParent, &p) != S_OK)
                    return MAPI_E_NOT_ENOUGH_MEMORY;
                std::memcpy(p, buf, size_t(n + 1));
                v.Value.lpszA = static_cast<LPSTR>(p);
            } else {
                // Any other column yields an error value in its slot while the row still succeeds.
                v.ulPropTag = CHANGE_PROP_TYPE(cols.aulPropTag[i], PT_ERROR);
                v.Value.err = MAPI_E_NOT_FOUND;
            }
        }
        return S_OK;
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { tags = { PR_SUBJECT }; }
};

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Passes every call to the real table and adds up the time the calls take, so that the view's own
// reads can be set against the raw ones.
class CTimedTable : public IMAPITable {
public:
    explicit CTimedTable(LPMAPITABLE ptbl)
        : m_ptbl(ptbl)
    {
    }
    // Gives up the reference taken over in the constructor, which does not add one of its own.
    virtual ~CTimedTable() { m_ptbl->Release(); }
    // Runs one forwarded call and adds its duration to m_ms, whether it succeeds or fails. The
    // callables passed in go straight to m_ptbl and not through another timed method, so no span
    // is counted twice.
    template<class F> HRESULT Timed(F f)
    {
        const auto t0 = Clock::now();
        HRESULT hr = f();
        m_ms += Ms(t0);
        return hr;
    }
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        // No interface is handed out, so callers have to use the IMAPITable pointer they were
        // given.
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count starts at 1 for the creator. The last Release deletes the wrapper, and its
        // destructor then releases the real table.
        if (--m_cRef == 0) {
            delete this;
            return 0;
        }
        return m_cRef;
    }
    STDMETHODIMP GetLastError(HRESULT hr, ULONG f, LPMAPIERROR* pp) override
    {
        return m_ptbl->GetLastError(hr, f, pp);
    }
    // Calls forwarded without Timed, here and below, do not show up in the reads figure. If the
    // view came to depend on one of them for painting, it would need wrapping for the ratio to
    // stay meaningful.
    STDMETHODIMP Advise(ULONG m, LPMAPIADVISESINK s, ULONG* c) override { return m_ptbl->Advise(m, s, c); }
    STDMETHODIMP Unadvise(ULONG c) override { return m_ptbl->Unadvise(c); }
    STDMETHODIMP GetStatus(ULONG* s, ULONG* t) override { return m_ptbl->GetStatus(s, t); }
    STDMETHODIMP SetColumns(LPSPropTagArray p, ULONG f) override { return m_ptbl->SetColumns(p, f); }
    STDMETHODIMP QueryColumns(ULONG f, LPSPropTagArray* p) override { return m_ptbl->QueryColumns(f, p); }
    STDMETHODIMP GetRowCount(ULONG f, ULONG* c) override
    {
        return Timed([&] { return m_ptbl->GetRowCount(f, c); });
    }
    STDMETHODIMP SeekRow(BOOKMARK bk, LONG l, LONG* p) override
    {
        return Timed([&] { return m_ptbl->SeekRow(bk, l, p); });
    }
    STDMETHODIMP SeekRowApprox(ULONG n, ULONG d) override
    {
        return Timed([&] { return m_ptbl->SeekRowApprox(n, d); });
    }
    STDMETHODIMP QueryPosition(ULONG* r, ULONG* n, ULONG* d) override
    {
        return Timed([&] { return m_ptbl->QueryPosition(r, n, d); });
    }
    STDMETHODIMP FindRow(LPSRestriction r, BOOKMARK bk, ULONG f) override
    {
        return m_ptbl->FindRow(r, bk, f);
    }
    STDMETHODIMP Restrict(LPSRestriction r, ULONG f) override { return m_ptbl->Restrict(r, f); }
    STDMETHODIMP CreateBookmark(BOOKMARK* p) override { return m_ptbl->CreateBookmark(p); }
    STDMETHODIMP FreeBookmark(BOOKMARK bk) override { return m_ptbl->FreeBookmark(bk); }
    STDMETHODIMP SortTable(LPSSortOrderSet s, ULONG f) override { return m_ptbl->SortTable(s, f); }
    STDMETHODIMP QuerySortOrder(LPSSortOrderSet* p) override { return m_ptbl->QuerySortOrder(p); }
    STDMETHODIMP QueryRows(LONG c, ULONG f, LPSRowSet* p) override
    {
        return Timed([&] { return m_ptbl->QueryRows(c, f, p); });
    }
    STDMETHODIMP Abort() override { return m_ptbl->Abort(); }
    STDMETHODIMP ExpandRow(ULONG cb, LPBYTE pb, ULONG c, ULONG f, LPSRowSet* p, ULONG* m) override
    {
        return m_ptbl->ExpandRow(cb, pb, c, f, p, m);
    }
    STDMETHODIMP CollapseRow(ULONG cb, LPBYTE pb, ULONG f, ULONG* c) override
    {
        return m_ptbl->CollapseRow(cb, pb, f, c);
    }
    STDMETHODIMP WaitForCompletion(ULONG f, ULONG t, ULONG* s) override
    {
        return m_ptbl->WaitForCompletion(f, t, s);
    }
    STDMETHODIMP GetCollapseState(ULONG f, ULONG cb, LPBYTE pb, ULONG* pcb, LPBYTE* ppb) override
    {
        return m_ptbl->GetCollapseState(f, cb, pb, pcb, ppb);
    }
    STDMETHODIMP SetCollapseState(ULONG f, ULONG cb, LPBYTE pb, BOOKMARK* p) override
    {
        return m_ptbl->SetCollapseState(f, cb, pb, p);
    }

    LPMAPITABLE m_ptbl;
    ULONG m_cRef = 1;
    double m_ms = 0; // time spent in the table calls so far
};

// Takes its argument by value, so sorting leaves the caller's samples in step order. With an even
// count it gives the upper of the two middle values: for 200 samples, index 100, the 101st
// smallest. The vector must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Needs at least one sample, since the result of max_element is dereferenced.
double Worst(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

// One page of the view: the control moved by the message, then painted now. Gives the whole time
// and, in *pmsReads, the part of it spent in the table's calls.
double TimedPage(CTableView& view, CTimedTable& table, UINT nCode, UINT nPos, double* pmsReads)
{
    // m_ms runs on over the whole benchmark, so one page's share is the difference from this
    // starting value.
    const double msBefore = table.m_ms;
    const auto t0 = Clock::now();
    // The scroll code travels in the low word and the position in the high word, so nPos has to
    // fit 16 bits.
    view.SendMessage(WM_VSCROLL, MAKEWPARAM(nCode, nPos), 0);
    view.Invalidate(TRUE); // the whole page, whatever the scroll left on screen
    // Paints synchronously; without it the paint would wait for the message loop and fall outside
    // the measured time.
    view.UpdateWindow();
    *pmsReads = table.m_ms - msBefore;
    return Ms(t0);
}

// The same rows read straight from the table: seek to the top row, fetch a window's worth.
double TimedRawPage(LPMAPITABLE ptbl, LONG lTop, LONG cRows)
{
    const auto t0 = Clock::now();
    LPSRowSet prws = nullptr;
    // TBL_NOADVANCE leaves the cursor at lTop after the read. The view's wrapper forwards to this
    // same table, so the seek also moves the cursor that the view's calls work with.
    if (SUCCEEDED(ptbl->SeekRow(BOOKMARK_BEGINNING, lTop, nullptr))
        && SUCCEEDED(ptbl->QueryRows(cRows, TBL_NOADVANCE, &prws)))
        FreeProws(prws);
    return Ms(t0);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when constructed. The last
    // argument 0 keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    CWnd parent;
    LPCSTR pszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, ::GetSysColorBrush(COLOR_WINDOW));
    if (!parent.CreateEx(0, pszClass, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 800, nullptr, nullptr)) {
        std::fprintf(stderr, "bench_tableview: cannot create the window\n");
        return 1;
    }
    CTableView view;
    if (!view.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 600, 760), &parent, 100)) {
        std::fprintf(stderr, "bench_tableview: cannot create the table view\n");
        return 1;
    }
    // Paints the still empty control now, so that this work is not counted in the first paint.
    view.UpdateWindow();

    auto source = std::make_shared<SyntheticSource>();
    LPMAPITABLE ptblRaw = nullptr;
    SizedSPropTagArray(1, cols) = { 1, { PR_SUBJECT } };
    if (FAILED(tlv::mapi::HrCreateTable(source, &ptblRaw))
        || FAILED(ptblRaw->SetColumns(LPSPROPTAGARRAY_OF(cols), 0))) {
        std::fprintf(stderr, "bench_tableview: cannot create the table\n");
        return 1;
    }
    // The wrapper takes over main's reference to ptblRaw, so main does not release ptblRaw itself.
    auto* ptbl = new CTimedTable(ptblRaw);

    // The first-paint figure covers attaching the table as well as painting.
    auto t0 = Clock::now();
    view.SetTable(ptbl);
    view.UpdateWindow();
    const double msFirst = Ms(t0);

    CRect rc;
    view.GetClientRect(&rc);
    // The client bottom is exclusive, so the last pixel line is bottom - 1. The row under it
    // counts even if it is cut off: top index 0 and row 46 at the bottom give 47 rows.
    const LONG cRows = view.IndexFromPoint(CPoint(0, rc.bottom - 1)) - view.GetTopIndex() + 1;

    std::vector<double> pages, reads, raw;
    double msReads = 0;
    for (int i = 0; i < kSteps; ++i) {
        pages.push_back(TimedPage(view, *ptbl, SB_PAGEDOWN, 0, &msReads));
        reads.push_back(msReads);
        // The top index is read after the scroll, so the raw read covers the page just painted.
        raw.push_back(TimedRawPage(ptblRaw, view.GetTopIndex(), cRows));
    }
    std::mt19937 rng(42);
    for (int i = 0; i < kSteps; ++i) {
        // Gives positions 0 to 1000, both ends included; the fixed seed repeats the same drags on
        // each run.
        const UINT nPos = UINT(rng() % 1001);
        pages.push_back(TimedPage(view, *ptbl, SB_THUMBPOSITION, nPos, &msReads));
        reads.push_back(msReads);
        raw.push_back(TimedRawPage(ptblRaw, view.GetTopIndex(), cRows));
    }
    // The view is detached first, because the Release that follows may delete the wrapper and the
    // real table with it, while the view lives on until main returns.
    view.SetTable(nullptr);
    ptbl->Release();

    const double msMedian = Median(pages);
    const double msWorst = Worst(pages);
    const double msRawMedian = Median(raw);
    // The floor of 1e-6 ms prevents a division by zero. Medians of 0.30 ms in the view's calls and
    // 0.15 ms raw give 2.00.
    const double ratio = Median(reads) / std::max(msRawMedian, 1e-6);
    std::printf("bench_tableview: synthetic table of %u rows, %ld rows per page\n", kRows, long(cRows));
    std::printf(
        "  (the store's large folders join this benchmark once their tables read only what they show)\n");
    std::printf("  first paint              %8.3f ms\n", msFirst);
    std::printf(
        "  page (100 Page Down, 100 thumb drags): median %8.3f ms, worst %8.3f ms\n", msMedian, msWorst);
    std::printf("  the view's table calls per page:       median %8.3f ms, worst %8.3f ms\n", Median(reads),
        Worst(reads));
    std::printf("  raw reads of the same pages:           median %8.3f ms, worst %8.3f ms\n", msRawMedian,
        Worst(raw));
    // Both limits must hold: a ratio of exactly 3.0 passes, while a worst page of exactly 8.0 ms
    // fails.
    const bool fPass = ratio <= 3.0 && msWorst < 8.0;
    std::printf(
        "verdict: %s (the view reads a page in %.2fx the raw reads, target at most 3x; worst page %.3f ms, "
        "target under 8 ms)\n",
        fPass ? "PASS" : "FAIL", ratio, msWorst);
    return fPass ? 0 : 1;
}
