// Measures a large attachment in the message store: writes it through the PR_ATTACH_DATA_BIN stream
// in 1 MiB pieces, saves, opens the store again (which checks every page) and reads it back,
// verifying every byte. Prints the times, the store's growth and the process's peak memory above
// its start, with a verdict: the data must come back whole and memory stay under 64 MiB above start.
//
// Usage: bench_attach [MiB] [--dir folder]   (default 2048 MiB, in the system's temporary folder)
#include "mapi/Provider.h"
#include "mapi/store/StoreProvider.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tlv::mapi::store;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the number from the line of the process status that starts with key, or 0 when there is
// none. The extra 1 steps over the tab after the key, and atol skips the padding and stops at the
// unit: "VmHWM:", a tab and "5120 kB" give 5120.
long StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key) + 1);
    }
    return 0;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Piece n of the data: bytes that differ from piece to piece, so a misplaced piece shows.
void FillPiece(std::string& piece, std::uint64_t n)
{
    // The multiplier is odd, so different n give different start values modulo 2^64. The data
    // depends on n alone, which lets the reading side rebuild a piece instead of keeping it. For n
    // = 0, x starts at 1 and the first word becomes 0x40822041.
    std::uint64_t x = n * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < piece.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The min keeps the last copy inside a piece whose size is not a multiple of 8.
        std::memcpy(piece.data() + i, &x, std::min<std::size_t>(8, piece.size() - i));
    }
}

// Holds one reference and gives it up at the end of the scope. The pointer is open to use so that
// &x.p can serve as an out parameter; it stays null if the call fails, and then nothing is
// released. Not to be copied, as both copies would release.
template<class T> struct Released {
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

bool OpenFirstAttachment(IMsgStore* store, const std::string& messageId, IStream** out)
{
    ULONG type = 0;
    Released<IMessage> m;
    if (FAILED(store->OpenEntry(static_cast<ULONG>(messageId.size()),
            reinterpret_cast<LPENTRYID>(const_cast<char*>(messageId.data())), nullptr, 0, &type,
            reinterpret_cast<LPUNKNOWN*>(&m.p))))
        return false;
    Released<IAttach> att;
    // Attachment number 0 is the one main created. The message and attachment are released on
    // return, leaving the caller with the stream.
    if (FAILED(m.p->OpenAttach(0, nullptr, 0, &att.p)))
        return false;
    return SUCCEEDED(
        att.p->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, reinterpret_cast<LPUNKNOWN*>(out)));
}

} // namespace

int main(int argc, char** argv)
{
    long mib = 2048;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else
            mib = std::atol(a.c_str());
    }
    // atol gives 0 for text that is no number, so a mistyped argument, or --dir without a folder
    // after it, ends here before a file is touched.
    if (mib <= 0)
        return 1;
    std::filesystem::create_directories(dir);
    std::string path = (dir / "bench-attach.tlvstore").string();
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(path + suffix);
    MAPIInitialize(nullptr);
    std::string error;
    if (FAILED(HrCreateStoreFile(path, "Bench", &error))) {
        std::printf("cannot make the store: %s\n", error.c_str());
        return 1;
    }
    // Widened before multiplying: the default 2048 MiB is 2147483648 bytes, one more than a signed
    // 32-bit long holds.
    const std::uint64_t total = static_cast<std::uint64_t>(mib) * 1024 * 1024;
    std::string piece(1024 * 1024, '\0');
    std::string messageId;
    long rssStart = 0;
    double writeSeconds = 0, saveSeconds = 0;
    {
        // The block ends the first store's use before the second open. Its objects are released in
        // reverse order of declaration, from the stream back to the store.
        Released<IMsgStore> store;
        if (FAILED(HrOpenStoreFile(path, MDB_WRITE, &store.p, &error))) {
            std::printf("cannot open the store: %s\n", error.c_str());
            return 1;
        }
        ULONG type = 0;
        Released<IMAPIFolder> root;
        Released<IMessage> m;
        Released<IAttach> att;
        Released<IStream> stm;
        ULONG num = 0;
        // Each call uses the object the one before it opened; the || chain stops at the first
        // failure, so no null pointer is used.
        if (FAILED(store.p->OpenEntry(
                0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(&root.p)))
            || FAILED(root.p->CreateMessage(nullptr, 0, &m.p))
            || FAILED(m.p->CreateAttach(nullptr, 0, &num, &att.p))
            || FAILED(att.p->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_CREATE | MAPI_MODIFY,
                reinterpret_cast<LPUNKNOWN*>(&stm.p)))) {
            std::printf("cannot make the attachment\n");
            return 1;
        }
        // Taken once the store and stream are open and the piece buffer exists, so their memory
        // counts as the start and not as a cost of the transfer.
        rssStart = StatusKb("VmRSS:");
        auto t0 = Clock::now();
        for (std::uint64_t at = 0, n = 0; at < total; at += piece.size(), ++n) {
            FillPiece(piece, n);
            ULONG written = 0;
            // A short write counts as a failure too, since the next piece would otherwise land at
            // the wrong offset.
            if (FAILED(stm.p->Write(piece.data(), static_cast<ULONG>(piece.size()), &written))
                || written != piece.size()) {
                std::printf("writing failed at %llu\n", static_cast<unsigned long long>(at));
                return 1;
            }
        }
        writeSeconds = Seconds(t0);
        t0 = Clock::now();
        // The attachment is saved into its message first, then the message into the store. The
        // message stays open because its identifier is read next.
        HRESULT hr = att.p->SaveChanges(0);
        if (SUCCEEDED(hr))
            hr = m.p->SaveChanges(KEEP_OPEN_READONLY);
        saveSeconds = Seconds(t0);
        if (FAILED(hr)) {
            std::printf("saving failed: 0x%08X\n", static_cast<unsigned>(hr));
            return 1;
        }
        SPropTagArray one = { 1, { PR_ENTRYID } };
        ULONG c = 0;
        LPSPropValue v = nullptr;
        // The bytes are copied into messageId because they must outlast both v and this block.
        if (SUCCEEDED(m.p->GetProps(&one, 0, &c, &v)) && c == 1 && v[0].ulPropTag == PR_ENTRYID)
            messageId.assign(reinterpret_cast<const char*>(v[0].Value.bin.lpb), v[0].Value.bin.cb);
        MAPIFreeBuffer(v);
    }
    auto t0 = Clock::now();
    Released<IMsgStore> store;
    if (FAILED(HrOpenStoreFile(path, MDB_WRITE, &store.p, &error))) {
        std::printf("cannot open the store again: %s\n", error.c_str());
        return 1;
    }
    double openSeconds = Seconds(t0);
    Released<IStream> stm;
    if (!OpenFirstAttachment(store.p, messageId, &stm.p)) {
        std::printf("cannot open the saved attachment\n");
        return 1;
    }
    t0 = Clock::now();
    std::string expected(piece.size(), '\0');
    std::uint64_t read = 0;
    bool same = true;
    for (std::uint64_t n = 0;; ++n) {
        ULONG got = 0;
        // A read error ends the loop just as the end of the data does; the byte count checked
        // later tells them apart.
        if (FAILED(stm.p->Read(piece.data(), static_cast<ULONG>(piece.size()), &got)) || got == 0)
            break;
        FillPiece(expected, n);
        // Once false, same stays false. A short read counts as a difference, because the total is
        // a whole number of pieces.
        same = same && got == piece.size() && piece == expected;
        read += got;
    }
    double readSeconds = Seconds(t0);
    // VmHWM is the peak over the process's life, so it is read after the last phase. The division
    // drops the fraction: 65535 kB above start gives 63 and passes, 65536 kB gives 64 and fails.
    long peakAbove = (StatusKb("VmHWM:") - rssStart) / 1024;
    std::error_code ec;
    // With the error code, a size that cannot be read is printed as 0 instead of throwing.
    auto size = std::filesystem::file_size(path, ec);
    std::printf("attachment of %ld MiB: write %.1f s, save %.1f s, open with check %.1f s, read %.1f s\n",
        mib, writeSeconds, saveSeconds, openSeconds, readSeconds);
    std::printf(
        "store file %.0f MiB; peak memory %ld MiB above start\n", ec ? 0.0 : size / 1048576.0, peakAbove);
    // The byte count is needed as well, since same is still true when nothing was read.
    bool whole = same && read == total;
    bool ok = whole && peakAbove < 64;
    std::printf("verdict: %s (%s, %ld MiB above start, limit 64)\n", ok ? "PASS" : "FAIL",
        whole ? "data whole" : "data differs", peakAbove);
    // Released by hand, because the files are removed and MAPI is shut down before main's
    // destructors run. Clearing the pointers keeps those from releasing again.
    stm.p->Release();
    stm.p = nullptr;
    store.p->Release();
    store.p = nullptr;
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(path + suffix);
    MAPIUninitialize();
    return ok ? 0 : 1;
}
