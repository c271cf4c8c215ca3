// The LDAP client over libldap; every network wait is bounded by the settings' timeout.
#include "mapi/abook/detail/LdapConnection.h"

#include <ldap.h>

#include <memory>

namespace tlv::mapi::abook {

namespace {

constexpr const char* kPagedResultsOid = "1.2.840.113556.1.4.319";
constexpr const char* kServerSortOid = "1.2.840.113556.1.4.473";

timeval TimeVal(std::chrono::milliseconds ms)
{
    timeval tv {};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

std::string Seconds(std::chrono::milliseconds ms)
{
    long s = static_cast<long>((ms.count() + 999) / 1000);
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

struct MsgFree {
    void operator()(LDAPMessage* p) const { ldap_msgfree(p); }
};
struct ControlFree {
    void operator()(LDAPControl* p) const { ldap_control_free(p); }
};

} // namespace

CLdapConnection::CLdapConnection(SLdapSettings settings)
    : m_settings(std::move(settings))
{
}

CLdapConnection::~CLdapConnection()
{
    Close();
}

void CLdapConnection::Close()
{
    if (m_ld) {
        ldap_unbind_ext_s(m_ld, nullptr, nullptr);
        m_ld = nullptr;
    }
}

HRESULT CLdapConnection::Fail(HRESULT hr, std::string text)
{
    m_strError = std::move(text);
    Close();
    return hr;
}

HRESULT CLdapConnection::Open()
{
    if (m_ld)
        return S_OK;
    m_strError.clear();
    return Connect();
}

HRESULT CLdapConnection::Connect()
{
    const std::string where = "The directory " + m_settings.strUri;
    if (!m_settings.strUnusable.empty())
        return Fail(MAPI_E_INVALID_PARAMETER, m_settings.strUnusable);
    if (!m_settings.strBindDn.empty() && m_settings.strPassword.empty())
        return Fail(MAPI_E_LOGON_FAILED,
            where + " needs the password of " + m_settings.strBindDn + ", and none was given.");
    if (int rc = ldap_initialize(&m_ld, m_settings.strUri.c_str()); rc != LDAP_SUCCESS) {
        m_ld = nullptr;
        return Fail(MAPI_E_NETWORK_ERROR, where + " cannot be used: " + ldap_err2string(rc) + ".");
    }
    int version = LDAP_VERSION3;
    ldap_set_option(m_ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(m_ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval tv = TimeVal(m_settings.timeout);
    ldap_set_option(m_ld, LDAP_OPT_NETWORK_TIMEOUT, &tv);
    ldap_set_option(m_ld, LDAP_OPT_TIMEOUT, &tv);
    if (m_settings.security != LdapSecurity::None) {
        int require = LDAP_OPT_X_TLS_HARD;
        ldap_set_option(m_ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &require);
        if (!m_settings.strCaFile.empty())
            ldap_set_option(m_ld, LDAP_OPT_X_TLS_CACERTFILE, m_settings.strCaFile.c_str());
        int fServer = 0;
        if (ldap_set_option(m_ld, LDAP_OPT_X_TLS_NEWCTX, &fServer) != LDAP_OPT_SUCCESS)
            return Fail(MAPI_E_NETWORK_ERROR, where + " cannot be used: the TLS settings are refused.");
    }
    auto failure = [&](int rc, const char* doing) {
        std::string text = where + " " + doing + ": " + ldap_err2string(rc);
        char* diag = nullptr;
        if (ldap_get_option(m_ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diag) == LDAP_OPT_SUCCESS && diag) {
            if (*diag && std::string_view(diag) != "(unknown error code)")
                text += std::string(" (") + diag + ")";
            ldap_memfree(diag);
        }
        if (rc == LDAP_TIMEOUT)
            text = where + " did not answer within " + Seconds(m_settings.timeout);
        else if (rc == LDAP_SERVER_DOWN && m_settings.security == LdapSecurity::Tls)
            text = where + " cannot be reached, or its certificate did not verify";
        else if (rc == LDAP_SERVER_DOWN)
            text = where + " cannot be reached: " + ldap_err2string(rc);
        else if (rc == LDAP_CONNECT_ERROR && m_settings.security != LdapSecurity::None)
            text = where + " refused a secure connection: its certificate did not verify against "
                + (m_settings.strCaFile.empty() ? "the system's certificate authorities"
                                                : m_settings.strCaFile)
                + ", or TLS failed";
        return text + ".";
    };
    if (m_settings.security == LdapSecurity::StartTls) {
        if (int rc = ldap_start_tls_s(m_ld, nullptr, nullptr); rc != LDAP_SUCCESS)
            return Fail(MAPI_E_NETWORK_ERROR, failure(rc, "refused a secure connection"));
    }
    // A bind, anonymous without a DN, makes the connection (and the TLS handshake) happen now.
    berval cred {};
    cred.bv_val = const_cast<char*>(m_settings.strPassword.c_str());
    cred.bv_len = m_settings.strPassword.size();
    const char* dn = m_settings.strBindDn.empty() ? nullptr : m_settings.strBindDn.c_str();
    if (int rc = ldap_sasl_bind_s(m_ld, dn, LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
        rc != LDAP_SUCCESS) {
        if (rc == LDAP_INVALID_CREDENTIALS || rc == LDAP_INAPPROPRIATE_AUTH
            || rc == LDAP_UNWILLING_TO_PERFORM)
            return Fail(MAPI_E_LOGON_FAILED, failure(rc, "refused the sign-in"));
        return Fail(MAPI_E_NETWORK_ERROR, failure(rc, "cannot be reached"));
    }
    ReadServerControls();
    return S_OK;
}

void CLdapConnection::ReadServerControls()
{
    m_fPaging = m_fSorting = false;
    char attr[] = "supportedControl";
    char* attrs[] = { attr, nullptr };
    LDAPMessage* res = nullptr;
    timeval tv = TimeVal(m_settings.timeout);
    int rc = ldap_search_ext_s(
        m_ld, "", LDAP_SCOPE_BASE, "(objectClass=*)", attrs, 0, nullptr, nullptr, &tv, 1, &res);
    std::unique_ptr<LDAPMessage, MsgFree> hold(res);
    if (rc != LDAP_SUCCESS || !res)
        return;
    if (LDAPMessage* e = ldap_first_entry(m_ld, res)) {
        berval** v = ldap_get_values_len(m_ld, e, attr);
        for (int i = 0; v && v[i]; ++i) {
            std::string oid(v[i]->bv_val, v[i]->bv_len);
            m_fPaging |= oid == kPagedResultsOid;
            m_fSorting |= oid == kServerSortOid;
        }
        ldap_value_free_len(v);
    }
}

HRESULT CLdapConnection::Search(const std::string& base, LdapScope scope, const std::string& filter,
    const std::vector<std::string>& attrs, int cMax, bool fSorted,
    const std::function<bool(std::vector<SLdapEntry>&&)>& onPage)
{
    for (int attempt = 0;; ++attempt) {
        if (HRESULT hr = Open(); FAILED(hr))
            return hr;
        bool fLost = false;
        HRESULT hr = SearchOnce(base, scope, filter, attrs, cMax, fSorted && m_fSorting, onPage, fLost);
        if (hr == MAPI_E_CALL_FAILED && fSorted && m_fSorting && !m_fSortedOnce) {
            // A server that offers sorting but cannot sort this: the cache sorts anyway.
            m_fSorting = false;
            hr = SearchOnce(base, scope, filter, attrs, cMax, false, onPage, fLost);
        }
        if (SUCCEEDED(hr) && fSorted && m_fSorting)
            m_fSortedOnce = true;
        if (!fLost || attempt > 0)
            return hr;
        Close(); // the server closed an idle connection: once more on a new one
    }
}

HRESULT CLdapConnection::SearchOnce(const std::string& base, LdapScope scope, const std::string& filter,
    const std::vector<std::string>& attrs, int cMax, bool fSorted,
    const std::function<bool(std::vector<SLdapEntry>&&)>& onPage, bool& fLost)
{
    std::vector<char*> attrv;
    for (const std::string& a : attrs)
        attrv.push_back(const_cast<char*>(a.c_str()));
    attrv.push_back(nullptr);
    const bool fPaged = m_fPaging && cMax == 0;
    std::unique_ptr<LDAPControl, ControlFree> sortControl;
    if (fSorted) {
        LDAPSortKey** keys = nullptr;
        // cn has no ordering rule of its own in the standard schema: name the one to sort by.
        char sortKey[] = "cn:2.5.13.3";
        if (ldap_create_sort_keylist(&keys, sortKey) == LDAP_SUCCESS) {
            LDAPControl* c = nullptr;
            if (ldap_create_sort_control(m_ld, keys, 0, &c) == LDAP_SUCCESS)
                sortControl.reset(c);
            ldap_free_sort_keylist(keys);
        }
    }
    berval cookie {};
    struct CookieFree {
        berval& c;
        ~CookieFree() { ber_memfree(c.bv_val); }
    } cookieHold { cookie };
    const std::string where = "The directory " + m_settings.strUri;
    do {
        std::unique_ptr<LDAPControl, ControlFree> pageControl;
        if (fPaged) {
            LDAPControl* c = nullptr;
            if (ldap_create_page_control(m_ld, m_settings.cPageSize, &cookie, 0, &c) != LDAP_SUCCESS)
                return Fail(MAPI_E_NOT_ENOUGH_MEMORY, where + ": a paged search cannot be made.");
            pageControl.reset(c);
        }
        LDAPControl* controls[3] = {};
        int cControls = 0;
        if (pageControl)
            controls[cControls++] = pageControl.get();
        if (sortControl)
            controls[cControls++] = sortControl.get();
        timeval tv = TimeVal(m_settings.timeout);
        LDAPMessage* res = nullptr;
        int rc = ldap_search_ext_s(m_ld, base.c_str(),
            scope == LdapScope::Base ? LDAP_SCOPE_BASE : LDAP_SCOPE_SUBTREE, filter.c_str(), attrv.data(), 0,
            cControls ? controls : nullptr, nullptr, &tv, cMax, &res);
        std::unique_ptr<LDAPMessage, MsgFree> hold(res);
        if (rc == LDAP_SERVER_DOWN || rc == LDAP_CONNECT_ERROR) {
            fLost = true;
            return Fail(MAPI_E_NETWORK_ERROR, where + " closed the connection.");
        }
        if (rc == LDAP_TIMEOUT || rc == LDAP_TIMELIMIT_EXCEEDED)
            return Fail(
                MAPI_E_NETWORK_ERROR, where + " did not answer within " + Seconds(m_settings.timeout) + ".");
        if (rc == LDAP_NO_SUCH_OBJECT || rc == LDAP_INVALID_DN_SYNTAX) {
            m_strError = where + " has no entry " + base + ".";
            return MAPI_E_NOT_FOUND;
        }
        if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) {
            m_strError = where + " refused a search: " + ldap_err2string(rc) + ".";
            return MAPI_E_CALL_FAILED;
        }
        std::vector<SLdapEntry> page;
        for (LDAPMessage* e = res ? ldap_first_entry(m_ld, res) : nullptr; e; e = ldap_next_entry(m_ld, e)) {
            SLdapEntry entry;
            if (char* dn = ldap_get_dn(m_ld, e)) {
                entry.strDn = dn;
                ldap_memfree(dn);
            }
            BerElement* ber = nullptr;
            for (char* a = ldap_first_attribute(m_ld, e, &ber); a; a = ldap_next_attribute(m_ld, e, ber)) {
                std::string name = a;
                for (char& c : name)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                std::vector<std::string> values;
                if (berval** v = ldap_get_values_len(m_ld, e, a)) {
                    for (int i = 0; v[i]; ++i)
                        values.emplace_back(v[i]->bv_val, v[i]->bv_len);
                    ldap_value_free_len(v);
                }
                entry.attrs.emplace_back(std::move(name), std::move(values));
                ldap_memfree(a);
            }
            if (ber)
                ber_free(ber, 0);
            page.push_back(std::move(entry));
        }
        ber_memfree(cookie.bv_val);
        cookie = {};
        if (fPaged && res) {
            LDAPControl** serverControls = nullptr;
            int err = 0;
            if (ldap_parse_result(m_ld, res, &err, nullptr, nullptr, nullptr, &serverControls, 0)
                    == LDAP_SUCCESS
                && serverControls) {
                if (LDAPControl* c = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, serverControls, nullptr)) {
                    ber_int_t count = 0;
                    ldap_parse_pageresponse_control(m_ld, c, &count, &cookie);
                }
                ldap_controls_free(serverControls);
            }
        }
        if (!onPage(std::move(page)))
            return S_OK;
    } while (fPaged && cookie.bv_len > 0);
    return S_OK;
}

} // namespace tlv::mapi::abook
