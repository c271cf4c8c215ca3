// An IMAP byte stream on a libcurl connection made with CONNECT_ONLY.
#include "mapi/imap/detail/ImapConnection.h"

#include "mapi/MapiCodes.h"
#include "mapi/imap/detail/ImapWire.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <poll.h>

namespace tlv::mapi::imap::detail {

namespace {

// A line without a literal longer than this is a server gone wrong.
constexpr size_t kMaxLine = 64 << 20;

// Connects through libcurl, then moves raw bytes over that connection, while the IMAP dialogue
// itself stays with the caller. Open must succeed before Send, ReadResponse or WaitReadable; a
// failed transfer or a response timeout closes the connection, and the caller has to open it
// again. Fill appends received bytes to m_in, and ReadResponse cuts whole responses out of it,
// with m_start and m_scan marking how far it has got. WaitReadable shares that buffer, so bytes it
// pulls in are kept for the next ReadResponse.
void EnsureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct CImapConnection::SCurl {
    CURL* curl = nullptr;
    ~SCurl()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

CImapConnection::CImapConnection() = default;
// Defaulted here, where SCurl is complete, because unique_ptr needs the full type to delete it.
CImapConnection::~CImapConnection() = default;

bool CImapConnection::IsOpen() const
{
    return m_curl != nullptr;
}

void CImapConnection::Close()
{
    // Buffered bytes and both offsets go with the connection, so no piece of an old response can
    // be joined to the first one of the next connection.
    m_curl.reset();
    m_in.clear();
    m_start = m_scan = 0;
}

HRESULT CImapConnection::Open(const SImapServer& server, std::string& why)
{
    EnsureCurl();
    Close();
    // Held locally until the connect succeeds, so each early return frees the handle and leaves
    // the object closed.
    auto c = std::make_unique<SCurl>();
    c->curl = curl_easy_init();
    if (!c->curl)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    // At least one second: libcurl reads 0 as its default connect timeout and as no limit for the
    // whole transfer, and poll with 0 would not wait.
    m_timeoutMs = std::max(1, server.timeoutSeconds) * 1000;
    bool tls = server.security == smtp::Security::Tls;
    // An IPv6 address goes in brackets.
    std::string host = server.host.find(':') != std::string::npos && server.host.front() != '['
        ? "[" + server.host + "]"
        : server.host;
    std::string url = std::string(tls ? "imaps://" : "imap://") + host + ":" + std::to_string(server.port);
    CURL* h = c->curl;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, server.timeoutSeconds)));
    // The greeting and STARTTLS too.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, server.timeoutSeconds)));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, server.caFile.c_str());
    // CURLUSESSL_ALL makes the connect fail when STARTTLS is not offered, instead of going on in
    // plain text; that failure is CURLE_USE_SSL_FAILED below.
    if (server.security == smtp::Security::StartTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // No user for libcurl: it stops after the greeting (and STARTTLS); the login is ours.
    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // TLS trouble comes back as MAPI_E_LOGON_FAILED and the rest as MAPI_E_NETWORK_ERROR, so
        // the caller can tell the two apart.
        switch (rc) {
        case CURLE_USE_SSL_FAILED:
            why = "the server does not offer STARTTLS";
            return MAPI_E_LOGON_FAILED;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            why = std::string("TLS failed: ") + curl_easy_strerror(rc);
            return MAPI_E_LOGON_FAILED;
        default:
            why = "cannot reach " + server.host + ":" + std::to_string(server.port) + ": "
                + curl_easy_strerror(rc);
            return MAPI_E_NETWORK_ERROR;
        }
    }
    m_curl = std::move(c);
    return S_OK;
}

HRESULT CImapConnection::Send(std::string_view bytes, std::string& why)
{
    if (!m_curl) {
        why = "not connected";
        return MAPI_E_NETWORK_ERROR;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        size_t n = 0;
        CURLcode rc = curl_easy_send(m_curl->curl, bytes.data() + done, bytes.size() - done, &n);
        if (rc == CURLE_AGAIN) {
            curl_socket_t s = CURL_SOCKET_BAD;
            curl_easy_getinfo(m_curl->curl, CURLINFO_ACTIVESOCKET, &s);
            pollfd p { static_cast<int>(s), POLLOUT, 0 };
            // The wait starts anew after progress, so the timeout limits one stall and not the
            // sending of a long message.
            if (s == CURL_SOCKET_BAD || poll(&p, 1, m_timeoutMs) <= 0) {
                why = "the server took nothing for " + std::to_string(m_timeoutMs / 1000) + " s";
                Close();
                return MAPI_E_NETWORK_ERROR;
            }
            continue;
        }
        if (rc != CURLE_OK) {
            why = std::string("the connection was cut: ") + curl_easy_strerror(rc);
            Close();
            return MAPI_E_NETWORK_ERROR;
        }
        done += n;
        m_bytesOut += n;
    }
    return S_OK;
}

HRESULT CImapConnection::Fill(int ms, std::string& why)
{
    if (!m_curl) {
        why = "not connected";
        return MAPI_E_NETWORK_ERROR;
    }
    // What TLS already decrypted is not seen by poll: read first, wait only when nothing is there.
    bool waited = false;
    for (;;) {
        char buf[65536];
        size_t n = 0;
        CURLcode rc = curl_easy_recv(m_curl->curl, buf, sizeof buf, &n);
        if (rc == CURLE_OK && n > 0) {
            m_in.append(buf, n);
            m_bytesIn += n;
            return S_OK;
        }
        if (rc == CURLE_AGAIN) {
            if (waited)
                return S_FALSE;
            curl_socket_t s = CURL_SOCKET_BAD;
            curl_easy_getinfo(m_curl->curl, CURLINFO_ACTIVESOCKET, &s);
            if (s == CURL_SOCKET_BAD) {
                why = "the connection was cut";
                Close();
                return MAPI_E_NETWORK_ERROR;
            }
            pollfd p { static_cast<int>(s), POLLIN, 0 };
            int r = poll(&p, 1, ms);
            if (r < 0) {
                why = "the connection was cut";
                Close();
                return MAPI_E_NETWORK_ERROR;
            }
            if (r == 0)
                return S_FALSE;
            waited = true;
            continue;
        }
        // CURLE_OK with no bytes is the orderly end of the stream, so it is reported apart from a
        // real error.
        why = rc == CURLE_OK ? "the server closed the connection"
                             : std::string("the connection was cut: ") + curl_easy_strerror(rc);
        Close();
        return MAPI_E_NETWORK_ERROR;
    }
}

HRESULT CImapConnection::ReadResponse(std::string& response, std::string& why)
{
    for (;;) {
        // The response ends at the first CRLF that does not announce a literal.
        bool awaitingLiteral = false;
        for (;;) {
            size_t eol = m_in.find("\r\n", m_scan);
            if (eol == std::string::npos)
                break;
            // With "* 1 FETCH (BODY[] {5}" CRLF "hello)" CRLF, the first eol is 21 and the literal
            // 5, so after is 28 and the search goes on at ")". The next CRLF, at 29, ends the
            // response. Skipping the literal by its count keeps a CRLF inside it from ending the
            // response early.
            int64_t literal = LiteralAtEnd(std::string_view(m_in).substr(m_scan, eol - m_scan));
            if (literal < 0) {
                response.assign(m_in, m_start, eol - m_start);
                m_start = m_scan = eol + 2;
                // Handed-out bytes go once they are half the buffer, not with every response.
                if (m_start == m_in.size()) {
                    m_in.clear();
                    m_start = m_scan = 0;
                } else if (m_start > 65536 && m_start > m_in.size() / 2) {
                    m_in.erase(0, m_start);
                    m_start = m_scan = 0;
                }
                return S_OK;
            }
            size_t after = eol + 2 + static_cast<size_t>(literal);
            if (m_in.size() < after) {
                // Room is set aside at once only up to 1 GiB; for a longer literal the buffer
                // grows as bytes really arrive, so the announced number alone cannot claim the
                // memory.
                if (static_cast<size_t>(literal) <= (size_t(1) << 30))
                    m_in.reserve(after + 4096);
                // m_scan stays on the announcing line, so after the next Fill the same line is
                // found and its literal measured again.
                awaitingLiteral = true;
                break; // the literal is still coming
            }
            m_scan = after;
        }
        if (!awaitingLiteral && m_in.size() - m_scan > kMaxLine) {
            why = "the server sent a line without end";
            Close();
            return MAPI_E_NETWORK_ERROR;
        }
        HRESULT hr = Fill(m_timeoutMs, why);
        if (hr == S_FALSE) {
            why = "the server did not answer within " + std::to_string(m_timeoutMs / 1000) + " s";
            Close();
            return MAPI_E_NETWORK_ERROR;
        }
        if (FAILED(hr))
            return hr;
    }
}

HRESULT CImapConnection::WaitReadable(int ms, bool& ready, std::string& why)
{
    // Bytes left over from an earlier read count as ready, since the socket would not show them.
    // Ready means some bytes, not a whole response: the ReadResponse that follows may still have
    // to wait.
    ready = m_start < m_in.size();
    if (ready)
        return S_OK;
    HRESULT hr = Fill(ms, why);
    if (FAILED(hr))
        return hr;
    ready = hr == S_OK;
    return S_OK;
}

} // namespace tlv::mapi::imap::detail
