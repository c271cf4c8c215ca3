// What a connection to an IMAP server shows, in words for the account settings.
#include "mapi/imap/ImapClient.h"

#include "mapi/MapiCodes.h"

namespace tlv::mapi::imap {

// Makes one connection to the given server and puts the outcome into text: the client's error if
// connecting fails, otherwise the security in use, the user and the extensions offered or lacking.
HRESULT HrImapProbe(const SImapServer& server, std::string& text)
{
    CImapClient client;
    HRESULT hr = client.Connect(server);
    if (FAILED(hr)) {
        text = client.LastError();
        return hr;
    }
    text = "connected";
    if (server.security != smtp::Security::None)
        text += server.security == smtp::Security::Tls ? " over TLS" : " with STARTTLS";
    text += ", logged in as " + server.user;
    const char* wanted[] = { "IDLE", "CONDSTORE", "QRESYNC", "MOVE", "UIDPLUS", "SPECIAL-USE" };
    std::string offered, missing;
    // Each name lands in exactly one list with a leading space, so either list can follow its verb
    // directly.
    for (const char* name : wanted)
        (client.HasCapability(name) ? offered : missing) += std::string(" ") + name;
    if (!offered.empty())
        text += "; the server offers" + offered;
    if (!missing.empty())
        text += "; it lacks" + missing;
    client.Disconnect();
    return S_OK;
}

} // namespace tlv::mapi::imap
