// Times the message store on large folders: fills a folder with realistic messages, then measures
// opening its contents table as the contents pane does (columns, sort by delivery time, first 40
// rows), a 40-row page at a random position sought by SeekRowApprox and the QueryPosition after it,
// a sort by subject and the "unread" restriction each with its first page, SetReadFlag with its table
// notification, the process's memory with the table open, the fill rate and the file's size; then the
// ratios of the largest count to the smallest and a verdict against the targets.
//
// Usage: bench_store [count...] [--dir folder] [--reuse]   (default counts: 1000 100000 1000000)
#include "mapi/Provider.h"
#include "mapi/store/StoreProvider.h"
#include "mapi/store/detail/StoreDb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tlv::mapi::store;
using Clock = std::chrono::steady_clock;

namespace {

bool g_reuse = false; // --reuse: keep a store file of the same count from an earlier run

struct Result {
    long count = 0;
    double openMs = 0, pageMs = 0, positionMs = 0, sortMs = 0, restrictMs = 0;
    double tableBytesPerMessage = 0;
    double fillUs = -1; // -1: the store was reused
};
std::vector<Result> g_results;

// Milliseconds from a to b with the fraction kept: a 1,500 us interval gives 1.5.
double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Resident memory of this process in kilobytes, or 0 when the status file has no VmRSS line. The
// +6 skips the label "VmRSS:"; atol then skips the blanks and stops at the unit.
long RssKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

const char* const kWords[]
    = { "meeting", "report", "budget", "quarterly", "review", "project", "deadline", "update", "minutes",
          "proposal", "draft", "contract", "invoice", "schedule", "agenda", "summary", "notes", "plan" };
const char* const kNames[] = { "Ann Archer", "Bob Baker", "Cy Cooper", "Dee Dalton", "Eve Evans",
    "Fay Fisher", "Gus Grant", "Hal Hughes" };

// Text of about `bytes` bytes: a slice, at a random word boundary, of a pool of words made once, so
// the fill rate measures the store rather than the making of text.
std::string Words(std::mt19937& rng, size_t bytes)
{
    static const std::pair<std::string, std::vector<size_t>> pool = [] {
        std::mt19937 g(1);
        std::pair<std::string, std::vector<size_t>> p;
        while (p.first.size() < (1u << 20)) {
            p.second.push_back(p.first.size());
            p.first += kWords[g() % (sizeof kWords / sizeof kWords[0])];
            p.first += (g() % 12 == 0) ? ".\r\n" : " ";
        }
        return p;
    }();
    const std::vector<size_t>& starts = pool.second;
    size_t from = starts[rng() % (starts.size() / 2)];
    auto end = std::lower_bound(starts.begin(), starts.end(), from + bytes);
    return pool.first.substr(from, (end == starts.end() ? pool.first.size() : *end) - from);
}

// Lives on Run's stack, so the reference counts are constants and Release never deletes it.
// Whoever registers it must call Unadvise before it goes out of scope.
class CountingSink final : public IMAPIAdviseSink {
public:
    ULONG modified = 0;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(ULONG) OnNotify(ULONG c, LPNOTIFICATION n) override
    {
        // Adds 1 for a changed row and 0 for any other table event. Reading info.tab is valid
        // because Run registers the sink for fnevTableModified alone.
        for (ULONG i = 0; i < c; ++i)
            modified += n[i].info.tab.ulTableEvent == TABLE_ROW_MODIFIED;
        return 0;
    }
};

// Fills a new store with count messages in one folder, in batches of 10,000.
bool Fill(const std::string& path, long count)
{
    StoreDb db;
    if (!db.Create(path, "Bench").ok())
        return false;
    db.db().Exec("PRAGMA cache_size = -262144");
    ObjectId folder = 0;
    {
        Transaction tx(db.db());
        if (!db.CreateFolder(db.rootFolder(), "Inbox", 1, folder).ok() || !tx.Commit().ok())
            return false;
    }
    std::mt19937 rng(42);
    const std::int64_t start = NowFileTime() - std::int64_t(3650) * 24 * 3600 * 10000000;
    for (long done = 0; done < count;) {
        if (!db.BeginBatch().ok())
            return false;
        for (long k = 0; k < 10000 && done < count; ++k, ++done) {
            LONG flags = (rng() % 4 == 0) ? 0 : MSGFLAG_READ;
            std::vector<DbPropList> recips;
            for (int r = 0; r < 2; ++r) {
                std::string name = kNames[rng() % 8];
                recips.push_back({ { PR_RECIPIENT_TYPE, DbValue::Integer(r == 0 ? MAPI_TO : MAPI_CC) },
                    { PR_DISPLAY_NAME, DbValue::String(name) },
                    { PR_EMAIL_ADDRESS, DbValue::String(name.substr(0, 3) + "@example.org") },
                    { PR_ADDRTYPE, DbValue::String("TLV") } });
            }
            DbPropList props { { PR_MESSAGE_FLAGS, DbValue::Integer(flags) },
                { PR_MESSAGE_CLASS, DbValue::String("IPM.Note") },
                { PR_SUBJECT, DbValue::String(Words(rng, 20 + rng() % 40)) },
                { PR_SENDER_NAME, DbValue::String(kNames[rng() % 8]) },
                { PR_MESSAGE_DELIVERY_TIME,
                    DbValue::Integer(start + static_cast<std::int64_t>(rng() % 315360000) * 1000000) },
                { PR_PRIORITY, DbValue::Integer(0) },
                { PR_BODY, DbValue::String(Words(rng, 2000 + rng() % 3000)) } };
            ObjectId id = 0;
            if (!db.InsertWholeMessage(folder, props, recips, id).ok())
                return false;
        }
        if (!db.EndBatch(true).ok())
            return false;
    }
    return true;
}

int Run(const std::filesystem::path& dir, long count)
{
    std::string path = (dir / ("bench-" + std::to_string(count) + ".tlvstore")).string();
    const bool reused = g_reuse && std::filesystem::exists(path);
    if (!reused) {
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
    }
    std::printf("== %ld messages ==\n", count);
    // The fill runs in a child process, so the measured process holds only what opening costs.
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0)
        _exit(std::filesystem::exists(path) || Fill(path, count) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("filling the store failed\n");
        return 1;
    }
    auto t1 = Clock::now();
    if (reused)
        std::printf("fill: reused the store of an earlier run\n");
    else
        std::printf("fill: %.0f ms (%.1f us per message)\n", Ms(t0, t1), Ms(t0, t1) * 1000 / count);

    long rssStart = RssKb();
    LPMDB store = nullptr;
    std::string error;
    auto tOpen = Clock::now();
    if (FAILED(HrOpenStoreFile(path, MDB_WRITE, &store, &error))) {
        std::printf("open failed: %s\n", error.c_str());
        return 1;
    }
    // A large store is checked for damage in the background; the first write waits for it.
    std::printf("store open: %.1f ms\n", Ms(tOpen, Clock::now()));
    ULONG type = 0;
    std::string folderId;
    {
        LPMAPIFOLDER root = nullptr;
        store->OpenEntry(0, nullptr, nullptr, 0, &type, reinterpret_cast<LPUNKNOWN*>(&root));
        LPMAPITABLE hier = nullptr;
        root->GetHierarchyTable(0, &hier);
        SizedSPropTagArray(1, eidCol) = { 1, { PR_ENTRYID } };
        hier->SetColumns(LPSPROPTAGARRAY_OF(eidCol), 0);
        LPSRowSet first = nullptr;
        hier->QueryRows(1, 0, &first);
        if (first && first->cRows == 1)
            folderId.assign(reinterpret_cast<const char*>(first->aRow[0].lpProps[0].Value.bin.lpb),
                first->aRow[0].lpProps[0].Value.bin.cb);
        FreeProws(first);
        hier->Release();
        root->Release();
    }
    long rssBefore = RssKb();
    Result res;
    res.count = count;
    res.fillUs = reused ? -1 : Ms(t0, t1) * 1000 / count;
    auto o0 = Clock::now();
    LPMAPIFOLDER folder = nullptr;
    store->OpenEntry(static_cast<ULONG>(folderId.size()), reinterpret_cast<LPENTRYID>(folderId.data()),
        nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(&folder));
    auto o1a = Clock::now();
    LPMAPITABLE table = nullptr;
    folder->GetContentsTable(0, &table);
    auto o1b = Clock::now();
    SizedSPropTagArray(7, cols) = { 7,
        { PR_ENTRYID, PR_MESSAGE_FLAGS, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_SUBJECT,
            PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_SIZE } };
    table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
    SizedSSortOrderSet(1, byDate) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
    auto o1c = Clock::now();
    table->SortTable(LPSSORTORDERSET_OF(byDate), 0);
    auto o1d = Clock::now();
    table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
    LPSRowSet rows = nullptr;
    table->QueryRows(40, 0, &rows);
    auto o1 = Clock::now();
    res.openMs = Ms(o0, o1);
    std::printf(
        "open to first 40 rows: %.2f ms (%u rows; open %.2f, contents table %.2f, columns %.2f, sort %.2f, "
        "rows %.2f)\n",
        res.openMs, rows ? rows->cRows : 0, Ms(o0, o1a), Ms(o1a, o1b), Ms(o1b, o1c), Ms(o1c, o1d),
        Ms(o1d, o1));
    FreeProws(rows);
    long rssTable = RssKb();

    // Pages sought before any position index is ready, as a list opened and dragged at once seeks
    // them: each on a table of its own, so each is the single offset walk the order falls back to.
    {
        std::mt19937 early(11);
        double sum = 0, most = 0;
        const int tries = 20;
        for (int i = 0; i < tries; ++i) {
            LPMAPITABLE fresh = nullptr;
            folder->GetContentsTable(0, &fresh);
            fresh->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
            fresh->SortTable(LPSSORTORDERSET_OF(byDate), 0);
            ULONG at = static_cast<ULONG>(early() % 1000);
            auto e0 = Clock::now();
            fresh->SeekRowApprox(at, 1000);
            LPSRowSet page = nullptr;
            fresh->QueryRows(40, TBL_NOADVANCE, &page);
            double ms = Ms(e0, Clock::now());
            FreeProws(page);
            fresh->Release();
            sum += ms;
            most = std::max(most, ms);
        }
        std::printf("page at a random position before the position index: %.3f ms average, %.3f ms worst "
                    "(%d tables)\n",
            sum / tries, most, tries);
    }

    // The table reads its position index on a thread of its own once the first page is shown;
    // the pages below are sought through it.
    auto x0 = Clock::now();
    bool indexed = false;
    tlv::mapi::HrWaitForPositionIndex(table, &indexed);
    std::printf("position index: %s after %.1f ms more (read off the window's thread)\n",
        indexed ? "ready" : "none", Ms(x0, Clock::now()));

    // Pages at random positions, sought as a dragged scroll thumb seeks them, each followed by the
    // QueryPosition the thumb update makes.
    std::mt19937 rng(7);
    double total = 0, worst = 0, posTotal = 0, posWorst = 0;
    const int pages = 100;
    for (int i = 0; i < pages; ++i) {
        ULONG at = static_cast<ULONG>(rng() % 1000);
        auto p0 = Clock::now();
        table->SeekRowApprox(at, 1000);
        table->QueryRows(40, TBL_NOADVANCE, &rows);
        auto p1 = Clock::now();
        ULONG row = 0, num = 0, den = 0;
        table->QueryPosition(&row, &num, &den);
        auto p2 = Clock::now();
        FreeProws(rows);
        total += Ms(p0, p1);
        worst = std::max(worst, Ms(p0, p1));
        posTotal += Ms(p1, p2);
        posWorst = std::max(posWorst, Ms(p1, p2));
    }
    res.pageMs = total / pages;
    res.positionMs = posTotal / pages;
    std::printf(
        "page of 40 rows at a random position (SeekRowApprox): %.3f ms average, %.3f ms worst (%d pages)\n",
        res.pageMs, worst, pages);
    std::printf("QueryPosition after it: %.3f ms average, %.3f ms worst\n", res.positionMs, posWorst);

    SizedSSortOrderSet(1, bySubject) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
    auto s0 = Clock::now();
    table->SortTable(LPSSORTORDERSET_OF(bySubject), 0);
    table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
    table->QueryRows(40, 0, &rows);
    res.sortMs = Ms(s0, Clock::now());
    std::printf(
        "sort by subject then first 40 rows: %.2f ms (%u rows)\n", res.sortMs, rows ? rows->cRows : 0);
    FreeProws(rows);
    table->SortTable(LPSSORTORDERSET_OF(byDate), 0);

    SRestriction unread {};
    unread.rt = RES_BITMASK;
    unread.res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    auto u0 = Clock::now();
    table->Restrict(&unread, 0);
    table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
    table->QueryRows(40, 0, &rows);
    res.restrictMs = Ms(u0, Clock::now());
    std::printf(
        "restriction unread then first 40 rows: %.2f ms (%u rows)\n", res.restrictMs, rows ? rows->cRows : 0);
    FreeProws(rows);
    table->Restrict(nullptr, 0);

    CountingSink sink;
    ULONG conn = 0;
    table->Advise(fnevTableModified, &sink, &conn);
    table->SeekRowApprox(1, 2);
    table->QueryRows(1, 0, &rows);
    if (rows && rows->cRows == 1) {
        const SBinary& eid = rows->aRow[0].lpProps[0].Value.bin;
        LPMESSAGE msg = nullptr;
        folder->OpenEntry(eid.cb, reinterpret_cast<LPENTRYID>(eid.lpb), nullptr, 0, &type,
            reinterpret_cast<LPUNKNOWN*>(&msg));
        // Each call changes the read state, so both write: the first is the store's first write
        // since it was opened.
        const bool read = (rows->aRow[0].lpProps[1].Value.l & MSGFLAG_READ) != 0;
        auto r0 = Clock::now();
        msg->SetReadFlag(read ? CLEAR_READ_FLAG : SUPPRESS_RECEIPT);
        HrDispatchNotifications(0);
        auto r1 = Clock::now();
        msg->SetReadFlag(read ? SUPPRESS_RECEIPT : CLEAR_READ_FLAG);
        HrDispatchNotifications(0);
        auto r2 = Clock::now();
        std::printf("SetReadFlag with its notification: %.2f ms, %.2f ms (%u row notifications)\n",
            Ms(r0, r1), Ms(r1, r2), sink.modified);
        msg->Release();
    }
    FreeProws(rows);
    table->Unadvise(conn);

    res.tableBytesPerMessage = static_cast<double>(rssTable - rssBefore) * 1024 / count;
    std::printf("memory with the table open: %ld KB (%.1f bytes per message, the store's page cache "
                "included; %ld KB resident at start, %ld KB after opening the store)\n",
        rssTable - rssBefore, res.tableBytesPerMessage, rssStart, rssBefore);
    if (res.fillUs >= 0)
        std::printf("fill rate: %.1f us per message\n", res.fillUs);
    std::uintmax_t size = std::filesystem::file_size(path);
    std::error_code ec;
    std::uintmax_t wal = std::filesystem::file_size(path + "-wal", ec);
    std::printf("store file: %.1f MB, %.0f bytes per message (log %.1f MB)\n", size / 1048576.0,
        static_cast<double>(size) / count, ec ? 0.0 : wal / 1048576.0);
    table->Release();
    folder->Release();
    store->Release();
    g_results.push_back(res);
    return 0;
}

// The targets: opening at the largest count within 2x of the smallest and under 10 ms, a random page
// under 2 ms, a sort or restriction then the first page under 20 ms, the table under 32 bytes per
// message at the largest count, filling at 30 us per message or better from 100,000 messages on.
bool Verdict()
{
    if (g_results.empty())
        return false;
    const Result& small = g_results.front();
    const Result& large = g_results.back();
    std::printf("\n== summary ==\n");
    std::printf("%10s %10s %10s %10s %10s %10s %10s %10s\n", "messages", "open ms", "page ms", "pos ms",
        "sort ms", "unread ms", "B/msg", "fill us");
    for (const Result& r : g_results)
        std::printf("%10ld %10.2f %10.3f %10.3f %10.2f %10.2f %10.1f %10.1f\n", r.count, r.openMs, r.pageMs,
            r.positionMs, r.sortMs, r.restrictMs, r.tableBytesPerMessage, r.fillUs);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("ratios %ld / %ld: open %.2f, random page %.2f, QueryPosition %.2f\n", large.count,
        small.count, ratio(large.openMs, small.openMs), ratio(large.pageMs, small.pageMs),
        ratio(large.positionMs, small.positionMs));
    bool ok = large.openMs <= std::max(2 * small.openMs, 1.0) && large.openMs < 10;
    bool page = true, sortOk = true, mem = true, fill = true;
    for (const Result& r : g_results) {
        page &= r.pageMs < 2;
        sortOk &= r.sortMs < 20 && r.restrictMs < 20;
        fill &= r.fillUs < 0 || r.count < 100000 || r.fillUs <= 30;
    }
    // Per message only the largest count says anything: a small table's fixed cost (its window of
    // rows, the page cache it warms) spreads over few messages.
    mem = large.tableBytesPerMessage < 32;
    bool all = ok && page && sortOk && mem && fill;
    std::printf("verdict: %s (open %s, random page %s, sort/restriction %s, memory %s, fill %s)\n",
        all ? "PASS" : "FAIL", ok ? "ok" : "over", page ? "ok" : "over", sortOk ? "ok" : "over",
        mem ? "ok" : "over", fill ? "ok" : "over");
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> counts;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--reuse")
            g_reuse = true;
        else
            counts.push_back(std::atol(a.c_str()));
    }
    if (counts.empty())
        counts = { 1000, 100000, 1000000 };
    std::filesystem::create_directories(dir);
    for (long c : counts) {
        if (c < 100 || Run(dir, c) != 0)
            return 1;
    }
    return Verdict() ? 0 : 1;
}
