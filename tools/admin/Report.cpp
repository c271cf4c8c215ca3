// Error lines, usage errors, status names and the capture of the subsystem's diagnostic lines.
#include "Report.h"

#include "Names.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace tlv::admin {
namespace {

// Collects the subsystem's diagnostic lines and prints them under the error they help explain.
// CaptureDiagnostics installs a sink that appends to g_diagnostics, so it must run before the work
// whose lines are wanted. Fail empties that buffer through TakeDiagnostics and prints it after its
// message; FailHr adds a status name and then goes through Fail. UsageError leaves the buffer
// alone. The mutex guards the buffer between the sink and its reader.
std::mutex g_mutex;
std::string g_diagnostics;

struct SStatusName {
    HRESULT hr;
    const char* name;
};

// The # operator takes the argument as spelled, before expansion, so the text is the constant's
// name and not its number.
#define TLV_STATUS(code)                                                                                     \
    {                                                                                                        \
        code, #code                                                                                          \
    }
const SStatusName s_aStatusNames[] = {
    TLV_STATUS(MAPI_E_CALL_FAILED),
    TLV_STATUS(MAPI_E_NOT_ENOUGH_MEMORY),
    TLV_STATUS(MAPI_E_INVALID_PARAMETER),
    TLV_STATUS(MAPI_E_INTERFACE_NOT_SUPPORTED),
    TLV_STATUS(MAPI_E_NO_ACCESS),
    TLV_STATUS(MAPI_E_NO_SUPPORT),
    TLV_STATUS(MAPI_E_STRING_TOO_LONG),
    TLV_STATUS(MAPI_E_UNKNOWN_FLAGS),
    TLV_STATUS(MAPI_E_INVALID_ENTRYID),
    TLV_STATUS(MAPI_E_INVALID_OBJECT),
    TLV_STATUS(MAPI_E_OBJECT_CHANGED),
    TLV_STATUS(MAPI_E_OBJECT_DELETED),
    TLV_STATUS(MAPI_E_BUSY),
    TLV_STATUS(MAPI_E_NOT_ENOUGH_DISK),
    TLV_STATUS(MAPI_E_NOT_ENOUGH_RESOURCES),
    TLV_STATUS(MAPI_E_NOT_FOUND),
    TLV_STATUS(MAPI_E_VERSION),
    TLV_STATUS(MAPI_E_LOGON_FAILED),
    TLV_STATUS(MAPI_E_USER_CANCEL),
    TLV_STATUS(MAPI_E_NETWORK_ERROR),
    TLV_STATUS(MAPI_E_DISK_ERROR),
    TLV_STATUS(MAPI_E_TOO_COMPLEX),
    TLV_STATUS(MAPI_E_BAD_COLUMN),
    TLV_STATUS(MAPI_E_CORRUPT_DATA),
    TLV_STATUS(MAPI_E_END_OF_SESSION),
    TLV_STATUS(MAPI_E_UNKNOWN_ENTRYID),
    TLV_STATUS(MAPI_E_BAD_VALUE),
    TLV_STATUS(MAPI_E_INVALID_TYPE),
    TLV_STATUS(MAPI_E_TOO_BIG),
    TLV_STATUS(MAPI_W_ERRORS_RETURNED),
    TLV_STATUS(MAPI_E_UNABLE_TO_COMPLETE),
    TLV_STATUS(MAPI_E_TABLE_EMPTY),
    TLV_STATUS(MAPI_E_CORRUPT_STORE),
    TLV_STATUS(MAPI_E_COLLISION),
    TLV_STATUS(MAPI_E_NOT_INITIALIZED),
    TLV_STATUS(MAPI_E_NO_RECIPIENTS),
    TLV_STATUS(MAPI_E_SUBMITTED),
    TLV_STATUS(MAPI_E_HAS_FOLDERS),
    TLV_STATUS(MAPI_E_HAS_MESSAGES),
    TLV_STATUS(MAPI_E_AMBIGUOUS_RECIP),
    TLV_STATUS(E_UNEXPECTED),
    TLV_STATUS(E_NOTIMPL),
    TLV_STATUS(E_OUTOFMEMORY),
    TLV_STATUS(E_INVALIDARG),
    TLV_STATUS(E_NOINTERFACE),
    TLV_STATUS(E_FAIL),
    TLV_STATUS(E_ACCESSDENIED),
};
#undef TLV_STATUS

} // namespace

// The search stops at the first match, so where two constants share a value, the one listed
// earlier gives the name. Other values come back as eight hex digits, for example 0x1234 as
// "0x00001234".
std::string StatusName(HRESULT hr)
{
    for (const SStatusName& s : s_aStatusNames)
        if (s.hr == hr)
            return s.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

void CaptureDiagnostics()
{
    const char* debug = std::getenv("TELVANE_DEBUG");
    // Read once, when the sink is installed; changing the variable later has no effect on that
    // sink.
    const bool echo = debug && std::string(debug) == "1";
    mapi::SetDiagnosticSink([echo](const std::string& line) {
        if (echo)
            std::fprintf(stderr, "telvane messaging: %s\n", line.c_str());
        std::lock_guard lock(g_mutex);
        // Only the latest lines explain a failure; an old flood is not kept.
        if (g_diagnostics.size() > 64 * 1024)
            g_diagnostics.clear();
        // The size is tested before this append, so the newest line is kept even when the older
        // ones were just dropped.
        g_diagnostics += "  " + line + "\n";
    });
}

std::string TakeDiagnostics()
{
    std::lock_guard lock(g_mutex);
    // Returns the text and leaves the buffer empty under one lock, so a later error does not
    // repeat these lines.
    return std::exchange(g_diagnostics, {});
}

int Fail(const std::string& message)
{
    std::string detail = TakeDiagnostics();
    std::fprintf(stderr, "telvane-admin: %s\n", message.c_str());
    if (!detail.empty())
        std::fprintf(stderr, "%s", detail.c_str());
    return kExitError;
}

int FailHr(const std::string& message, HRESULT hr)
{
    return Fail(message + " (" + StatusName(hr) + ")");
}

int UsageError(const std::string& command, const std::string& message)
{
    const std::string name = command.empty() ? "telvane-admin" : "telvane-admin " + command;
    // The message quotes what was typed, which is printed escaped.
    std::fprintf(
        stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), Printable(message).c_str(), name.c_str());
    return kExitUsage;
}

} // namespace tlv::admin
