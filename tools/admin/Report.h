// How telvane-admin tells people what went wrong: error lines on standard error (exit status 1),
// usage errors with a pointer to --help (exit status 2), readable names of status codes, and the
// messaging subsystem's own diagnostic lines, kept to explain a failure.
#pragma once

#include "Args.h"

#include "mapi/Provider.h"

#include <string>

namespace tlv::admin {

// Prints "telvane-admin: <message>" (and the subsystem's explanation, when it gave one since the
// last call) to standard error; returns kExitError.
int Fail(const std::string& message);
// Fail with the status's name appended: "<message> (MAPI_E_NOT_FOUND)".
int FailHr(const std::string& message, HRESULT hr);
// Prints the usage error and where to find help; returns kExitUsage.
int UsageError(const std::string& command, const std::string& message);

// The name of a status code ("MAPI_E_NOT_FOUND"), or its value in hex.
std::string StatusName(HRESULT hr);

// Routes the subsystem's diagnostic lines into a buffer that Fail prints (and to standard error
// at once when TELVANE_DEBUG=1).
void CaptureDiagnostics();
// The lines captured since the last call, which are then dropped.
std::string TakeDiagnostics();

} // namespace tlv::admin
