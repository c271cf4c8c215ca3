// The diagnostic sink of the subsystem: standard error until a layer above installs its own.
#include "mapi/Diagnostics.h"

#include <cstdio>
#include <mutex>

namespace tlv::mapi {
namespace {

std::mutex g_mutex;
DiagnosticSink g_sink;

} // namespace

void SetDiagnosticSink(DiagnosticSink sink)
{
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void Diagnostic(const std::string& line)
{
    DiagnosticSink sink;
    {
        std::lock_guard lock(g_mutex);
        sink = g_sink;
    }
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "telvane messaging: %s\n", line.c_str());
}

} // namespace tlv::mapi
