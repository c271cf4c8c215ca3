// The subsystem's diagnostic output: one line per event a user or developer should be able to
// find (a malformed profile file, a provider failing to log on). The sink defaults to standard
// error; platform/mapiui routes it to the program's debug output.
#pragma once

#include <functional>
#include <string>

namespace tlv::mapi {

using DiagnosticSink = std::function<void(const std::string& line)>;
// Replaces the sink; an empty function restores standard error.
void SetDiagnosticSink(DiagnosticSink sink);
void Diagnostic(const std::string& line);

} // namespace tlv::mapi
