// Sends one large attachment (300 MiB unless told otherwise) between two profiles of one post office
// through the real subsystem, the sending and the collecting session each in a process of its own,
// and measures how far each process's peak resident memory rises above its level at start. It sends
// twice: keeping the sent message in Sent Mail (the program's default) and deleting it after
// submission (telvane-admin's default). Checks that the bytes arrive identical and prints a verdict
// against 64 MiB per process.
//
// Usage: bench_large_message [MiB] [--dir folder]   (the folder is made afresh and removed after)
#include "mapi/Provider.h"
#include "mapi/postoffice/Transport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// In kB, the unit that /proc/self/status reports, so readings compare with it directly.
constexpr long kLimitKb = 64 * 1024;
// Must stay 1 MiB: main multiplies it by the MiB argument to get the file's size.
constexpr size_t kChunk = 1024 * 1024;
const char* const kSubject = "Large attachment";

// Finds the line that starts with key and reads the number after it; atol skips the padding and
// stops before the unit. "VmHWM:    5120 kB" gives 5120. Returns -1 when no line matches, so key
// must include the colon.
long StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// The attachment's bytes: position-dependent, so a lost or repeated chunk shows.
void Fill(std::vector<char>& chunk, unsigned long long at)
{
    for (size_t i = 0; i < chunk.size(); ++i) {
        // k is the offset in the whole file, not in the chunk. The product term alone repeats
        // every 2 MiB, so chunks 0 and 2 would be equal; the xor with the MiB number, k >> 20,
        // tells them apart.
        unsigned long long k = at + i;
        chunk[i] = static_cast<char>(((k * 2654435761ULL) >> 13) ^ (k >> 20));
    }
}

// Passes success through and reports a failure on stderr. It must not print to stdout, which in a
// child process is the pipe for the result line.
bool Check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        std::fprintf(stderr, "bench_large_message: %s failed (0x%08X)\n", what, static_cast<unsigned>(hr));
    return SUCCEEDED(hr);
}

// Lets unique_ptr own a reference-counted interface: letting go gives back one reference and
// deletes nothing directly.
template<class T> struct Releaser {
    void operator()(T* p) const
    {
        if (p)
            p->Release();
    }
};
// Takes over a reference the caller already holds, without adding one. A raw pointer wrapped in it
// must not be released by hand as well.
template<class T> using Ptr = std::unique_ptr<T, Releaser<T>>;

std::vector<BYTE> EntryId(IMAPIProp* obj)
{
    LPSPropValue v = nullptr;
    std::vector<BYTE> eid;
    // The bytes are copied out before the property is freed, so the result doesn't depend on the
    // MAPI buffer. On failure the vector comes back empty.
    if (SUCCEEDED(HrGetOneProp(obj, PR_ENTRYID, &v)))
        eid.assign(v->Value.bin.lpb, v->Value.bin.lpb + v->Value.bin.cb);
    MAPIFreeBuffer(v);
    return eid;
}

// A logged-on profile with the folders the program makes at start, the Inbox receiving all mail.
struct SSession {
    LPMAPISESSION session = nullptr;
    IMsgStore* store = nullptr;
    Ptr<IMAPIFolder> inbox, outbox, sent;

    ~SSession()
    {
        // Members are destroyed only after this body has run, so the folders are reset by hand to
        // go before the store, and the store before the session logs off. The null checks let this
        // run after a Logon that stopped halfway.
        inbox.reset();
        outbox.reset();
        sent.reset();
        if (store)
            store->Release();
        if (session) {
            session->Logoff(0, 0, 0);
            session->Release();
        }
    }

    // Opens the session, its default store and the three folders in that order, since each step
    // needs the one before. Returns false at the first failure and leaves what was opened to the
    // destructor.
    bool Logon(const char* profile)
    {
        if (!Check(MAPILogon(0, profile, nullptr, MAPI_NEW_SESSION, 0, &session), "logon"))
            return false;
        LPMAPITABLE lpTable = nullptr;
        LPSRowSet lpRows = nullptr;
        // The rows below are read by this order: p[0] is the entry ID, p[1] the default flag.
        SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DEFAULT_STORE } };
        if (!Check(session->GetMsgStoresTable(0, &lpTable), "stores table"))
            return false;
        Ptr<IMAPITable> table(lpTable);
        if (!Check(HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows),
                "stores"))
            return false;
        for (ULONG i = 0; i < lpRows->cRows && !store; ++i) {
            const SPropValue* p = lpRows->aRow[i].lpProps;
            // The tag is compared as well, because a store without this property returns an error
            // value in the column, and its Value.b would mean nothing.
            if (p[1].ulPropTag == PR_DEFAULT_STORE && p[1].Value.b)
                session->OpenMsgStore(0, p[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb),
                    nullptr, MDB_WRITE, &store);
        }
        FreeProws(lpRows);
        // Check with a fixed error code prints the message and returns false.
        if (!store)
            return Check(MAPI_E_NOT_FOUND, "the default store");
        ULONG type = 0;
        IMAPIFolder* root = nullptr;
        // An entry ID of length 0 opens the store's root folder. MAPI_MODIFY is asked for because
        // folders are created in it next.
        if (!Check(store->OpenEntry(
                       0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(&root)),
                "the root folder"))
            return false;
        Ptr<IMAPIFolder> rootHold(root);
        IMAPIFolder* f = nullptr;
        // Pairs each name with the member that receives the folder. OPEN_IF_EXISTS matters because
        // each profile is logged on twice in a full run, and the second time the folders are
        // already there.
        for (auto [name, slot] :
            { std::pair { "Inbox", &inbox }, { "Outbox", &outbox }, { "Sent Mail", &sent } }) {
            if (!Check(root->CreateFolder(FOLDER_GENERIC, name, nullptr, nullptr, OPEN_IF_EXISTS, &f), name))
                return false;
            slot->reset(f);
        }
        std::vector<BYTE> in = EntryId(inbox.get());
        return Check(store->SetReceiveFolder(
                         "", 0, static_cast<ULONG>(in.size()), reinterpret_cast<LPENTRYID>(in.data())),
            "the receive folder");
    }

    ULONG Count(IMAPIFolder* folder)
    {
        // Each call opens a table of its own and releases it, so polling sees the current contents
        // and keeps nothing open between calls.
        LPMAPITABLE lpTable = nullptr;
        ULONG n = 0;
        if (SUCCEEDED(folder->GetContentsTable(0, &lpTable))) {
            lpTable->GetRowCount(0, &n);
            lpTable->Release();
        }
        return n;
    }
};

// Runs the session pump until done() or the time runs out.
template<class F> bool PumpUntil(F done, std::chrono::seconds limit)
{
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        // Dispatches before asking done(), so the condition is tested against what was just
        // delivered.
        HrDispatchNotifications(0);
        if (done())
            return true;
        // Rests 2 ms only while the spoolers are idle. During a transfer it loops at once, so the
        // wait doesn't add to the measured time.
        if (!tlv::mapi::postoffice::SpoolersBusy())
            usleep(2000);
    }
    return false;
}

// Writes the line RunChild parses: start, peak, then free text. The peak is read at the moment of
// the call, so this must come after the work being measured.
void Report(long startKb, const char* extra)
{
    std::printf("%ld %ld %s\n", startKb, StatusKb("VmHWM:"), extra);
    std::fflush(stdout);
}

// keep: the sent message moves to Sent Mail; otherwise it is deleted after submission.
int ChildSend(const std::string& file, bool keep)
{
    if (!Check(MAPIInitialize(nullptr), "MAPIInitialize"))
        return 1;
    tlv::mapi::postoffice::SetSpoolerIdleInterval(std::chrono::milliseconds(50));
    int rc = 1;
    {
        // The block makes the session and everything opened from it go away before
        // MAPIUninitialize.
        SSession s;
        if (!s.Logon("Sender"))
            return 1;
        // Taken after logon, so the memory of the session and store is part of the starting level
        // and not of the rise.
        long start = StatusKb("VmRSS:");
        LPMESSAGE lpMessage = nullptr;
        if (!Check(s.outbox->CreateMessage(nullptr, 0, &lpMessage), "CreateMessage"))
            return 1;
        Ptr<IMessage> m(lpMessage);
        std::vector<BYTE> sentId = EntryId(s.sent.get());
        std::string to = "bob@localhost";
        SPropValue v[5] {};
        v[0].ulPropTag = PR_MESSAGE_CLASS;
        v[0].Value.lpszA = const_cast<char*>("IPM.Note");
        v[1].ulPropTag = PR_SUBJECT;
        v[1].Value.lpszA = const_cast<char*>(kSubject);
        v[2].ulPropTag = PR_BODY;
        v[2].Value.lpszA = const_cast<char*>("The file is attached.");
        v[3].ulPropTag = PR_SENTMAIL_ENTRYID;
        // Exactly one of the two outcomes is asked for: with keep the folder's entry ID is given,
        // without it the length is 0 and the delete flag below is set.
        v[3].Value.bin = { keep ? static_cast<ULONG>(sentId.size()) : 0, sentId.data() };
        v[4].ulPropTag = PR_DELETE_AFTER_SUBMIT;
        v[4].Value.b = !keep;
        // Compared with S_OK and not tested with FAILED, so a warning also stops the run. The
        // comma expression prints the message and then returns 1.
        if (m->SetProps(5, v, nullptr) != S_OK)
            return Check(MAPI_E_CALL_FAILED, "the message's properties"), 1;
        LPADRLIST list = nullptr;
        MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<LPVOID*>(&list));
        list->cEntries = 1;
        list->aEntries[0].cValues = 4;
        // The recipient's properties get an allocation of their own, apart from the list, as MAPI
        // requires for address list entries.
        MAPIAllocateBuffer(4 * sizeof(SPropValue), reinterpret_cast<LPVOID*>(&list->aEntries[0].rgPropVals));
        SPropValue* r = list->aEntries[0].rgPropVals;
        r[0].ulPropTag = PR_RECIPIENT_TYPE;
        r[0].Value.l = MAPI_TO;
        r[1].ulPropTag = PR_DISPLAY_NAME;
        r[1].Value.lpszA = const_cast<char*>("Bob");
        r[2].ulPropTag = PR_ADDRTYPE;
        r[2].Value.lpszA = const_cast<char*>("SMTP");
        r[3].ulPropTag = PR_EMAIL_ADDRESS;
        r[3].Value.lpszA = to.data();
        HRESULT hr = m->ModifyRecipients(0, list);
        // The properties go first, since the pointer to them lives in the list. Both are freed
        // before hr is examined, so a failure leaks neither.
        MAPIFreeBuffer(list->aEntries[0].rgPropVals);
        MAPIFreeBuffer(list);
        if (!Check(hr, "ModifyRecipients"))
            return 1;

        LPATTACH lpAttach = nullptr;
        ULONG num = 0;
        if (!Check(m->CreateAttach(nullptr, 0, &num, &lpAttach), "CreateAttach"))
            return 1;
        Ptr<IAttach> attach(lpAttach);
        SPropValue av[2] {};
        av[0].ulPropTag = PR_ATTACH_METHOD;
        av[0].Value.l = ATTACH_BY_VALUE;
        av[1].ulPropTag = PR_ATTACH_FILENAME;
        av[1].Value.lpszA = const_cast<char*>("large.bin");
        if (attach->SetProps(2, av, nullptr) != S_OK)
            return Check(MAPI_E_CALL_FAILED, "the attachment's properties"), 1;
        IStream* lpStream = nullptr;
        // The data goes in through a stream and not as a property value, which would need the
        // whole attachment in memory at once and spoil the measurement.
        if (!Check(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, STGM_WRITE,
                       MAPI_CREATE | MAPI_MODIFY, reinterpret_cast<LPUNKNOWN*>(&lpStream)),
                "the attachment stream"))
            return 1;
        {
            // The block releases the stream before the attachment is saved.
            Ptr<IStream> stream(lpStream);
            std::ifstream in(file, std::ios::binary);
            std::vector<char> buf(64 * 1024);
            // The read that meets the end of the file sets the fail state but still reports its
            // bytes through gcount. 300 MiB makes 4800 full reads and one of 0 bytes, which the
            // test of cb skips.
            while (in) {
                in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
                ULONG cb = static_cast<ULONG>(in.gcount()), written = 0;
                if (cb
                    && (!Check(stream->Write(buf.data(), cb, &written), "writing the attachment")
                        || written != cb))
                    return 1;
            }
        }
        // The order counts: the attachment is saved into the message, the message into the store,
        // and only then is it submitted. KEEP_OPEN_READWRITE keeps the message object usable for
        // SubmitMessage.
        if (!Check(attach->SaveChanges(0), "saving the attachment")
            || !Check(m->SaveChanges(KEEP_OPEN_READWRITE), "saving the message")
            || !Check(m->SubmitMessage(0), "SubmitMessage"))
            return 1;
        m.reset();
        attach.reset();
        IMAPIFolder* outbox = s.outbox.get();
        // An empty Outbox alone doesn't end the wait; the spoolers must be idle too, so work still
        // going on after the message has left the folder falls within the measurement.
        if (!PumpUntil([&] { return s.Count(outbox) == 0 && !tlv::mapi::postoffice::SpoolersBusy(); },
                std::chrono::seconds(600)))
            return Check(MAPI_E_CALL_FAILED, "sending"), 1;
        Report(start, "sent");
        rc = 0;
    }
    MAPIUninitialize();
    return rc;
}

// Collects until the inbox holds count messages; compares the attachment of each with file.
int ChildCollect(const std::string& file, ULONG count)
{
    if (!Check(MAPIInitialize(nullptr), "MAPIInitialize"))
        return 1;
    tlv::mapi::postoffice::SetSpoolerIdleInterval(std::chrono::milliseconds(50));
    int rc = 1;
    {
        SSession s;
        if (!s.Logon("Collector"))
            return 1;
        long start = StatusKb("VmRSS:");
        IMAPIFolder* inbox = s.inbox.get();
        // Messages from earlier rounds stay in the Inbox, so count is the running total: 1 in the
        // first round, 2 in the second.
        if (!PumpUntil([&] { return s.Count(inbox) >= count; }, std::chrono::seconds(600)))
            return Check(MAPI_E_CALL_FAILED, "collecting"), 1;
        // Read before the comparison, so the buffers and reads used for checking don't count as
        // collecting.
        long peak = StatusKb("VmHWM:");

        // Compared chunk by chunk with the file that was sent.
        LPMAPITABLE lpTable = nullptr;
        LPSRowSet lpRows = nullptr;
        SizedSPropTagArray(1, cols) = { 1, { PR_ENTRYID } };
        if (!Check(inbox->GetContentsTable(0, &lpTable), "the inbox")
            || !Check(HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows),
                "the inbox rows"))
            return 1;
        lpTable->Release();
        std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
        // The wait accepts more than count messages, but this doesn't: a surplus message is
        // reported as a difference.
        bool same = rows->cRows == count;
        unsigned long long total = 0;
        for (ULONG i = 0; i < rows->cRows && same; ++i) {
            ULONG type = 0;
            IMessage* lpMessage = nullptr;
            // Points into rows, which must therefore live until the message is open.
            const SBinary& eid = rows->aRow[i].lpProps[0].Value.bin;
            if (!Check(s.store->OpenEntry(eid.cb, reinterpret_cast<LPENTRYID>(eid.lpb), nullptr, 0, &type,
                           reinterpret_cast<LPUNKNOWN*>(&lpMessage)),
                    "the received message"))
                return 1;
            Ptr<IMessage> m(lpMessage);
            LPATTACH lpAttach = nullptr;
            IStream* lpStream = nullptr;
            if (!Check(m->OpenAttach(0, nullptr, 0, &lpAttach), "the received attachment"))
                return 1;
            Ptr<IAttach> attach(lpAttach);
            if (!Check(attach->OpenProperty(
                           PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, reinterpret_cast<LPUNKNOWN*>(&lpStream)),
                    "the received attachment's stream"))
                return 1;
            Ptr<IStream> stream(lpStream);
            std::ifstream in(file, std::ios::binary);
            std::vector<char> want(kChunk), got(kChunk);
            // Reset for each message, so the size reported is that of the last one compared, not a
            // sum. main checks it against the size of a single file.
            total = 0;
            for (;;) {
                ULONG cb = 0;
                if (!Check(
                        stream->Read(got.data(), static_cast<ULONG>(kChunk), &cb), "reading the attachment"))
                    return 1;
                in.read(want.data(), static_cast<std::streamsize>(kChunk));
                // Both sides must give the same number of bytes each time, so a missing tail,
                // extra bytes or a short read in midstream all count as different.
                if (static_cast<std::streamsize>(cb) != in.gcount()
                    || std::memcmp(want.data(), got.data(), cb) != 0) {
                    same = false;
                    break;
                }
                // Reached only when the sizes agree, so 0 means that stream and file ended
                // together.
                if (cb == 0)
                    break;
                total += cb;
            }
        }
        // Same layout as Report, with the verdict and size as the free text, for example
        // "identical 314572800" for 300 MiB.
        std::printf("%ld %ld %s %llu\n", start, peak, same ? "identical" : "different", total);
        std::fflush(stdout);
        rc = 0;
    }
    MAPIUninitialize();
    return rc;
}

struct SChild {
    // Stays -1 for a child that was never run; main relies on this when sending fails and
    // collecting is skipped.
    int status = -1;
    double seconds = 0;
    long startKb = 0, peakKb = 0;
    std::string rest;
};

// Runs this program again as one child and reads the line it reports.
SChild RunChild(const char* mode, const std::string& file, const std::string& extra)
{
    SChild c;
    int fds[2];
    if (::pipe(fds) != 0)
        return c;
    auto t0 = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        // Five arguments including the program name, which is what main tests for. Executing the
        // program anew, and not just forking, gives the child a fresh memory map, so its peak
        // doesn't include the parent's.
        const char* argv[] = { "/proc/self/exe", "--child", mode, file.c_str(), extra.c_str(), nullptr };
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    // Ends when the child's copy of the write end closes, which works only because the parent has
    // closed its own. Reading comes before waitpid so that a child can't block on a full pipe.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    c.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // A child ended by a signal has no exit code and counts as -1.
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    char rest[128] = {};
    // At least the two numbers must be there; otherwise an exit code of 0 becomes 1, while a
    // non-zero code is kept. The scan set takes spaces too, so "identical 314572800" arrives
    // whole, and 127 leaves room for the terminator.
    if (std::sscanf(out.c_str(), "%ld %ld %127[^\n]", &c.startKb, &c.peakKb, rest) < 2)
        c.status = c.status ? c.status : 1;
    c.rest = rest;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before the options, since a child's arguments would otherwise be read as sizes. The
    // last argument is the word keep or delete for sending and the message count for collecting.
    if (argc == 5 && std::string(argv[1]) == "--child")
        return std::string(argv[2]) == "send" ? ChildSend(argv[3], std::string(argv[4]) == "keep")
                                              : ChildCollect(argv[3], static_cast<ULONG>(std::atol(argv[4])));

    unsigned long long mib = 300;
    fs::path base = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            base = argv[++i];
        else
            mib = std::strtoull(a.c_str(), nullptr, 10);
    }
    // Text that isn't a number parses as 0 and ends up here too, as does --dir without a folder
    // after it.
    if (mib == 0)
        return 2;
    fs::path dir = base / ("bench-large-message-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Profiles, stores and the post office of this run only.
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::string po = (dir / "po").string(), file = (dir / "large.bin").string();

    if (!Check(MAPIInitialize(nullptr), "MAPIInitialize"))
        return 1;
    // Both profiles name the same post office, and the mailbox bob matches the address ChildSend
    // writes to. The children find these profiles through the environment variables set above,
    // which they inherit.
    bool made = Check(tlv::mapi::HrCreateProfile("Sender",
                          { { "Mailbox", "ann" }, { "DisplayName", "Ann" }, { "PostOffice", po } }, true),
                    "the sending profile")
        && Check(tlv::mapi::HrCreateProfile("Collector",
                     { { "Mailbox", "bob" }, { "DisplayName", "Bob" }, { "PostOffice", po } }, false),
            "the collecting profile");
    // MAPI is shut down here before the first child starts, so the parent takes no part in the
    // transfer.
    MAPIUninitialize();
    if (!made)
        return 1;
    {
        std::ofstream out(file, std::ios::binary);
        std::vector<char> chunk(kChunk);
        for (unsigned long long at = 0; at < mib * kChunk; at += kChunk) {
            Fill(chunk, at);
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        // A stream stays in its failed state, so one test covers all the writes of the loop.
        if (!out)
            return Check(MAPI_E_DISK_ERROR, "writing the file to send"), 1;
    }

    std::printf(
        "bench_large_message: a %llu MiB attachment from one profile to another through one post office\n",
        mib);
    bool pass = true;
    ULONG count = 0;
    for (const char* keep : { "keep", "delete" }) {
        SChild send = RunChild("send", file, keep);
        // count goes up before the call because the message from the first round is still in the
        // Inbox in the second.
        SChild collect = send.status == 0 ? RunChild("collect", file, std::to_string(++count)) : SChild {};
        if (send.status != 0 || collect.status != 0) {
            std::printf(
                "verdict: FAIL (the %s process failed)\n", send.status != 0 ? "sending" : "collecting");
            fs::remove_all(dir);
            return 1;
        }
        const char* how = std::string(keep) == "keep" ? "kept in Sent Mail" : "deleted after submission";
        std::printf("send (%s): %.1f s, peak %.1f MiB above start (%.1f MiB at start)\n", how, send.seconds,
            (send.peakKb - send.startKb) / 1024.0, send.startKb / 1024.0);
        std::printf("collect: %.1f s, peak %.1f MiB above start (%.1f MiB at start); bytes %s\n",
            collect.seconds, (collect.peakKb - collect.startKb) / 1024.0, collect.startKb / 1024.0,
            collect.rest.c_str());
        // A failed limit keeps pass false but doesn't stop the loop, so both ways of sending are
        // still measured. The limit itself is excluded: a rise of exactly 65536 kB fails.
        pass = pass && collect.rest == "identical " + std::to_string(mib * kChunk)
            && send.peakKb - send.startKb < kLimitKb && collect.peakKb - collect.startKb < kLimitKb;
    }
    std::printf("verdict: %s (each process under %ld MiB above start, bytes identical)\n",
        pass ? "PASS" : "FAIL", kLimitKb / 1024);
    fs::remove_all(dir);
    return pass ? 0 : 1;
}
