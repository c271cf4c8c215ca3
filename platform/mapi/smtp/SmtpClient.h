// Submission of one message to an SMTP server: libcurl makes the connection (TLS or STARTTLS with
// certificate checks, AUTH over TLS only) and this glue speaks the mail transaction on it, so that
// each recipient gets its own delivery status notification parameters (RFC 3461) and its own
// answer. Commands are pipelined when the server offers it. Blocking: callers run it off the
// window's thread.
#pragma once

#include "mapi/MapiTypes.h"
#include "mapi/mime/StatusCodes.h"

#include <chrono>
#include <string>
#include <vector>

namespace tlv::mapi::smtp {

enum class Security {
    None, // plain text; no AUTH is ever sent
    StartTls, // STARTTLS required before anything else
    Tls, // TLS from the first byte (port 465)
};

struct SSmtpServer {
    std::string host;
    int port = 587;
    Security security = Security::StartTls;
    std::string caFile; // empty: the system's certificate authorities
    std::string user; // empty: no AUTH
    std::string password; // kept only as long as the object lives
    std::chrono::seconds timeout { 60 };
};

struct SEnvelopeRecipient {
    std::string address;
    bool fNotifySuccess = false;
    bool fNotifyFailure = true; // both false: NOTIFY=NEVER
};

struct SEnvelope {
    std::string from;
    bool fReturnFull = false; // RET=FULL, else RET=HDRS
    std::string envid; // ENVID, xtext-encoded on the wire; empty: none
    std::vector<SEnvelopeRecipient> recipients;
};

struct SRecipientResult {
    bool fAccepted = false;
    int code = 0; // the reply code, 0 when the address was refused before sending
    mime::SStatusCode status; // from the reply's enhanced status code, else from its code
    std::string text; // the reply as the server gave it
};

struct SSubmitResult {
    bool fSent = false; // the server took the message for the accepted recipients
    std::vector<SRecipientResult> recipients; // in envelope order
    std::vector<std::string> extensions; // what EHLO offered (upper case keywords)
    std::string reply; // the last reply, or why the transaction failed
};

// Whether an address may go into a command: no spaces, controls, angle brackets, one "@".
bool IsSafeAddress(const std::string& address);

// Sends message (LF or CRLF line ends; dot-stuffed and made CRLF here). S_OK when the transaction
// ran to its end (result.fSent says whether any recipient got the message); MAPI_E_NETWORK_ERROR
// when the server cannot be reached or the connection fails, MAPI_E_LOGON_FAILED when TLS or AUTH
// fails, MAPI_E_INVALID_PARAMETER for AUTH asked without TLS or a bad sender. out result.
HRESULT HrSmtpSubmit(
    const SSmtpServer& server, const SEnvelope& envelope, const std::string& message, SSubmitResult& result);

// What a failed connection attempt learnt, for the Test button: out text.
HRESULT HrSmtpProbe(const SSmtpServer& server, std::string& text);

} // namespace tlv::mapi::smtp
