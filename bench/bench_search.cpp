// Times full-text search over a large folder: telvane-admin seed fills a new profile's Inbox with
// realistic messages, then each query of a set (a common word, a rare one, a short prefix, a
// phrase, a sender, a word with "unread", a word found nowhere) is run as the search pane runs it:
// a new contents table, its columns, the search restriction, the first 40 rows. Prints the median
// and worst time per query and over all, the row count's time, the same first page sorted newest
// first (for comparison: such a sort reads every match), the index's size per message, and a
// verdict: the first page under 50 ms at the median and at worst.
//
// Usage: bench_search [count] [--dir folder] [--reuse]   (default 1000000 messages)
#include "mapi/Provider.h"
#include "mapi/SearchProps.h"
#include "mapi/store/StoreProvider.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef TLV_ADMIN_PATH
#error "TLV_ADMIN_PATH names the telvane-admin binary"
#endif

using namespace tlv::mapi::store;
using Clock = std::chrono::steady_clock;

namespace {

// An odd number, so the middle element of the sorted times, index 7 of 15, is the true median.
constexpr int kRuns = 15;
constexpr double kTargetMs = 50;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Splits text into lowercase words at anything that is not a letter or digit: "Re: Budget plan"
// gives re, budget, plan. Bytes from 0x80 up count as word characters, which keeps UTF-8 sequences
// whole. The space appended to the text ends the last word, so no extra step is needed after the
// loop.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    std::string w;
    for (char ch : text + " ") {
        // The character functions are undefined for negative values, which a plain char can hold.
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c >= 0x80) {
            w += static_cast<char>(std::tolower(c));
        } else if (!w.empty()) {
            out.push_back(w);
            w.clear();
        }
    }
    return out;
}

// Returns the first store file met at any depth, or an empty string. The order of a directory walk
// is unspecified, so the result is definite only while the home holds a single store.
std::string FindStore(const std::string& home)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(home))
        if (e.path().extension() == ".tlvstore")
            return e.path().string();
    return {};
}

// The bytes of the search index's tables, from SQLite's page statistics.
double IndexBytes(const std::string& path, double* fileBytes)
{
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened or the query cannot run, for instance because SQLite
    // was built without its optional dbstat table. The caller then leaves out the index line.
    double bytes = -1;
    *fileBytes = static_cast<double>(std::filesystem::file_size(path));
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'search_%' OR name LIKE "
                "'sqlite_autoindex_search%'",
                -1, &st, nullptr)
                == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            bytes = sqlite3_column_double(st, 0);
        // Finalizing a null statement does nothing, so a failed prepare needs no branch. The
        // connection is closed even after a failed open, since SQLite may still have handed out a
        // handle.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return bytes;
}

// rows is the size of the first page, at most 40, while count is the number of rows the whole
// restricted table reports.
struct Timing {
    double firstPageMs = 0, countMs = 0;
    ULONG rows = 0, count = 0;
};

// Makes a new table for each call, so one run does not reuse the table of another. The first-page
// time runs from asking for the table to holding its rows, and so includes the columns, the
// optional sort and the restriction.
Timing RunQuery(IMAPIFolder* folder, const std::string& query, bool unread, bool newestFirst)
{
    Timing t;
    auto t0 = Clock::now();
    LPMAPITABLE table = nullptr;
    folder->GetContentsTable(0, &table);
    SizedSPropTagArray(7, cols) = { 7,
        { PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_SIZE,
            PR_HASATTACH } };
    table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
    if (newestFirst)
        table->SortTable(LPSSORTORDERSET_OF(sort), 0);
    SPropValue text {};
    text.ulPropTag = PR_TLV_SEARCH;
    // The property only borrows the query's buffer, which the caller keeps alive for the whole
    // call. The cast is needed because the MAPI structure has no const string member.
    text.Value.lpszA = const_cast<char*>(query.c_str());
    SRestriction parts[2] {};
    parts[0].rt = RES_CONTENT;
    parts[0].res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_TLV_SEARCH, &text };
    // BMR_EQZ keeps the rows in which the masked bit is zero, which here means unread: flags of 0
    // match, flags of 1 do not.
    parts[1].rt = RES_BITMASK;
    parts[1].res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
    SRestriction both {};
    both.rt = RES_AND;
    both.res.resAnd = { 2, parts };
    // Without unread the content restriction is passed alone, so the plain queries carry no cost
    // of an AND node.
    HRESULT hr = table->Restrict(unread ? &both : &parts[0], 0);
    LPSRowSet rows = nullptr;
    if (SUCCEEDED(hr))
        hr = table->QueryRows(40, 0, &rows);
    auto t1 = Clock::now();
    if (FAILED(hr))
        std::printf("  query %s failed: 0x%08x\n", query.c_str(), static_cast<unsigned>(hr));
    // rows is still null when the restriction failed, so a failed query counts as an empty page.
    t.rows = rows ? rows->cRows : 0;
    FreeProws(rows);
    table->GetRowCount(0, &t.count);
    auto t2 = Clock::now();
    table->Release();
    // The page time stops at t1, before the rows are freed. Freeing them therefore falls into the
    // count time, along with GetRowCount.
    t.firstPageMs = Ms(t0, t1);
    t.countMs = Ms(t1, t2);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering shows each result as it comes, even when the output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    long count = 1000000;
    bool reuse = false;
    std::string dir = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--reuse") == 0)
            reuse = true;
        else
            count = std::strtol(argv[i], nullptr, 10);
    }
    // With --reuse the folder is named after the count, for example bench_search.1000000, so a
    // later run with the same count finds it again. Otherwise the process id keeps runs apart.
    const std::string home
        = dir + "/bench_search." + (reuse ? std::to_string(count) : std::to_string(getpid()));
    // Set as a prefix of the shell command, so the variables reach only telvane-admin. This
    // process keeps its own HOME and opens the store by its path.
    const std::string env
        = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/.config' XDG_DATA_HOME='" + home + "/.local' ";
    const std::string admin = env + TLV_ADMIN_PATH;
    std::string path = std::filesystem::exists(home) ? FindStore(home) : std::string();
    // No store was found, so whatever an interrupted run may have left is cleared before a new
    // profile is made. When one is found, both the profile and the seeding are skipped.
    if (path.empty()) {
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        if (std::system((admin + " profile create bench --display-name Bench >/dev/null").c_str()) != 0) {
            std::printf("cannot make the profile\n");
            return 1;
        }
        auto t0 = Clock::now();
        const std::string seed = admin + " seed --profile bench --folder Inbox --count "
            + std::to_string(count) + " --seed 7 >/dev/null 2>&1";
        if (std::system(seed.c_str()) != 0) {
            std::printf("seed failed\n");
            return 1;
        }
        // Milliseconds times 1000 divided by the count gives microseconds per message: 30 s for
        // 1,000,000 messages is 30 us each.
        std::printf("seeded %ld messages in %.1f s (%.1f us per message, index included)\n", count,
            Ms(t0, Clock::now()) / 1000, Ms(t0, Clock::now()) * 1000 / count);
        path = FindStore(home);
    }
    if (path.empty()) {
        std::printf("no store file under %s\n", home.c_str());
        return 1;
    }

    LPMDB store = nullptr;
    std::string error;
    if (FAILED(HrOpenStoreFile(path, MDB_WRITE, &store, &error))) {
        std::printf("open failed: %s\n", error.c_str());
        return 1;
    }
    ULONG cb = 0, type = 0;
    LPENTRYID eid = nullptr;
    LPMAPIFOLDER inbox = nullptr;
    if (FAILED(store->GetReceiveFolder(const_cast<char*>("IPM.Note"), 0, &cb, &eid, nullptr))
        || FAILED(store->OpenEntry(cb, eid, nullptr, 0, &type, reinterpret_cast<LPUNKNOWN*>(&inbox)))) {
        std::printf("no Inbox\n");
        return 1;
    }
    // The entry id was allocated by GetReceiveFolder and belongs to the caller; it is needed only
    // until the folder is open.
    MAPIFreeBuffer(eid);

    // Queries from the folder's own words: the most and least common subject words of a sample,
    // a two-letter prefix, a phrase of two neighbouring words and a sender's name.
    std::map<std::string, int> freq;
    std::string phrase, sender;
    {
        LPMAPITABLE t = nullptr;
        inbox->GetContentsTable(0, &t);
        SizedSPropTagArray(2, cols) = { 2, { PR_SUBJECT, PR_SENDER_NAME } };
        t->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
        LPSRowSet rows = nullptr;
        t->QueryRows(500, 0, &rows);
        // rows stays null if the sample query fails, and the loop is then skipped.
        for (ULONG i = 0; rows && i < rows->cRows; ++i) {
            const SPropValue* p = rows->aRow[i].lpProps;
            if (PROP_TYPE(p[0].ulPropTag) == PT_STRING8) {
                auto w = Words(p[0].Value.lpszA);
                for (const auto& x : w)
                    ++freq[x];
                // Takes the second and third words of the first subject that has at least three:
                // "Re: budget plan draft" gives "budget plan". The added quotes are part of the
                // query text.
                if (phrase.empty() && w.size() >= 3)
                    phrase = "\"" + w[1] + " " + w[2] + "\"";
            }
            if (sender.empty() && PROP_TYPE(p[1].ulPropTag) == PT_STRING8)
                sender = Words(p[1].Value.lpszA).front();
        }
        FreeProws(rows);
        t->Release();
    }
    std::string common, rare;
    // The starting values lose to any real count, so the first word long enough sets both. The map
    // is in byte order and the comparisons are strict, so a tie goes to the word that sorts first.
    int most = 0, least = 1 << 30;
    for (const auto& [w, n] : freq) {
        if (w.size() < 3)
            continue;
        if (n > most)
            most = n, common = w;
        if (n < least)
            least = n, rare = w;
    }
    // The texts are built from the sample, so they change with the store's contents; only the last
    // is fixed. A common word such as "meeting" yields the prefix "me".
    struct Query {
        std::string label, text;
        bool unread;
    } queries[] = {
        { "common word", common, false },
        { "rare word", rare, false },
        { "two-letter prefix", common.substr(0, 2), false },
        { "phrase", phrase, false },
        { "sender", "from:" + sender, false },
        { "two words", common + " " + rare, false },
        { "word + unread", common, true },
        { "no match", "zzqxv", false },
    };
    std::vector<double> all;
    std::printf("%ld messages; first page (40 rows) per query over %d runs, in the folder's order as the "
                "search pane shows it [and sorted newest first, for comparison]:\n",
        count, kRuns);
    for (const Query& q : queries) {
        std::vector<double> times, sorted;
        Timing last, lastSorted;
        for (int r = 0; r < kRuns; ++r) {
            last = RunQuery(inbox, q.text, q.unread, false);
            times.push_back(last.firstPageMs);
        }
        // Three runs are enough for a comparison figure. These times are printed but never added
        // to the overall list, so they have no influence on the verdict.
        for (int r = 0; r < 3; ++r) {
            lastSorted = RunQuery(inbox, q.text, q.unread, true);
            sorted.push_back(lastSorted.firstPageMs);
        }
        std::sort(times.begin(), times.end());
        std::sort(sorted.begin(), sorted.end());
        // Each query adds its 15 runs, so the overall median and worst are taken over 120 samples
        // rather than over the medians per query.
        all.insert(all.end(), times.begin(), times.end());
        std::printf("  %-18s %-26s median %7.2f ms  worst %7.2f ms  rows %2lu of %8lu (count %6.1f ms) "
                    "[sorted %7.1f ms]\n",
            q.label.c_str(), q.text.c_str(), times[times.size() / 2], times.back(),
            static_cast<unsigned long>(last.rows), static_cast<unsigned long>(last.count), last.countMs,
            sorted[sorted.size() / 2]);
    }
    std::sort(all.begin(), all.end());
    const double median = all[all.size() / 2], worst = all.back();
    // The folder goes before the store it came from, and both before IndexBytes opens the same
    // file through a connection of its own.
    inbox->Release();
    store->Release();
    double fileBytes = 0;
    double indexBytes = IndexBytes(path, &fileBytes);
    std::printf("all queries: median %.2f ms, worst %.2f ms\n", median, worst);
    if (indexBytes >= 0)
        std::printf("search index: %.1f MB, %.0f bytes per message (store file %.0f bytes per message)\n",
            indexBytes / 1e6, indexBytes / count, fileBytes / count);
    // One slow run of any query is enough to fail. The exit status follows the verdict, 0 for PASS
    // and 1 for FAIL, so a script can test it.
    const bool ok = median < kTargetMs && worst < kTargetMs;
    std::printf("verdict: %s (first page median %.2f ms, worst %.2f ms, under %.0f ms wanted)\n",
        ok ? "PASS" : "FAIL", median, worst, kTargetMs);
    // A reused home stays on disk, which is what lets the next run with the same count skip the
    // seeding.
    if (!reuse)
        std::filesystem::remove_all(home);
    return ok ? 0 : 1;
}
