// Benchmark of the table engine over a synthetic row source of 1,000,000 rows: SortTable on a
// string column, then 1,000 random SeekRow + QueryRows(40, TBL_NOADVANCE) pages, against the same
// pages read straight from the source; prints the overhead ratio and the table's memory.
#include "mapi/Provider.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace {

// Times creating, sorting and paging a table whose rows are derived from their keys, then times
// building the same pages directly from the row source as a baseline. main gives one
// SyntheticSource to the table and later calls it itself, so both sides make rows with the same
// code. Both paging loops share one list of start positions and free each row set inside the timed
// span. Resident memory is read before the table exists and again right after the sort, before the
// baseline's key vector is filled. The exit code is 0 only when the ratio is at most 2.
constexpr ULONG kRows = 1000000;
constexpr int kPages = 1000;
constexpr LONG kPageRows = 40;

const char* const kWords[] = { "budget", "meeting", "report", "lunch", "review", "travel", "invoice", "draft",
    "minutes", "agenda", "update", "question", "release", "holiday", "contract", "notes" };

// Rows computed from their key: nothing is stored, so the table's own memory is what is measured.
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
        // Keys run from 1 to kRows, as GetAllKeys hands them out, so 0 does not name a row.
        if (key == 0 || key > kRows)
            return MAPI_E_NOT_FOUND;
        // The product wraps modulo 2^64 and scatters neighbouring keys, so rows do not arrive
        // already in subject order. A key gives the same row each time, which lets both paging
        // loops read equal data.
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        for (ULONG i = 0; i < cols.cValues; ++i) {
            SPropValue& v = lpProps[i];
            v.ulPropTag = cols.aulPropTag[i];
            switch (cols.aulPropTag[i]) {
            case PR_SUBJECT: {
                char buf[96];
                // h >> 44 leaves 20 bits, at most 1048575, so the longest subject is three
                // 8-letter words, the separators and 7 digits: 35 characters. It fits buf, so n is
                // the length really written, which the copy of n + 1 bytes relies on.
                int n = std::snprintf(buf, sizeof buf, "%s %s %s #%llu", kWords[(h >> 7) & 15],
                    kWords[(h >> 17) & 15], kWords[(h >> 29) & 15], static_cast<unsigned long long>(h >> 44));
                void* p = nullptr;
                // Chained to lpParent, the string is freed together with that block and needs no
                // free of its own.
                if (MAPIAllocateMore(static_cast<ULONG>(n + 1), lpParent, &p) != S_OK)
                    return MAPI_E_NOT_ENOUGH_MEMORY;
                std::memcpy(p, buf, n + 1);
                v.Value.lpszA = static_cast<LPSTR>(p);
                break;
            }
            case PR_ROWID:
                v.Value.l = static_cast<LONG>(key);
                break;
            case PR_MESSAGE_SIZE:
                v.Value.l = static_cast<LONG>(1000 + (h >> 50));
                break;
            case PR_MESSAGE_FLAGS:
                // The multiplier is odd, so the low bit of h is that of the key: odd keys give 1,
                // even keys 0.
                v.Value.l = static_cast<LONG>(h & 1);
                break;
            case PR_MESSAGE_DELIVERY_TIME:
                v.Value.ft = { static_cast<DWORD>(h), 0x01DC0000u + static_cast<DWORD>(key >> 12) };
                break;
            default:
                // An unsupported column gets an error value in its own slot, and the row as a
                // whole still succeeds.
                v.ulPropTag = CHANGE_PROP_TYPE(cols.aulPropTag[i], PT_ERROR);
                v.Value.err = MAPI_E_NOT_FOUND;
            }
        }
        return S_OK;
    }
    void GetDefaultColumns(std::vector<ULONG>& tags) override { tags = { PR_ROWID, PR_SUBJECT }; }
};

// Kilobytes of a /proc/self/status field (VmRSS, VmHWM).
long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    // The colon test keeps a name from matching a longer field that starts with it. stol skips the
    // blanks after the colon and stops at the unit; -1 means that no line matched.
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return -1;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main()
{
    using Clock = std::chrono::steady_clock;
    auto source = std::make_shared<SyntheticSource>();
    // The direct loop below repeats the count 5 in its allocation and in its row entry, so all
    // three must change together.
    SizedSPropTagArray(5, cols)
        = { 5, { PR_ROWID, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_SIZE, PR_MESSAGE_FLAGS } };
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };

    long rssBefore = StatusKb("VmRSS");
    auto t0 = Clock::now();
    LPMAPITABLE table = nullptr;
    if (FAILED(tlv::mapi::HrCreateTable(source, &table))
        || FAILED(table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0))) {
        std::fprintf(stderr, "bench_table: cannot create the table\n");
        return 1;
    }
    double createSeconds = Seconds(t0);
    t0 = Clock::now();
    if (FAILED(table->SortTable(LPSSORTORDERSET_OF(sort), 0))) {
        std::fprintf(stderr, "bench_table: SortTable failed\n");
        return 1;
    }
    double sortSeconds = Seconds(t0);
    long rssTable = StatusKb("VmRSS");
    // VmHWM is the peak of the whole process so far, so it is read before paging and the baseline
    // can raise it.
    long peak = StatusKb("VmHWM");

    std::mt19937 rng(42);
    std::vector<LONG> starts(kPages);
    // The largest start is 999959, which puts a page's last row at index 999998. No page runs past
    // the end, and the count of rows read should be 40000 on both sides.
    for (LONG& s : starts)
        s = static_cast<LONG>(rng() % (kRows - kPageRows));

    // Pages through the table, as the table view paints them.
    size_t rowsRead = 0;
    t0 = Clock::now();
    for (LONG start : starts) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->SeekRow(BOOKMARK_BEGINNING, start, nullptr))
            || FAILED(table->QueryRows(kPageRows, TBL_NOADVANCE, &rows))) {
            std::fprintf(stderr, "bench_table: paging failed\n");
            return 1;
        }
        rowsRead += rows->cRows;
        FreeProws(rows);
    }
    double tableSeconds = Seconds(t0);

    // The same pages read straight from the source, into row sets built the same way.
    std::vector<tlv::mapi::RowKey> keys;
    // The keys are ordered before the clock starts, so the baseline measures fetching rows and not
    // sorting them.
    source->GetOrderedKeys(nullptr, LPSSORTORDERSET_OF(sort), keys);
    size_t directRows = 0;
    t0 = Clock::now();
    for (LONG start : starts) {
        LPSRowSet rows = nullptr;
        MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(kPageRows)), reinterpret_cast<void**>(&rows));
        rows->cRows = 0;
        for (LONG i = 0; i < kPageRows; ++i) {
            void* block = nullptr;
            // One block per row is both the property array and the parent of its strings, so
            // FreeProws releases the row as a whole.
            MAPIAllocateBuffer(5 * sizeof(SPropValue), &block);
            source->GetRowProps(
                keys[start + i], *LPSPROPTAGARRAY_OF(cols), block, static_cast<LPSPropValue>(block));
            rows->aRow[rows->cRows++] = { 0, 5, static_cast<LPSPropValue>(block) };
        }
        directRows += rows->cRows;
        FreeProws(rows);
    }
    double directSeconds = Seconds(t0);
    table->Release();

    // Total seconds become microseconds per page: 0.05 s over 1000 pages is 50 us.
    double perPageTable = tableSeconds / kPages * 1e6;
    double perPageDirect = directSeconds / kPages * 1e6;
    double ratio = perPageTable / perPageDirect;
    std::printf("bench_table: %u synthetic rows\n", kRows);
    std::printf("  create table            %8.1f ms\n", createSeconds * 1e3);
    std::printf("  SortTable(PR_SUBJECT)   %8.1f ms\n", sortSeconds * 1e3);
    std::printf("  table page (seek+40)    %8.1f us  (%zu rows)\n", perPageTable, rowsRead);
    std::printf("  direct page (40)        %8.1f us  (%zu rows)\n", perPageDirect, directRows);
    std::printf("  overhead ratio          %8.2f x   (target: at most 2x)\n", ratio);
    std::printf("  table memory after sort %8.1f MB  (index of keys: %.1f MB)\n",
        (rssTable - rssBefore) / 1024.0, kRows * sizeof(tlv::mapi::RowKey) / 1048576.0);
    std::printf("  peak memory while sorting %6.1f MB above the start\n", (peak - rssBefore) / 1024.0);
    return ratio <= 2.0 ? 0 : 1;
}
