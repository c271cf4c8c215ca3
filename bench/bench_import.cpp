// Measures telvane-admin import of a maildir: writes a maildir of generated messages (varied
// senders, subjects, bodies, some attachments, some read) through the MIME codec, imports it into a
// new profile's store in a scratch HOME and prints the messages per second, with a verdict: the
// whole maildir must arrive at 500 messages per second or more.
//
// Usage: bench_import [count] [--dir folder]   (default 100000 messages, in the system's temporary folder)
#include "mapi/MapiFlags.h"
#include "mapi/mime/MailFiles.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/postoffice/TransportProps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#ifndef TLV_ADMIN_PATH
#error "TLV_ADMIN_PATH names the telvane-admin binary"
#endif

namespace {

using Clock = std::chrono::steady_clock;
namespace mime = tlv::mapi::mime;
namespace po = tlv::mapi::postoffice;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Shifts the epoch from 1970 to 1601 by 11644473600 seconds, counts in 100 ns ticks and splits the
// result into the two 32-bit halves of a FILETIME. At(0) gives 116444736000000000 ticks.
FILETIME At(long long unixSeconds)
{
    unsigned long long t = static_cast<unsigned long long>(unixSeconds + 11644473600LL) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

// Message n of the set: the same on every run.
void Make(unsigned n, po::SMessageImage& m)
{
    static const char* names[]
        = { "Ann Archer", "Bob Baker", "Cy Cohen", "Dee Dubois", "Eve Eriksen", "Félix Garcia" };
    static const char* words[]
        = { "budget", "plan", "review", "release", "meeting", "draft", "Überblick", "risk" };
    // Seeds the generator from n alone. The + 1 matters for message 0: a state of zero would stay
    // zero through every xor, shift and multiplication. Each next() call advances the state, so a
    // draw added in the middle changes all values drawn after it.
    unsigned long long x = n * 0x9E3779B97F4A7C15ULL + 1;
    auto next = [&x] {
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ULL;
        // Keeps the top 31 bits, the best mixed ones after the multiplication.
        return static_cast<unsigned>(x >> 33);
    };
    // The caller passes the same m for each message, so without this reset the recipients and
    // attachments would pile up from one message to the next.
    m = po::SMessageImage {};
    std::string sender = names[next() % 6];
    std::string address = "user" + std::to_string(next() % 500) + "@example.org";
    po::BagSetString(m.props, PR_SENDER_NAME, sender);
    po::BagSetString(m.props, PR_SENDER_EMAIL_ADDRESS, address);
    std::string subject = std::string(words[next() % 8]) + " " + words[next() % 8] + " #" + std::to_string(n);
    po::BagSetString(m.props, PR_SUBJECT, subject);
    std::string body;
    // Draws 20 to 419 words and ends a line after each twelfth. The bound is drawn once, in the
    // initializer, so the draws in the loop don't move it.
    for (unsigned i = 0, len = 20 + next() % 400; i < len; ++i)
        body += std::string(words[next() % 8]) + (i % 12 == 11 ? ".\r\n" : " ");
    po::BagSetString(m.props, PR_BODY, body);
    // Messages lie 97 seconds apart, starting with message 0 at midnight UTC on 1 January 2018.
    po::BagSetTime(m.props, PR_CLIENT_SUBMIT_TIME, At(1514764800LL + n * 97LL));
    // The cast comes before the subtraction, so a draw of 0 gives -1 and not a wrapped unsigned
    // value. The range is -1 to 1.
    po::BagSetLong(m.props, PR_PRIORITY, static_cast<LONG>(next() % 3) - 1);
    po::BagSetString(m.props, PR_INTERNET_MESSAGE_ID, "<bench" + std::to_string(n) + "@example.org>");
    m.recipients.emplace_back();
    po::BagSetLong(m.recipients.back(), PR_RECIPIENT_TYPE, MAPI_TO);
    po::BagSetString(m.recipients.back(), PR_DISPLAY_NAME, "Me");
    po::BagSetString(m.recipients.back(), PR_EMAIL_ADDRESS, "me@example.org");
    if (next() % 10 == 0) {
        m.attachments.emplace_back();
        po::BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
        po::BagSetString(
            m.attachments.back().props, PR_ATTACH_LONG_FILENAME, "notes " + std::to_string(n) + ".txt");
        // 1000 to 20999 bytes of one letter, which follows n: message 27 is filled with 'b'.
        std::vector<BYTE> data(1000 + next() % 20000, static_cast<BYTE>('a' + n % 26));
        po::BagSetBinary(m.attachments.back().props, PR_ATTACH_DATA_BIN, data);
    }
}

} // namespace

int main(int argc, char** argv)
{
    unsigned count = 100000;
    std::string dir = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else
            count = static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10));
    }
    const std::string home = dir + "/bench_import." + std::to_string(getpid());
    const std::string maildir = home + "/Maildir";
    std::filesystem::create_directories(home);

    auto start = Clock::now();
    std::unique_ptr<mime::CMailWriter> writer;
    std::string error;
    if (FAILED(mime::HrOpenMailWriter(maildir, mime::MailFormat::Maildir, writer, error))) {
        std::printf("cannot make the maildir: %s\n", error.c_str());
        return 1;
    }
    po::SMessageImage m;
    std::string text;
    for (unsigned n = 0; n < count; ++n) {
        Make(n, m);
        // The flag is false for messages 0, 3, 6 and so on, and true for the other two thirds.
        if (FAILED(mime::HrEncodeMime(m, text)) || FAILED(writer->Write(text, n % 3 != 0))) {
            std::printf("cannot write message %u\n", n);
            return 1;
        }
    }
    // Closed before the import starts, because another process reads the folder.
    writer->Close();
    std::printf("wrote %u messages in %.1f s\n", count, Seconds(start));

    // These variables point the child process at the scratch folder, so the user's own profiles
    // and stores stay out of the run. The quotes keep a path with spaces in one piece.
    const std::string env
        = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/.config' XDG_DATA_HOME='" + home + "/.local' ";
    const std::string admin = env + TLV_ADMIN_PATH;
    if (std::system((admin + " profile create bench --display-name Bench >/dev/null").c_str()) != 0) {
        std::printf("cannot make the profile\n");
        return 1;
    }
    // Restarted after the profile exists, so only the import command counts, its process start
    // included.
    start = Clock::now();
    const std::string import
        = admin + " import --profile bench --folder Archive '" + maildir + "' 2>/dev/null";
    FILE* out = popen(import.c_str(), "r");
    char line[512] = {};
    unsigned imported = 0;
    // Lines that don't match leave imported as it was, so the last matching line wins, and without
    // one the count stays 0.
    while (out && std::fgets(line, sizeof line, out))
        std::sscanf(line, "Imported %u", &imported);
    int status = out ? pclose(out) : -1;
    const double seconds = Seconds(start);
    const double rate = seconds > 0 ? imported / seconds : 0;
    std::printf("imported %u of %u messages in %.1f s: %.0f messages/s\n", imported, count, seconds, rate);
    // The import must exit with 0, report exactly count and keep the rate. For 100000 messages
    // that means at most 200 seconds.
    const bool ok = status == 0 && imported == count && rate >= 500;
    std::printf("verdict: %s (%u of %u imported, %.0f messages/s, at least 500 wanted)\n",
        ok ? "PASS" : "FAIL", imported, count, rate);
    std::filesystem::remove_all(home);
    return ok ? 0 : 1;
}
