// The stress run: eight telvane-admin processes at a time, two per profile on four profiles of one
// post office, sending and fetching at random while some are killed at random moments. Afterwards
// every send that was acknowledged is in each recipient's store exactly once, nothing is there
// twice, the outboxes are empty, every database passes its integrity check and no command was
// wedged.
#include "PoSession.h"

#include "mapi/postoffice/PostOffice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlv::mapi::postoffice {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kProfiles = 4;
// Must stay twice kProfiles, since slot s works on profile s / 2.
constexpr int kSlots = 8; // two per profile
// After this time no new command is started, but those still running are waited for, so the loop
// can last up to about kWedged longer.
constexpr auto kRunFor = 35s;
// A command that runs longer than this is wedged (the tool waits at most a few seconds per lock).
constexpr auto kWedged = 30s;

// Starts telvane-admin with args, its output thrown away but for its errors, which go to
// errorFile when one is named. out: the process id.
pid_t Spawn(const std::vector<std::string>& args, const std::string& errorFile = {})
{
    // The child gets its own copy of args, so the pointers put into argv stay valid up to execv.
    // If execv fails, _exit(127) ends the child without returning into the test or running the
    // parent's exit handlers.
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        // Truncated at each start, so a slot's error file holds the words of its latest command
        // alone.
        int err = errorFile.empty() ? null : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        std::vector<char*> argv { const_cast<char*>(TELVANE_ADMIN_PATH) };
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(TELVANE_ADMIN_PATH, argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs telvane-admin to the end; its exit status (-1 when it did not exit).
int RunAdmin(const std::vector<std::string>& args)
{
    int status = 0;
    ::waitpid(Spawn(args), &status, 0);
    // A command ended by a signal has no exit status. The -1 lies outside the range 0 to 255, so
    // it cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Profile(int i)
{
    return "p" + std::to_string(i);
}

std::string Address(int i)
{
    return "m" + std::to_string(i) + "@localhost";
}

struct Command {
    // Zero marks a free slot, which the main loop may fill.
    pid_t pid = 0;
    Clock::time_point started;
    // The latest possible time, so a command without a planned kill never reaches it.
    Clock::time_point killAt = Clock::time_point::max();
    bool send = false;
    std::string subject;
    // Profile numbers, not addresses, so they can be looked up directly in the count of copies at
    // the end.
    std::vector<int> to;
};

struct Acknowledged {
    std::string subject;
    std::vector<int> to;
};

std::string IntegrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close(db);
        return "cannot open";
    }
    std::string result;
    sqlite3_stmt* q = nullptr;
    // A sound database answers with the single row "ok", so the first row is enough; a damaged one
    // gives its first problem there.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK
        && sqlite3_step(q) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    else
        result = sqlite3_errmsg(db);
    // The column text belongs to the statement and the error text to the connection. Both have
    // been copied into result by now.
    sqlite3_finalize(q);
    sqlite3_close(db);
    return result;
}

bool IsSqliteFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    char magic[16] = {};
    in.read(magic, sizeof magic);
    // The header is 16 bytes, 15 characters and a zero, of which the characters are compared. A
    // file shorter than that, an empty one included, is not taken for a database.
    return in.gcount() == 16 && std::string(magic, 15) == "SQLite format 3";
}

// The subjects of a folder's messages.
void Subjects(IMsgStore* store, ULONG cb, LPENTRYID eid, std::vector<std::string>& out)
{
    ULONG type = 0;
    LPUNKNOWN unk = nullptr;
    ASSERT_EQ(store->OpenEntry(cb, eid, nullptr, 0, &type, &unk), S_OK);
    IMAPIFolder* folder = static_cast<IMAPIFolder*>(unk);
    LPMAPITABLE table = nullptr;
    ASSERT_EQ(folder->GetContentsTable(0, &table), S_OK);
    SizedSPropTagArray(1, cols) = { 1, { PR_SUBJECT } };
    LPSRowSet rows = nullptr;
    ASSERT_EQ(HrQueryAllRows(table, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue& v = rows->aRow[i].lpProps[0];
        // A message without a subject is recorded as "" instead of being dropped. No send uses
        // that subject, so the final check would report it as unknown.
        out.push_back(v.ulPropTag == PR_SUBJECT ? v.Value.lpszA : "");
    }
    FreeProws(rows);
    table->Release();
    folder->Release();
}

// The subjects in the profile's inbox (the receive folder of its mail) and in its outbox.
void ReadFolders(
    const std::string& profile, std::vector<std::string>& inbox, std::vector<std::string>& outbox)
{
    LPMAPISESSION session = nullptr;
    ASSERT_EQ(MAPILogon(0, profile.c_str(), nullptr, MAPI_NEW_SESSION, 0, &session), S_OK);
    LPMAPITABLE stores = nullptr;
    ASSERT_EQ(session->GetMsgStoresTable(0, &stores), S_OK);
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
    LPSRowSet rows = nullptr;
    ASSERT_EQ(HrQueryAllRows(stores, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &rows), S_OK);
    stores->Release();
    IMsgStore* store = nullptr;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue* p = rows->aRow[i].lpProps;
        // The columns come in the order asked for, identifier then default flag. The tag is tested
        // first because a store may lack the flag, and its slot then holds an error.
        if (p[1].ulPropTag == PR_DEFAULT_STORE && p[1].Value.b) {
            ASSERT_EQ(session->OpenMsgStore(0, p[0].Value.bin.cb,
                          reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb), nullptr, 0, &store),
                S_OK);
        }
    }
    // Not before this point: the identifier given to OpenMsgStore lies inside these rows.
    FreeProws(rows);
    ASSERT_TRUE(store);
    ULONG cb = 0;
    LPENTRYID eid = nullptr;
    ASSERT_EQ(store->GetReceiveFolder(const_cast<LPSTR>("IPM.Note"), 0, &cb, &eid, nullptr), S_OK);
    Subjects(store, cb, eid, inbox);
    MAPIFreeBuffer(eid);
    LPSPropValue out = nullptr;
    ASSERT_EQ(HrGetOneProp(store, PR_IPM_OUTBOX_ENTRYID, &out), S_OK);
    Subjects(store, out->Value.bin.cb, reinterpret_cast<LPENTRYID>(out->Value.bin.lpb), outbox);
    // Freed after Subjects has run, because the outbox identifier passed to it points into this
    // buffer.
    MAPIFreeBuffer(out);
    store->Release();
    session->Logoff(0, 0, 0);
    session->Release();
}

TEST(PoStress, EightProcessesOnFourProfilesDeliverEveryAcknowledgedMessageOnce)
{
    mapitest::ScratchFolder dir { "postoffice-tests" };
    UseScratchConfig(dir);
    const std::string po = dir.path("po");
    // The setup commands run one at a time and must succeed, so later failures come from the crowd
    // and the kills.
    ASSERT_EQ(RunAdmin({ "postoffice", "create", po }), 0);
    for (int i = 0; i < kProfiles; ++i) {
        ASSERT_EQ(RunAdmin({ "profile", "create", Profile(i), "--mailbox", "m" + std::to_string(i),
                      "--post-office", po }),
            0);
        // The first use makes the standard folders.
        ASSERT_EQ(RunAdmin({ "fetch", "--profile", Profile(i) }), 0);
    }

    // A fixed seed repeats the sequence of draws, but not the run: which slot takes the next draw
    // depends on when the processes end.
    std::mt19937 rng(20261231);
    // Draws 0 to 99, so chance(60) is true for 0 to 59, 60 times in 100.
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    std::vector<Command> slots(kSlots);
    std::vector<Acknowledged> acked;
    // A send killed midway ends up in attempted but in neither acked nor refused. It may arrive or
    // not, though never twice.
    std::set<std::string> attempted, refused;
    std::vector<std::string> otherFailures;
    auto errors = [&](int slot) { return dir.path("errors-" + std::to_string(slot)); };
    int sends = 0, fetches = 0, kills = 0, serial = 0;
    std::vector<std::string> wedged;
    const auto end = Clock::now() + kRunFor;
    // Each pass first reaps or kills what is due in a slot, then refills it while there is time.
    // Everything is tracked in this one thread, so slots and the lists need no lock.
    while (true) {
        bool running = false;
        for (int s = 0; s < kSlots; ++s) {
            Command& c = slots[s];
            if (c.pid) {
                int status = 0;
                // WNOHANG makes this a poll: 0 means still running, the process id means it has
                // ended and been reaped.
                pid_t done = ::waitpid(c.pid, &status, WNOHANG);
                auto now = Clock::now();
                // Tested before the planned kill, so a stuck command is reported as wedged and not
                // counted among the kills. After either kill the blocking waitpid reaps the child.
                if (done == 0 && now - c.started > kWedged) {
                    wedged.push_back(c.send ? "send " + c.subject : "fetch");
                    ::kill(c.pid, SIGKILL);
                    ::waitpid(c.pid, &status, 0);
                    done = c.pid;
                } else if (done == 0 && now >= c.killAt) {
                    ::kill(c.pid, SIGKILL);
                    ::waitpid(c.pid, &status, 0);
                    ++kills;
                    // Lets the killed command go through the same ending as the others. With a
                    // signal as its status, neither send branch applies; had it managed to exit
                    // just before the kill, its real exit status counts.
                    done = c.pid;
                }
                if (done == 0) {
                    running = true;
                    continue;
                }
                if (c.send && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    acked.push_back({ c.subject, c.to });
                // A send that said it did not send must never arrive.
                if (c.send && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                    // The slot has not been refilled yet, so the file still holds this command's
                    // errors.
                    std::ifstream in(errors(s));
                    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    // A logon that found the post office locked past the tool's wait (a loaded
                    // machine) made no message at all: it must never arrive either.
                    bool busyLogon = text.find("cannot log on to profile") != std::string::npos
                        && (text.find("locked") != std::string::npos || text.find("busy") != std::string::npos
                            || text.find("BUSY") != std::string::npos);
                    if (text.find("was not sent") != std::string::npos || busyLogon)
                        refused.insert(c.subject);
                    else
                        otherFailures.push_back(text);
                }
                // Back to the defaults: a free slot with no planned kill.
                c = {};
            }
            if (Clock::now() >= end)
                continue;
            // A new command on the slot's profile.
            int profile = s / 2;
            c.started = Clock::now();
            // About six sends to four fetches.
            c.send = chance(60);
            std::vector<std::string> args;
            if (c.send) {
                // The number is unique in the run, which lets a subject stand for its message when
                // copies are counted later.
                c.subject = "S" + std::to_string(++serial);
                std::vector<int> others;
                for (int i = 0; i < kProfiles; ++i)
                    if (i != profile)
                        others.push_back(i);
                std::shuffle(others.begin(), others.end(), rng);
                // Takes the first one or two of the three shuffled others. No recipient is named
                // twice and the sender is never included, so exactly one copy per recipient is the
                // right expectation.
                c.to.assign(others.begin(), others.begin() + (chance(50) ? 1 : 2));
                std::string to;
                for (int r : c.to)
                    to += (to.empty() ? "" : ",") + Address(r);
                args = { "send", "--profile", Profile(profile), "--to", to, "--subject", c.subject, "--body",
                    "Stress body " + c.subject };
                // Noted before the process starts, so a message from a send that is killed early
                // still counts as known.
                attempted.insert(c.subject);
                ++sends;
            } else {
                args = { "fetch", "--profile", Profile(profile) };
                ++fetches;
            }
            // A quarter of the commands get a random end 1 to 120 ms after their start; the rest
            // run to completion.
            if (chance(25))
                c.killAt
                    = c.started + std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 120)(rng));
            c.pid = Spawn(args, errors(s));
            running = true;
        }
        // Ends when a whole pass found nothing running and time is up, so no child is still
        // touching the files during the checks.
        if (!running && Clock::now() >= end)
            break;
        std::this_thread::sleep_for(2ms);
    }
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(wedged.empty()) << wedged.size() << " wedged commands, the first: " << wedged.front();
    // Together with the next line this guards against an idle run, in which the checks below would
    // pass without having tested anything.
    EXPECT_GT(kills, 10);
    EXPECT_GT(acked.size(), 50u);

    // Whatever the killed commands left is sent and collected by later ones.
    std::unique_ptr<CPostOffice> office;
    ASSERT_TRUE(CPostOffice::Open(po, office));
    // Adds up what still waits in the four mailboxes; the lambda checks each lookup itself.
    auto queued = [&] {
        std::int64_t total = 0;
        for (int i = 0; i < kProfiles; ++i) {
            SMailboxInfo mb;
            std::int64_t n = 0;
            EXPECT_TRUE(office->FindMailbox("m" + std::to_string(i), mb));
            EXPECT_TRUE(office->QueueLength(mb.id, n));
            total += n;
        }
        return total;
    };
    // One round would not do: p3 may send a message left in its outbox to p0 after p0 has already
    // fetched, and the next round collects it.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kProfiles; ++i)
            EXPECT_EQ(RunAdmin({ "fetch", "--profile", Profile(i) }), 0);
    EXPECT_EQ(queued(), 0);
    office.reset();

    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    std::map<std::pair<int, std::string>, int> copies; // (profile, subject) -> copies in its inbox
    for (int i = 0; i < kProfiles; ++i) {
        std::vector<std::string> inbox, outbox;
        // A failed ASSERT inside ReadFolders or Subjects just leaves that function. This wrapper
        // notices it and stops the test, so half-read lists are not judged.
        ASSERT_NO_FATAL_FAILURE(ReadFolders(Profile(i), inbox, outbox));
        EXPECT_TRUE(outbox.empty()) << Profile(i) << " keeps " << outbox.size() << " in its outbox";
        for (const std::string& subject : inbox)
            ++copies[{ i, subject }];
    }
    MAPIUninitialize();
    for (const Acknowledged& a : acked)
        for (int r : a.to) {
            auto it = copies.find({ r, a.subject });
            // No entry counts as 0 copies, so a lost message and a doubled one fail the same
            // check.
            EXPECT_EQ(it == copies.end() ? 0 : it->second, 1) << a.subject << " for " << Profile(r);
        }
    for (const auto& [key, n] : copies) {
        // Covers all that arrived, also from killed sends, which the loop over acked leaves out.
        EXPECT_EQ(n, 1) << key.second << " in " << Profile(key.first);
        EXPECT_TRUE(attempted.count(key.second)) << key.second;
        EXPECT_FALSE(refused.count(key.second))
            << key.second << " arrived after its send said it was not sent";
    }
    EXPECT_TRUE(otherFailures.empty())
        << otherFailures.size() << " sends failed, the first with: " << otherFailures.front();

    int databases = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path(""))) {
        if (!e.is_regular_file() || !IsSqliteFile(e.path()))
            continue;
        ++databases;
        EXPECT_EQ(IntegrityCheck(e.path().string()), "ok") << e.path();
    }
    // At least nine files for four profiles: one, plus two for each. Without this, a search that
    // found no database would pass unnoticed.
    EXPECT_GE(databases, 1 + 2 * kProfiles);
    // The numbers need not add up: killed sends are among the sends, but are neither acknowledged
    // nor listed as not sent.
    std::cout << sends << " sends (" << acked.size() << " acknowledged, " << refused.size() << " not sent), "
              << fetches << " fetches, " << kills << " killed\n";
}

} // namespace
} // namespace tlv::mapi::postoffice
