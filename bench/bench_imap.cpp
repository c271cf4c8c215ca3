// Benchmark of the IMAP store against a Dovecot of its own (tests/mail/dovecot.sh in a scratch
// folder): the server's Inbox seeded with N messages straight into its maildir, then the first
// sync into a new cache (messages per second), opening the Inbox to its first 40 rows and a
// 40-row page at a random position, and a resync after 100 flag changes made by another client
// (time, and the bytes that crossed the connection as the kernel counts them). Ends with a
// verdict line.
// Usage: bench_imap [N [AHEAD]]   (N, default 100000; AHEAD: whole messages fetched ahead at a
// time in the background, default 0, so that the pages are timed without that fetch writing)
#include "mapi/MapiFlags.h"
#include "mapi/Provider.h"
#include "mapi/Secrets.h"
#include "mapi/Table.h"
#include "mapi/imap/ImapClient.h"
#include "mapi/imap/ImapStore.h"
#include "mapi/smtp/SmtpAccount.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef TLV_SOURCE_DIR
#error "TLV_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;
using namespace tlv::mapi;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string Script()
{
    return std::string(TLV_SOURCE_DIR) + "/tests/mail/dovecot.sh";
}

std::string RunOut(const std::string& cmd, int& rc)
{
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    rc = p ? pclose(p) : -1;
    return out;
}

// Bytes sent and received so far on the established connections to the port, as ss reports them.
long long ConnectionBytes(int port)
{
    int rc = 0;
    std::string out = RunOut("ss -tinH state established '( dport = :" + std::to_string(port) + " )'", rc);
    long long total = 0;
    for (const char* key : { "bytes_acked:", "bytes_received:" }) {
        for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
            total += std::atoll(out.c_str() + at + std::strlen(key));
    }
    return total;
}

std::string Message(long i)
{
    return "From: Zed Zimmer <zed@example.org>\r\nTo: Ann Archer <ann@test.example>\r\nSubject: Message "
        + std::to_string(i) + "\r\nMessage-ID: <m" + std::to_string(i)
        + "@bench>\r\nDate: Thu, 31 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n\r\nThe body of message "
        + std::to_string(i) + ".\r\n";
}

template<class Done> bool PumpUntil(Done done, double seconds)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        HrDispatchNotifications(0);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The server of the run, stopped however the run ends: at the end, on an early return, on an
// exception, and on the signals that end a run from outside (the master would outlive the run).
struct SServer {
    std::string dir;
    int port = 0;
    ~SServer() { Stop(); }
    void Stop()
    {
        if (!dir.empty())
            std::system((Script() + " stop " + dir + " >/dev/null 2>&1").c_str());
        dir.clear();
    }
};

// What the signal handler needs, made before any signal can come.
std::string g_script, g_serverDir;

extern "C" void StopServerAndExit(int sig)
{
    // Only async-signal-safe calls: the script runs in a child of its own.
    if (pid_t child = fork(); child == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(
            "/bin/bash", "bash", g_script.c_str(), "stop", g_serverDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    } else if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

int Run(int argc, char** argv);

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::printf("VERDICT: FAIL (%s)\n", e.what());
    } catch (...) {
        std::printf("VERDICT: FAIL (an exception)\n");
    }
    return 1;
}

namespace {

int Run(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;
    const fs::path scratch = fs::temp_directory_path() / ("tlv-bench-imap." + std::to_string(getpid()));
    fs::create_directories(scratch);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);

    // A server with a password made for this run.
    std::mt19937_64 rng(std::random_device {}());
    const std::string password = "pw-" + std::to_string(rng());
    SServer server;
    server.dir = (scratch / "dovecot").string();
    g_script = Script();
    g_serverDir = server.dir;
    for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        signal(sig, StopServerAndExit);
    {
        const fs::path pw = scratch / "pw";
        std::ofstream(pw) << password << "\n";
        fs::permissions(pw, fs::perms::owner_read | fs::perms::owner_write);
        int rc = 0;
        std::string out = RunOut(
            "DOVECOT_PASSWORD_FILE='" + pw.string() + "' " + Script() + " start " + server.dir + " ann", rc);
        fs::remove(pw);
        if (rc != 0) {
            std::printf("VERDICT: FAIL (Dovecot could not start: %s)\n", out.c_str());
            return 1;
        }
        server.port = std::atoi(out.c_str());
    }
    // The maildir filled directly: one delivery makes it, the rest are files.
    {
        const fs::path pw = scratch / "msg";
        std::ofstream(pw) << Message(0);
        if (std::system((Script() + " deliver " + server.dir + " ann <" + pw.string()).c_str()) != 0) {
            std::printf("VERDICT: FAIL (no delivery)\n");
            return 1;
        }
        const fs::path dir = fs::path(server.dir) / "mail/ann/Maildir";
        auto t0 = Clock::now();
        for (long i = 1; i < count; ++i) {
            const std::string name = std::to_string(1700000000 + i) + ".M" + std::to_string(i) + "P1.bench";
            std::ofstream(dir / "new" / name, std::ios::binary) << Message(i);
        }
        std::system(("chown -R nobody:nogroup '" + dir.string() + "'").c_str());
        std::printf("seeded %ld messages in the server's maildir in %.1f s\n", count, Ms(t0) / 1000);
    }

    if (FAILED(MAPIInitialize(nullptr))) {
        std::printf("VERDICT: FAIL (no messaging subsystem)\n");
        return 1;
    }
    int status = 1;
    {
        std::map<std::string, std::string> settings { { smtp::kAddressSetting, "ann@test.example" },
            { smtp::kSmtpHostSetting, "127.0.0.1" }, { smtp::kImapHostSetting, "127.0.0.1" },
            { smtp::kImapPortSetting, std::to_string(server.port) }, { smtp::kSecuritySetting, "none" },
            { smtp::kUserSetting, "ann" }, { imap::kBodiesAheadSetting, argc > 2 ? argv[2] : "0" } };
        if (FAILED(HrCreateProfile("bench", settings, true))) {
            std::printf("VERDICT: FAIL (no profile)\n");
            return 1;
        }
        {
            ProfilesFileLock lock;
            ProfileFile file;
            file.Load();
            ProfileConfig p = *file.Find("bench");
            imap::HrUseImapStore(p);
            file.Remove("bench");
            file.Add(p);
            file.SetDefault("bench");
            file.Save();
        }
        KeepSecretInMemory({ SecretKind::MailAccount, "bench", "ann@test.example" }, password);

        // The first sync: from logon until every header is in the Inbox's table.
        auto t0 = Clock::now();
        LPMAPISESSION session = nullptr;
        MAPILogon(0, "bench", nullptr, MAPI_NEW_SESSION, 0, &session);
        LPMDB store = nullptr;
        LPMAPITABLE stores = nullptr;
        if (session && SUCCEEDED(session->GetMsgStoresTable(0, &stores))) {
            SizedSPropTagArray(1, cols) = { 1, { PR_ENTRYID } };
            LPSRowSet rows = nullptr;
            if (SUCCEEDED(HrQueryAllRows(stores, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows))
                && rows->cRows)
                session->OpenMsgStore(0, rows->aRow[0].lpProps[0].Value.bin.cb,
                    reinterpret_cast<LPENTRYID>(rows->aRow[0].lpProps[0].Value.bin.lpb), nullptr, MDB_WRITE,
                    &store);
            FreeProws(rows);
            stores->Release();
        }
        ULONG cbInbox = 0;
        LPENTRYID inboxId = nullptr;
        LPSTR cls = nullptr;
        LPMAPIFOLDER inbox = nullptr;
        ULONG type = 0;
        if (!store || FAILED(store->GetReceiveFolder("IPM", 0, &cbInbox, &inboxId, &cls))
            || FAILED(store->OpenEntry(
                cbInbox, inboxId, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(&inbox)))) {
            std::printf("VERDICT: FAIL (the IMAP store did not open)\n");
            return 1;
        }
        LPMAPITABLE watch = nullptr;
        inbox->GetContentsTable(0, &watch);
        ULONG rowsNow = 0;
        bool synced = PumpUntil(
            [&] { return SUCCEEDED(watch->GetRowCount(0, &rowsNow)) && rowsNow >= ULONG(count); }, 3600);
        const double syncMs = Ms(t0);
        watch->Release();
        const double rate = count / (syncMs / 1000);
        std::printf("first sync of %ld messages: %.1f s, %.0f messages/s%s\n", count, syncMs / 1000, rate,
            synced ? "" : " (not finished)");

        // Opening to the first page, and a page at a random position, as a list shows them.
        SizedSPropTagArray(5, cols)
            = { 5, { PR_ENTRYID, PR_SUBJECT, PR_SENDER_NAME, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS } };
        SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND } } };
        auto t1 = Clock::now();
        LPMAPITABLE table = nullptr;
        LPSRowSet page = nullptr;
        inbox->GetContentsTable(0, &table);
        table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
        table->SortTable(reinterpret_cast<LPSSortOrderSet>(&sort), 0);
        table->QueryRows(40, 0, &page);
        const double firstMs = Ms(t1);
        const bool firstOk = page && page->cRows == 40;
        FreeProws(page);
        // As for a local folder, the table reads its position index on a thread of its own once
        // the first page is shown; the pages below are sought through it (changes the sync wrote
        // meanwhile reach the table at the pump first).
        auto x0 = Clock::now();
        bool indexed = false;
        for (int tries = 0; tries < 50 && !indexed; ++tries) {
            HrDispatchNotifications(0);
            tlv::mapi::HrWaitForPositionIndex(table, &indexed);
        }
        std::printf("position index: %s after %.1f ms more (read off the window's thread)\n",
            indexed ? "ready" : "none", Ms(x0));
        double randomMs = 0;
        for (int i = 0; i < 20; ++i) {
            auto t2 = Clock::now();
            table->SeekRowApprox(ULONG(rng() % 1000), 1000);
            page = nullptr;
            table->QueryRows(40, TBL_NOADVANCE, &page);
            randomMs += Ms(t2);
            FreeProws(page);
        }
        randomMs /= 20;
        std::printf("open to the first page: %.2f ms; a random page: %.2f ms\n", firstMs, randomMs);
        table->Release();

        // A resync after 100 changes by another client, twice: the server builds what it needs for
        // changes since a mod-sequence at the first such question on a folder.
        long long bytes = 0;
        double resyncMs = 0, firstResyncMs = 0;
        long long firstBytes = 0;
        bool resynced = true;
        for (int pass = 0; pass < 2; ++pass) {
            imap::CImapClient other;
            imap::SImapServer s;
            s.host = "127.0.0.1";
            s.port = server.port;
            s.security = smtp::Security::None;
            s.user = "ann";
            s.password = password;
            imap::SImapStatus st;
            if (SUCCEEDED(other.Connect(s)) && SUCCEEDED(other.Select("INBOX", st))) {
                std::vector<uint32_t> uids;
                for (int i = 0; i < 100; ++i)
                    uids.push_back(1 + uint32_t(rng() % (st.uidNext - 1)));
                other.StoreFlags(uids, pass ? imap::kImapFlagged : imap::kImapSeen, true);
                other.Disconnect();
            }
            const long long before = ConnectionBytes(server.port);
            auto t3 = Clock::now();
            unsigned long long ticket = 0;
            imap::ImapStoreWake(store, &ticket);
            resynced = PumpUntil(
                           [&] {
                               unsigned long long done = 0;
                               imap::ImapStoreOnline(store, nullptr, nullptr, &done);
                               return done >= ticket;
                           },
                           600)
                && resynced;
            resyncMs = Ms(t3);
            bytes = ConnectionBytes(server.port) - before;
            if (pass == 0) {
                firstResyncMs = resyncMs;
                firstBytes = bytes;
            }
        }
        std::printf("resync after 100 changes: first %.1f ms, %lld bytes; again %.1f ms, %lld bytes on the "
                    "connection\n",
            firstResyncMs, firstBytes, resyncMs, bytes);

        MAPIFreeBuffer(inboxId);
        MAPIFreeBuffer(cls);
        inbox->Release();
        store->Release();
        session->Logoff(0, 0, 0);
        session->Release();

        const bool pass = synced && firstOk && rate >= 1000 && firstMs < 10 && randomMs < 2 && resynced
            && resyncMs < 1000 && bytes < 256 * 1024;
        std::printf(
            "VERDICT: %s (first sync at 1,000 messages/s or more; first page under 10 ms and a random page "
            "under 2 ms as for local folders; a resync of 100 changes under 1 s and 256 KiB, the second "
            "time)\n",
            pass ? "PASS" : "FAIL");
        status = pass ? 0 : 1;
    }
    MAPIUninitialize();
    // The server's folder goes with the scratch folder: it is stopped first, while its
    // configuration is there to stop it by.
    server.Stop();
    fs::remove_all(scratch);
    return status;
}

} // namespace
