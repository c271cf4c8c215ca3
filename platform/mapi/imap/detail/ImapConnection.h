// The byte stream under an IMAP session: libcurl connects (TLS from the first byte, or STARTTLS,
// with the certificate verified) and this reads whole responses, literals included, with a timeout
// on every wait.
#pragma once

#include "mapi/MapiTypes.h"
#include "mapi/imap/ImapClient.h"

#include <atomic>
#include <memory>
#include <string>

namespace tlv::mapi::imap::detail {

class CImapConnection {
public:
    CImapConnection();
    ~CImapConnection();

    // The greeting read and, for STARTTLS, TLS set up. out why on failure.
    HRESULT Open(const SImapServer& server, std::string& why);
    void Close();
    bool IsOpen() const;

    HRESULT Send(std::string_view bytes, std::string& why);
    // One response without its final CRLF, its literals ("{n}" CRLF and n bytes) inside.
    HRESULT ReadResponse(std::string& response, std::string& why);
    // Whether response bytes arrive within ms (for IDLE); S_OK with ready false when none did.
    HRESULT WaitReadable(int ms, bool& ready, std::string& why);

    uint64_t BytesIn() const { return m_bytesIn; }
    uint64_t BytesOut() const { return m_bytesOut; }

private:
    // Reads what is there into m_in, waiting up to ms. S_FALSE when nothing came in that time.
    HRESULT Fill(int ms, std::string& why);

    struct SCurl;
    std::unique_ptr<SCurl> m_curl;
    std::string m_in; // bytes read; those before m_start are handed out already
    size_t m_start = 0; // where the next response starts
    size_t m_scan = 0; // where the part after the response's last complete literal starts
    int m_timeoutMs = 30000;
    uint64_t m_bytesIn = 0, m_bytesOut = 0;
};

} // namespace tlv::mapi::imap::detail
