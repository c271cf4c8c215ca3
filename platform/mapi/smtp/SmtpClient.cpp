// The mail transaction over a connection libcurl has set up.
#include "mapi/smtp/SmtpClient.h"

#include "mapi/MapiCodes.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>

namespace tlv::mapi::smtp {

namespace {

// Sends one message to one SMTP server and records the outcome for each recipient. libcurl does
// the connecting, the TLS handshake and the login; from then on the code speaks the protocol
// itself over curl_easy_send and curl_easy_recv. The server's greeting lines are caught through
// libcurl's debug callback, because they tell which extensions the envelope may use. All waiting
// shares one deadline, set in Connect, and surplus bytes stay in the connection's inbox until the
// next reply is read, so replies must be consumed in the order of the commands.
void EnsureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SCurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// The connection's state: the reply lines libcurl read while it set up (the EHLO answer) and the
// bytes read since.
struct SConnection {
    // Borrowed: the caller's unique_ptr owns the handle. It is declared after the connection and
    // so destroyed first, which keeps the debug callback's pointer valid during cleanup.
    CURL* curl = nullptr;
    std::vector<std::string> setupLines;
    // Can hold the start of later replies, as several may arrive in one read when commands were
    // pipelined.
    std::string inbox;
    // Covers the whole exchange and is not renewed for each reply.
    std::chrono::steady_clock::time_point deadline;
};

int DebugSink(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    // Only what the server said; what we sent (credentials among it) is never kept.
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* c = static_cast<SConnection*>(user);
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A new EHLO answer (after STARTTLS) replaces the old one.
    if (line.rfind("250-", 0) == 0 && !c->setupLines.empty() && c->setupLines.back().rfind("250 ", 0) == 0)
        c->setupLines.clear();
    c->setupLines.push_back(line);
    return 0;
}

// False when the deadline has passed or the socket is gone. A true result may also mean an error
// on the socket, which the following send or receive then reports.
bool WaitSocket(SConnection& c, bool forRead)
{
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(c.curl, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD)
        return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        c.deadline - std::chrono::steady_clock::now());
    // Needed because poll takes a negative timeout as waiting without end.
    if (left.count() <= 0)
        return false;
    pollfd p { s, static_cast<short>(forRead ? POLLIN : POLLOUT), 0 };
    return poll(&p, 1, static_cast<int>(left.count())) > 0;
}

bool SendAll(SConnection& c, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        size_t n = 0;
        CURLcode rc = curl_easy_send(c.curl, bytes.data() + done, bytes.size() - done, &n);
        if (rc == CURLE_AGAIN) {
            if (!WaitSocket(c, false))
                return false;
            continue;
        }
        if (rc != CURLE_OK)
            return false;
        // libcurl may take only part of the bytes; the loop goes on with the rest.
        done += n;
    }
    return true;
}

// One reply (all its lines). out code; out text: the lines joined by spaces.
bool ReadReply(SConnection& c, int& code, std::string& text)
{
    text.clear();
    for (;;) {
        size_t eol;
        while ((eol = c.inbox.find('\n')) != std::string::npos) {
            std::string line = c.inbox.substr(0, eol);
            c.inbox.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() < 3)
                return false;
            if (!text.empty())
                text += ' ';
            // "250-one" followed by "250 two" yields code 250 and the text "one two".
            text += line.size() > 4 ? line.substr(4) : std::string();
            // A space after the code, or nothing at all, marks the last line; a hyphen announces
            // more. Bytes behind this line stay in the inbox for the next call.
            if (line.size() == 3 || line[3] == ' ') {
                code = std::atoi(line.substr(0, 3).c_str());
                return code >= 200 && code < 600;
            }
        }
        if (c.inbox.size() > 1 << 20)
            return false; // a server that never ends its line
        char buf[4096];
        size_t n = 0;
        CURLcode rc = curl_easy_recv(c.curl, buf, sizeof buf, &n);
        if (rc == CURLE_AGAIN) {
            if (!WaitSocket(c, true))
                return false;
            continue;
        }
        // Zero bytes without an error mean that the server closed the connection.
        if (rc != CURLE_OK || n == 0)
            return false;
        c.inbox.append(buf, n);
    }
}

// RFC 3461 section 4: "+" and "=" and anything outside "!" to "~" as "+XX".
std::string Xtext(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : s) {
        if (ch < '!' || ch > '~' || ch == '+' || ch == '=') {
            out += '+';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// The comparison is exact, so keywords must be given in upper case, as Extensions stores them.
bool Has(const std::vector<std::string>& ext, const char* keyword)
{
    return std::find(ext.begin(), ext.end(), keyword) != ext.end();
}

bool IsAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// CRLF line ends and a dot before every line that starts with one (RFC 5321 section 4.5.2).
std::string DataOf(const std::string& message)
{
    std::string out;
    out.reserve(message.size() + message.size() / 30 + 8);
    bool lineStart = true;
    for (size_t i = 0; i < message.size(); ++i) {
        char ch = message[i];
        // Without the additional dot, a line holding a single dot would end the message early.
        // "a\n.b" goes out as "a", "..b" and the closing dot, each with CRLF.
        if (lineStart && ch == '.')
            out += '.';
        // Every CR is dropped and written anew with the LF, so messages with LF or CRLF ends give
        // the same output.
        if (ch == '\r') {
            continue;
        }
        if (ch == '\n') {
            out += "\r\n";
            lineStart = true;
            continue;
        }
        out += ch;
        lineStart = false;
    }
    // The closing dot must stand on its own line, so an unfinished last line is ended first.
    if (!lineStart)
        out += "\r\n";
    out += ".\r\n";
    return out;
}

// Prefers the enhanced code in the reply text. Without one only the class is known: 451 gives
// 4.0.0, while 550, and also an unexpected 354, gives 5.0.0.
mime::SStatusCode StatusOfReply(int code, const std::string& text)
{
    mime::SStatusCode status;
    if (mime::ParseStatusCode(text, status))
        return status;
    return mime::SStatusCode { code / 100 == 2 ? 2 : code / 100 == 4 ? 4 : 5, 0, 0 };
}

// A reply that ends the transaction refuses the message to the recipients accepted so far.
void RefuseAccepted(SSubmitResult& result, int code, const std::string& text)
{
    for (SRecipientResult& r : result.recipients)
        if (r.fAccepted) {
            r.fAccepted = false;
            r.code = code;
            r.text = text;
            r.status = StatusOfReply(code, text);
        }
}

// On success the connection is logged in and ready for MAIL FROM. On failure why holds the
// explanation, except when no handle could be created.
HRESULT Connect(
    const SSmtpServer& server, SConnection& c, std::unique_ptr<CURL, SCurlDeleter>& handle, std::string& why)
{
    EnsureCurl();
    // Checked before a handle exists, so nothing has been sent when this refuses.
    if (!server.user.empty() && server.security == Security::None) {
        why = "the password would travel in the clear: use TLS or STARTTLS";
        return MAPI_E_INVALID_PARAMETER;
    }
    handle.reset(curl_easy_init());
    if (!handle)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    c.curl = handle.get();
    c.deadline = std::chrono::steady_clock::now() + server.timeout;
    std::string url = std::string(server.security == Security::Tls ? "smtps://" : "smtp://") + server.host
        + ":" + std::to_string(server.port);
    curl_easy_setopt(c.curl, CURLOPT_URL, url.c_str());
    // Makes curl_easy_perform stop after the setup and leave the socket open for our own commands.
    curl_easy_setopt(c.curl, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps libcurl from using signals for timeouts, which would affect the whole multithreaded
    // process.
    curl_easy_setopt(c.curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl reads this value and the next as seconds, so the timeout's count must be in seconds.
    curl_easy_setopt(c.curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.timeout.count()));
    curl_easy_setopt(c.curl, CURLOPT_TIMEOUT, static_cast<long>(server.timeout.count()));
    // The debug function is called only in verbose mode; without it setupLines would stay empty
    // and no extension would be used.
    curl_easy_setopt(c.curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c.curl, CURLOPT_DEBUGFUNCTION, DebugSink);
    curl_easy_setopt(c.curl, CURLOPT_DEBUGDATA, &c);
    curl_easy_setopt(c.curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.caFile.empty())
        curl_easy_setopt(c.curl, CURLOPT_CAINFO, server.caFile.c_str());
    // Demands the upgrade: a server without STARTTLS makes the setup fail instead of continuing
    // unencrypted.
    if (server.security == Security::StartTls)
        curl_easy_setopt(c.curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!server.user.empty()) {
        curl_easy_setopt(c.curl, CURLOPT_USERNAME, server.user.c_str());
        curl_easy_setopt(c.curl, CURLOPT_PASSWORD, server.password.c_str());
    }
    CURLcode rc = curl_easy_perform(c.curl);
    if (rc != CURLE_OK) {
        why = curl_easy_strerror(rc);
        // Login and TLS failures are told apart from network failures, since they point to the
        // account's settings or the server's certificate.
        switch (rc) {
        case CURLE_LOGIN_DENIED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return MAPI_E_LOGON_FAILED;
        default:
            return MAPI_E_NETWORK_ERROR;
        }
    }
    return S_OK;
}

// Takes the first word behind the code: "250-SIZE 1000" gives "SIZE". The server's name from the
// first line of the EHLO answer lands in the list as well, and parameters are lost.
std::vector<std::string> Extensions(const SConnection& c)
{
    std::vector<std::string> out;
    for (const std::string& line : c.setupLines) {
        if (line.size() < 5 || line.compare(0, 3, "250") != 0)
            continue;
        std::string word = line.substr(
            4, line.find(' ', 4) == std::string::npos ? std::string::npos : line.find(' ', 4) - 4);
        for (char& ch : word)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out.push_back(word);
    }
    return out;
}

} // namespace

// The address is placed between angle brackets in a command line, so a line break or a ">" inside
// it would end the address or the command too soon. Bytes above 0x7F pass; HrSmtpSubmit checks
// those against SMTPUTF8 for recipients.
bool IsSafeAddress(const std::string& address)
{
    if (address.empty() || address.size() > 320)
        return false;
    size_t at = address.find('@');
    if (at == 0 || at == std::string::npos || at + 1 == address.size()
        || address.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char ch : address)
        if (ch <= ' ' || ch == 0x7F || ch == '<' || ch == '>' || ch == '(' || ch == ')' || ch == ','
            || ch == ';' || ch == '\\' || ch == '"')
            return false;
    return true;
}

// S_OK means that the dialogue came to an end, not that the message went out: fSent and the
// recipients' entries tell that. An error code means that the sender was unusable, the setup
// failed or the connection broke.
HRESULT HrSmtpSubmit(
    const SSmtpServer& server, const SEnvelope& envelope, const std::string& message, SSubmitResult& result)
{
    result = SSubmitResult {};
    // The result entries share their indexes with the envelope's recipients.
    result.recipients.resize(envelope.recipients.size());
    if (!IsSafeAddress(envelope.from)) {
        result.reply = "the sender's address cannot be used: " + envelope.from;
        return MAPI_E_INVALID_PARAMETER;
    }
    SConnection c;
    std::unique_ptr<CURL, SCurlDeleter> handle;
    if (HRESULT hr = Connect(server, c, handle, result.reply); FAILED(hr))
        return hr;
    result.extensions = Extensions(c);
    const bool dsn = Has(result.extensions, "DSN");
    const bool pipelining = Has(result.extensions, "PIPELINING");
    bool utf8 = !IsAscii(envelope.from);
    for (const SEnvelopeRecipient& r : envelope.recipients)
        utf8 = utf8 || !IsAscii(r.address);
    // Built before the envelope because the SIZE parameter announces its length.
    const std::string data = DataOf(message);

    std::string mail = "MAIL FROM:<" + envelope.from + ">";
    if (Has(result.extensions, "SIZE"))
        mail += " SIZE=" + std::to_string(data.size());
    if (!IsAscii(message) && Has(result.extensions, "8BITMIME"))
        mail += " BODY=8BITMIME";
    if (utf8 && Has(result.extensions, "SMTPUTF8"))
        mail += " SMTPUTF8";
    if (dsn) {
        mail += envelope.fReturnFull ? " RET=FULL" : " RET=HDRS";
        if (!envelope.envid.empty())
            mail += " ENVID=" + Xtext(envelope.envid);
    }
    // Entry k belongs to commands[k + 1], as commands[0] is MAIL FROM. If the second of three
    // recipients is unusable, sent is {0, 2} and commands holds three entries.
    std::vector<size_t> sent; // envelope indexes of the RCPT commands sent
    std::vector<std::string> commands { mail + "\r\n" };
    for (size_t i = 0; i < envelope.recipients.size(); ++i) {
        const SEnvelopeRecipient& r = envelope.recipients[i];
        // One unusable address does not stop the others; it gets its own refusal and no command.
        if (!IsSafeAddress(r.address) || (!IsAscii(r.address) && !Has(result.extensions, "SMTPUTF8"))) {
            result.recipients[i].status = mime::SStatusCode { 5, 1, 3 };
            result.recipients[i].text = "the address cannot be used: " + r.address;
            continue;
        }
        std::string rcpt = "RCPT TO:<" + r.address + ">";
        if (dsn) {
            // Stated for each recipient even when no report is wanted, since a server left without
            // NOTIFY may report failures by its own default.
            std::string notify = r.fNotifySuccess && r.fNotifyFailure ? "SUCCESS,FAILURE"
                : r.fNotifySuccess                                    ? "SUCCESS"
                : r.fNotifyFailure                                    ? "FAILURE"
                                                                      : "NEVER";
            rcpt += " NOTIFY=" + notify;
            if (IsAscii(r.address))
                rcpt += " ORCPT=rfc822;" + Xtext(r.address);
        }
        commands.push_back(rcpt + "\r\n");
        sent.push_back(i);
    }

    auto fail = [&](const std::string& why) {
        result.reply = why;
        return MAPI_E_NETWORK_ERROR;
    };
    int code = 0;
    std::string text;
    // With pipelining everything up to DATA goes at once (RFC 2920); without it one by one.
    if (pipelining) {
        std::string batch;
        for (const std::string& cmd : commands)
            batch += cmd;
        batch += "DATA\r\n";
        if (!SendAll(c, batch))
            return fail("the connection broke while sending the envelope");
    } else if (!SendAll(c, commands[0])) {
        return fail("the connection broke while sending the envelope");
    }
    if (!ReadReply(c, code, text))
        return fail("the server did not answer MAIL FROM");
    // A refused sender refuses everyone the message was addressed to. Recipients skipped above
    // keep their own status.
    if (code / 100 != 2) {
        result.reply = text;
        for (size_t i : sent) {
            result.recipients[i].code = code;
            result.recipients[i].text = text;
            result.recipients[i].status = StatusOfReply(code, text);
        }
        if (pipelining) // the RCPT and DATA answers still come
            for (size_t k = 0; k <= sent.size(); ++k)
                ReadReply(c, code, text);
        SendAll(c, "QUIT\r\n");
        return S_OK;
    }
    size_t accepted = 0;
    // Replies carry no recipient, so only their order ties them to the addresses.
    for (size_t k = 0; k < sent.size(); ++k) {
        if (!pipelining && !SendAll(c, commands[k + 1]))
            return fail("the connection broke while sending the envelope");
        if (!ReadReply(c, code, text))
            return fail("the server did not answer RCPT TO");
        SRecipientResult& r = result.recipients[sent[k]];
        r.code = code;
        r.text = text;
        r.status = StatusOfReply(code, text);
        r.fAccepted = code / 100 == 2;
        accepted += r.fAccepted;
    }
    if (!pipelining && accepted > 0 && !SendAll(c, "DATA\r\n"))
        return fail("the connection broke before DATA");
    // A pipelined DATA has already gone out and its reply must be read even when nobody was
    // accepted. Without pipelining DATA is not sent then, and a refusal is made up locally.
    if (pipelining || accepted > 0) {
        if (!ReadReply(c, code, text))
            return fail("the server did not answer DATA");
    } else {
        code = 554;
        text = "no recipient was accepted";
    }
    // Only 354 invites the message text; any other code, even a 2xx, ends the attempt.
    if (code != 354) {
        // Nothing to send: the accepted recipients did not get the message either.
        result.reply = text;
        RefuseAccepted(result, code, text);
        SendAll(c, "QUIT\r\n");
        return S_OK;
    }
    if (!SendAll(c, data))
        return fail("the connection broke while sending the message");
    if (!ReadReply(c, code, text))
        return fail("the server did not answer the end of the message");
    result.reply = text;
    // Only this reply passes responsibility for the message to the server, so fSent is not set any
    // earlier.
    if (code / 100 == 2) {
        result.fSent = true;
    } else {
        RefuseAccepted(result, code, text);
    }
    SendAll(c, "QUIT\r\n");
    // The answer to QUIT is read and ignored, as the outcome is already recorded.
    ReadReply(c, code, text);
    return S_OK;
}

// Tries the connection and the login without starting a mail transaction. The text reads, for
// example, "connected with STARTTLS, logged in as anna; the server offers" and then the words
// found by Extensions; on failure it is the explanation from Connect.
HRESULT HrSmtpProbe(const SSmtpServer& server, std::string& text)
{
    SConnection c;
    std::unique_ptr<CURL, SCurlDeleter> handle;
    std::string why;
    HRESULT hr = Connect(server, c, handle, why);
    if (FAILED(hr)) {
        text = why;
        return hr;
    }
    std::vector<std::string> ext = Extensions(c);
    text = "connected";
    if (server.security != Security::None)
        text += server.security == Security::Tls ? " over TLS" : " with STARTTLS";
    if (!server.user.empty())
        text += ", logged in as " + server.user;
    text += "; the server offers";
    for (const std::string& e : ext)
        text += " " + e;
    SendAll(c, "QUIT\r\n");
    return S_OK;
}

} // namespace tlv::mapi::smtp
