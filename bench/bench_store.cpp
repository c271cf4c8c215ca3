// Times the message store on large folders: fills a folder with realistic messages, then measures
// opening its contents table as the contents pane does (columns, sort by delivery time, first 40
// rows), a 40-row page at random positions, SetReadFlag with its table notification, the process's
// memory, and the store file's size per message.
//
// Usage: bench_store [count...] [--dir folder] [--reuse]   (default counts: 100000 1000000)
#include "mapi/Provider.h"
#include "mapi/store/StoreProvider.h"
#include "mapi/store/detail/StoreDb.h"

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

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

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

std::string Words(std::mt19937& rng, size_t bytes)
{
    std::string s;
    while (s.size() < bytes) {
        s += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        s += (rng() % 12 == 0) ? ".\r\n" : " ";
    }
    return s;
}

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
        for (ULONG i = 0; i < c; ++i)
            modified += n[i].info.tab.ulTableEvent == TABLE_ROW_MODIFIED;
        return 0;
    }
};

// Fills a new store with count messages in one folder, in transactions of 10,000.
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
        Transaction tx(db.db());
        for (long k = 0; k < 10000 && done < count; ++k, ++done) {
            ObjectId id = 0;
            LONG flags = (rng() % 4 == 0) ? 0 : MSGFLAG_READ;
            if (!db.InsertMessage(folder, flags, id).ok())
                return false;
            std::vector<DbPropList> recips;
            for (int r = 0; r < 2; ++r) {
                std::string name = kNames[rng() % 8];
                recips.push_back({ { PR_RECIPIENT_TYPE, DbValue::Integer(r == 0 ? MAPI_TO : MAPI_CC) },
                    { PR_DISPLAY_NAME, DbValue::String(name) },
                    { PR_EMAIL_ADDRESS, DbValue::String(name.substr(0, 3) + "@example.org") },
                    { PR_ADDRTYPE, DbValue::String("TLV") } });
            }
            if (!db.ReplaceRecipients(id, recips).ok())
                return false;
            DbPropList props { { PR_MESSAGE_FLAGS, DbValue::Integer(flags) },
                { PR_MESSAGE_CLASS, DbValue::String("IPM.Note") },
                { PR_SUBJECT, DbValue::String(Words(rng, 20 + rng() % 40)) },
                { PR_SENDER_NAME, DbValue::String(kNames[rng() % 8]) },
                { PR_MESSAGE_DELIVERY_TIME,
                    DbValue::Integer(start + static_cast<std::int64_t>(rng() % 315360000) * 1000000) },
                { PR_PRIORITY, DbValue::Integer(0) },
                { PR_BODY, DbValue::String(Words(rng, 2000 + rng() % 3000)) } };
            if (!db.SaveMessage(id, props, ChangeKind::Created).ok())
                return false;
        }
        if (!tx.Commit().ok())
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
    std::printf(
        "folder open to first 40 rows: %.1f ms (%u rows; open %.1f, contents table %.1f, columns %.1f, "
        "sort %.1f, rows %.1f)\n",
        Ms(o0, o1), rows ? rows->cRows : 0, Ms(o0, o1a), Ms(o1a, o1b), Ms(o1b, o1c), Ms(o1c, o1d),
        Ms(o1d, o1));
    FreeProws(rows);
    long rssTable = RssKb();

    std::mt19937 rng(7);
    double total = 0, worst = 0;
    const int pages = 200;
    for (int i = 0; i < pages; ++i) {
        LONG at = static_cast<LONG>(rng() % static_cast<unsigned>(count - 40));
        auto p0 = Clock::now();
        table->SeekRow(BOOKMARK_BEGINNING, at, nullptr);
        table->QueryRows(40, 0, &rows);
        auto p1 = Clock::now();
        FreeProws(rows);
        total += Ms(p0, p1);
        worst = std::max(worst, Ms(p0, p1));
    }
    std::printf("page of 40 rows at a random position: %.2f ms average, %.2f ms worst (%d pages)\n",
        total / pages, worst, pages);

    CountingSink sink;
    ULONG conn = 0;
    table->Advise(fnevTableModified, &sink, &conn);
    table->SeekRow(BOOKMARK_BEGINNING, static_cast<LONG>(count / 2), nullptr);
    table->QueryRows(1, 0, &rows);
    if (rows && rows->cRows == 1) {
        const SBinary& eid = rows->aRow[0].lpProps[0].Value.bin;
        LPMESSAGE msg = nullptr;
        folder->OpenEntry(eid.cb, reinterpret_cast<LPENTRYID>(eid.lpb), nullptr, 0, &type,
            reinterpret_cast<LPUNKNOWN*>(&msg));
        auto r0 = Clock::now();
        msg->SetReadFlag(CLEAR_READ_FLAG);
        HrDispatchNotifications(0);
        auto r1 = Clock::now();
        msg->SetReadFlag(SUPPRESS_RECEIPT);
        HrDispatchNotifications(0);
        auto r2 = Clock::now();
        std::printf("SetReadFlag with its notification: %.2f ms, %.2f ms (%u row notifications)\n",
            Ms(r0, r1), Ms(r1, r2), sink.modified);
        msg->Release();
    }
    FreeProws(rows);
    table->Unadvise(conn);

    std::printf(
        "memory: %ld KB resident at start, %ld KB after opening the store, %ld KB more with the table open "
        "(the store's page cache included)\n",
        rssStart, rssBefore, rssTable - rssBefore);
    std::uintmax_t size = std::filesystem::file_size(path);
    std::error_code ec;
    std::uintmax_t wal = std::filesystem::file_size(path + "-wal", ec);
    std::printf("store file: %.1f MB, %.0f bytes per message (log %.1f MB)\n", size / 1048576.0,
        static_cast<double>(size) / count, ec ? 0.0 : wal / 1048576.0);
    table->Release();
    folder->Release();
    store->Release();
    return 0;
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
        counts = { 100000, 1000000 };
    std::filesystem::create_directories(dir);
    for (long c : counts) {
        if (c < 100 || Run(dir, c) != 0)
            return 1;
    }
    return 0;
}
