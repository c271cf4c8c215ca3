// A connection to an LDAP server over OpenLDAP's libldap: connect, secure (TLS or STARTTLS, the
// certificate verified), bind, and searches with paged results (RFC 2696) and server-side sorting
// (RFC 2891) when the server offers them. Every call blocks for at most the settings' timeout, so
// it is used only on the directory's worker threads.
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/abook/LdapSettings.h"
#include "mapi/abook/detail/LdapEntry.h"
#include "ole/NonCopyable.h"

#include <functional>
#include <string>
#include <vector>

// libldap's connection handle.
struct ldap;

namespace tlv::mapi::abook {

enum class LdapScope { Base, Subtree };

class CLdapConnection : private tlv::NonCopyable {
public:
    explicit CLdapConnection(SLdapSettings settings);
    ~CLdapConnection();

    // Connects, secures and binds unless already done. MAPI_E_NETWORK_ERROR when the server cannot
    // be reached, does not answer in time, or its certificate does not verify; MAPI_E_LOGON_FAILED
    // when the bind is refused. ErrorText() says what happened, for a user.
    HRESULT Open();
    void Close();
    bool IsOpen() const { return m_ld != nullptr; }

    // Searches and hands the entries to onPage a page at a time (one page when the server does not
    // page); onPage returns false to stop. cMax limits the entries asked for (0: all). With
    // fSorted and a server that sorts, pages come ordered by cn. A server's size limit ending an
    // unpaged search early is not an error. A dropped connection is opened again once.
    HRESULT Search(const std::string& base, LdapScope scope, const std::string& filter,
        const std::vector<std::string>& attrs, int cMax, bool fSorted,
        const std::function<bool(std::vector<SLdapEntry>&&)>& onPage);

    const std::string& ErrorText() const { return m_strError; }
    const SLdapSettings& settings() const { return m_settings; }

private:
    HRESULT Fail(HRESULT hr, std::string text);
    HRESULT Connect();
    void ReadServerControls();
    HRESULT SearchOnce(const std::string& base, LdapScope scope, const std::string& filter,
        const std::vector<std::string>& attrs, int cMax, bool fSorted,
        const std::function<bool(std::vector<SLdapEntry>&&)>& onPage, bool& fLost);

    SLdapSettings m_settings;
    ::ldap* m_ld = nullptr;
    bool m_fPaging = false;
    bool m_fSorting = false;
    bool m_fSortedOnce = false; // a sorted search has worked on this server
    std::string m_strError;
};

} // namespace tlv::mapi::abook
