// Benchmark of the LDAP address-book provider against a real slapd holding 100,000 people (run
// through tests/ldap-server, which this program starts itself when no server is named): opening
// the directory's container to its first page from an empty cache and from a full one, and
// resolving 1,000 names in one Check Names call beside a personal address book. Prints the times
// and a verdict line.
#include "mapi/Mapi.h"
#include "mapi/abook/detail/AbAddrBook.h"
#include "mapi/abook/detail/LdapProvider.h"
#include "mapi/abook/detail/PabProvider.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace tlv::mapi::abook;
using Clock = std::chrono::steady_clock;

constexpr int kUsers = 100000;
constexpr int kNames = 1000;
constexpr LONG kPageRows = 40;

// Resident memory of the process in MiB.
double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field is the resident size in pages. If the line can't be read in full, the
        // result is 0. With 4096-byte pages, 25600 pages come to 100 MiB.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Ms(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Turns an unset variable into an empty string, so callers can't tell unset from empty. main
// treats both as no server named.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The generated tree's names, as tests/ldap-server makes them: person i is
// "<given[i % 40]> <Surname of i / 40>".
std::string PersonName(int i)
{
    static const char* const given[] = { "Ann", "Ben", "Cara", "Dan", "Eve", "Finn", "Gus", "Hana", "Ivo",
        "Jana", "Karl", "Lena", "Mads", "Nora", "Otto", "Pia", "Rolf", "Sara", "Tom", "Una", "Vera", "Walt",
        "Xena", "Yuri", "Anke", "Boris", "Clara", "Dirk", "Elin", "Fred", "Greta", "Hugo", "Ilse", "Jens",
        "Kira", "Lars", "Mia", "Nils", "Olga", "Pete" };
    static const char* const syl[] = { "ber", "dal", "fen", "gor", "hal", "jor", "kel", "lin", "mor", "nes",
        "par", "quin", "ros", "sal", "tor", "vin", "wes", "bran", "cal", "dor", "est", "far", "gil", "hon",
        "ist", "kar", "lom", "mar", "nor", "pel" };
    // Forty people in a row share a surname, one for each given name. Two of 30 syllables give 900
    // surnames, so 36000 people pass before the names repeat, and from there a number is added.
    // Person 36041 has k = 901, syllables 0 and 1 and extra = 1: "Ben Berdal1".
    int k = i / 40;
    std::string sn = std::string(syl[(k / 30) % 30]) + syl[k % 30];
    sn[0] = static_cast<char>(sn[0] - 'a' + 'A');
    if (int extra = i / (40 * 30 * 30); extra > 0)
        sn += std::to_string(extra);
    return std::string(given[i % 40]) + " " + sn;
}

SLdapSettings Settings()
{
    SLdapSettings s;
    s.strUri = Env("TLV_LDAP_URI");
    s.strBase = Env("TLV_LDAP_BASE");
    s.strBindDn = Env("TLV_LDAP_BIND_DN");
    s.strPassword = Env("TLV_LDAP_PASSWORD");
    s.strCaFile = Env("TLV_LDAP_CA");
    s.strName = "Directory";
    return s;
}

// Opens the container's table and pumps until its first page can be read. out: the time.
double FirstPage(CLdapProvider& provider, LPADRBOOK lpAdrBook, LPMAPITABLE* lppTable)
{
    auto id = provider.ContainerEntryId();
    // The clock covers opening the container, making the table, waiting and reading the rows.
    auto t0 = Clock::now();
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    if (FAILED(lpAdrBook->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
            nullptr, 0, &ulType, &lpUnk)))
        return -1;
    auto* lpCont = static_cast<IABContainer*>(lpUnk);
    LPMAPITABLE lpTable = nullptr;
    if (FAILED(lpCont->GetContentsTable(0, &lpTable))) {
        lpCont->Release();
        return -1;
    }
    // Only the table is needed from here on.
    lpCont->Release();
    auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        ULONG c = 0;
        lpTable->GetRowCount(0, &c);
        // Ends with a full page, with a listing that stopped before filling one, or after 60
        // seconds. If the rows are already there, it ends before the first sleep, so a cached page
        // pays no waiting time.
        if (c >= static_cast<ULONG>(kPageRows) || provider.directory().listing() != LdapListing::Running
            || Clock::now() > deadline)
            break;
        HrDispatchNotifications(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    LPSRowSet lpRows = nullptr;
    // Reads the rows for real and doesn't trust the count alone; fewer than 40 turn the result
    // into -1.
    lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
    HRESULT hr = lpTable->QueryRows(kPageRows, 0, &lpRows);
    double ms = Ms(t0);
    bool fFull = SUCCEEDED(hr) && lpRows && lpRows->cRows == static_cast<ULONG>(kPageRows);
    FreeProws(lpRows);
    *lppTable = lpTable;
    // By now the table belongs to the caller even if the result is -1. The earlier failures leave
    // *lppTable untouched, so the caller must set it to null beforehand and test it afterwards.
    return fFull ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (Env("TLV_LDAP_URI").empty()) {
        // Run again beside a server of 100,000 people.
        std::string script = std::string(TLV_SOURCE_DIR) + "/tests/ldap-server";
        std::string users = std::to_string(kUsers);
        // Everything after "--" is the command for the script to run: this program again, without
        // its arguments.
        std::vector<char*> args = { script.data(), const_cast<char*>("--users"), users.data(),
            const_cast<char*>("--"), argv[0], nullptr };
        (void)argc;
        std::printf("starting a directory server with %d people...\n", kUsers);
        // execv replaces the process without flushing stdio, so the line would be lost if it were
        // still in the buffer.
        std::fflush(stdout);
        // Returns only on failure, which is why the error is printed without a test.
        execv(script.c_str(), args.data());
        std::perror("bench_ldap: tests/ldap-server");
        return 1;
    }
    auto scratch = std::filesystem::temp_directory_path() / ("bench-ldap-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::unique_ptr<CPabDatabase> db;
    if (CPabDatabase::Create((scratch / "pab.db").string(), "Personal Address Book", db) != PabStatus::Ok) {
        std::fprintf(stderr, "bench_ldap: cannot make a personal address book\n");
        return 1;
    }
    auto pab = std::make_shared<CPabProvider>(std::move(db));
    const Uid uid = { 'b', 'e', 'n', 'c', 'h', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    auto provider = std::make_shared<CLdapProvider>(std::make_shared<CLdapDirectory>(uid, Settings()));
    LPADRBOOK lpAdrBook = nullptr;
    if (FAILED(CAbAddrBook::Create({ provider, pab }, &lpAdrBook)))
        return 1;

    // 1. The container to its first page, from an empty cache, then with the whole directory cached.
    const double mibBefore = ResidentMiB();
    LPMAPITABLE lpTable = nullptr;
    double msCold = FirstPage(*provider, lpAdrBook, &lpTable);
    // Starts after the first page and lets the listing run on to its end, for at most 300 seconds.
    auto t0 = Clock::now();
    while (provider->directory().listing() == LdapListing::Running && Ms(t0) < 300000) {
        HrDispatchNotifications(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop ends on the listing's state, straight after a sleep, so one more dispatch delivers
    // what is still queued before the rows are counted.
    HrDispatchNotifications(0);
    // Adds the time to the first page, which passed before t0 was set. A failed first page is -1
    // and is left out.
    double msListed = Ms(t0) + (msCold > 0 ? msCold : 0);
    ULONG cRows = 0;
    if (lpTable) {
        lpTable->GetRowCount(0, &cRows);
        lpTable->Release();
    }
    LPMAPITABLE lpWarm = nullptr;
    // Uses the same provider, whose directory has been listed by now, so this measures the cache.
    double msWarm = FirstPage(*provider, lpAdrBook, &lpWarm);
    if (lpWarm)
        lpWarm->Release();
    std::printf("first page, empty cache: %.1f ms\n", msCold);
    std::printf(
        "whole directory listed: %lu entries in %.0f ms\n", static_cast<unsigned long>(cRows), msListed);
    std::printf("first page, cached: %.2f ms\n", msWarm);
    std::printf("cache of the whole directory: %.0f MiB resident\n", ResidentMiB() - mibBefore);

    // 2. 1,000 names in one call: whole names, surname prefixes and unknown names.
    std::mt19937 rng(31);
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i) {
        // Drawn for the unknown names too, so each position uses one draw. Positions 9, 19 and so
        // on up to 999 become unknown, which makes 100 unknown names and 900 known ones.
        int who = static_cast<int>(rng() % kUsers);
        if (i % 10 == 9)
            names.push_back("Nobody " + std::to_string(i));
        else
            names.push_back(PersonName(who));
    }
    LPVOID pv = nullptr;
    MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(kNames)), &pv);
    auto* list = static_cast<LPADRLIST>(pv);
    list->cEntries = kNames;
    for (int i = 0; i < kNames; ++i) {
        SPropValue v {};
        v.ulPropTag = PR_DISPLAY_NAME;
        v.Value.lpszA = names[static_cast<std::size_t>(i)].data();
        list->aEntries[i].ulReserved1 = 0;
        list->aEntries[i].cValues = 1;
        // Copies the property and its string into an allocation of the entry's own. v lives only
        // for this pass, and ResolveName and FreePadrlist need to replace or free each entry
        // separately.
        ScDupPropset(1, &v, nullptr, &list->aEntries[i].rgPropVals);
    }
    t0 = Clock::now();
    HRESULT hr = lpAdrBook->ResolveName(0, 0, nullptr, list);
    double msResolve = Ms(t0);
    int cResolved = 0;
    // An entry counts as resolved when it has gained an entry ID; the input held only display
    // names.
    for (ULONG i = 0; i < list->cEntries; ++i)
        for (ULONG j = 0; j < list->aEntries[i].cValues; ++j)
            if (list->aEntries[i].rgPropVals[j].ulPropTag == PR_ENTRYID)
                ++cResolved;
    FreePadrlist(list);
    std::printf("resolved %d of %d names in %.0f ms (%.2f ms a name; result 0x%08X)\n", cResolved, kNames,
        msResolve, msResolve / kNames, static_cast<unsigned>(hr));

    // The address book and both providers are let go before the folder holding the personal
    // address book's file is removed.
    lpAdrBook->Release();
    provider.reset();
    pab.reset();
    std::filesystem::remove_all(scratch);

    // Both comparisons are exact: 100006 rows and 900 resolved names. An unknown name that
    // resolved would fail the run just as a missing one would.
    const bool fAll = cRows == kUsers + 6 && cResolved == kNames - kNames / 10;
    // The lower bounds keep out the -1 that FirstPage returns on failure, which would otherwise
    // pass as a very short time.
    const bool fPass = fAll && msCold > 0 && msCold < 1000 && msWarm >= 0 && msWarm < 50 && msResolve < 5000;
    std::printf(
        "VERDICT: %s (first page under 1 s from the server and under 50 ms from the cache; 1,000 names "
        "resolved under 5 s; %s)\n",
        fPass ? "PASS" : "FAIL",
        fAll ? "every entry listed and every known name resolved" : "entries or names missing");
    return fPass ? 0 : 1;
}
