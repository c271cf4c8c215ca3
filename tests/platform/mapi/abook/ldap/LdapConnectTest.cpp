// Connecting to the directory: TLS and STARTTLS with certificate verification, refused
// certificates and binds, and a directory that is down or does not answer, which gives a clear
// message after the timeout while the personal address book still resolves.
#include "LdapTestSupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tlv::mapi::abook::test {
namespace {

using LdapConnect = LdapFixture;

// Each row changes the address, security, authority file or password in otherwise working settings
// and then searches for a person the server has. One candidate means that connecting, verifying
// and binding all worked, and a refusal must give none.
TEST_F(LdapConnect, TlsIsVerifiedAgainstTheConfiguredAuthority)
{
    struct SCase {
        const char* what;
        std::string uri;
        LdapSecurity security;
        std::string ca;
        std::string password;
        HRESULT hr;
        // The successful rows leave this empty. Searching for an empty string finds it at position
        // 0, so the message check passes for them whatever LastError() holds.
        const char* message; // part of LastError()
    } cases[] = {
        { "STARTTLS, test CA", Env("TLV_LDAP_URI"), LdapSecurity::StartTls, Env("TLV_LDAP_CA"),
            Env("TLV_LDAP_PASSWORD"), S_OK, "" },
        { "TLS, test CA", Env("TLV_LDAPS_URI"), LdapSecurity::Tls, Env("TLV_LDAP_CA"),
            Env("TLV_LDAP_PASSWORD"), S_OK, "" },
        { "STARTTLS, another CA", Env("TLV_LDAP_URI"), LdapSecurity::StartTls, Env("TLV_LDAP_OTHER_CA"),
            Env("TLV_LDAP_PASSWORD"), MAPI_E_NETWORK_ERROR, "certificate did not verify against" },
        { "TLS, another CA", Env("TLV_LDAPS_URI"), LdapSecurity::Tls, Env("TLV_LDAP_OTHER_CA"),
            Env("TLV_LDAP_PASSWORD"), MAPI_E_NETWORK_ERROR, "or its certificate did not verify" },
        { "wrong password", Env("TLV_LDAP_URI"), LdapSecurity::StartTls, Env("TLV_LDAP_CA"),
            "not-the-password", MAPI_E_LOGON_FAILED, "refused the sign-in" },
        { "no password", Env("TLV_LDAP_URI"), LdapSecurity::StartTls, Env("TLV_LDAP_CA"), "",
            MAPI_E_LOGON_FAILED, "needs the password" },
    };
    for (const SCase& c : cases) {
        SLdapSettings s = ServerSettings();
        s.strUri = c.uri;
        s.security = c.security;
        s.strCaFile = c.ca;
        s.strPassword = c.password;
        open(s);
        // A new vector for each row, so the size checked below counts only what this search added.
        std::vector<SResolveCandidate> out;
        EXPECT_EQ(m_directory->Candidates("Zelda Quist", out), c.hr) << c.what;
        EXPECT_EQ(out.size(), c.hr == S_OK ? 1u : 0u) << c.what;
        EXPECT_NE(m_directory->LastError().find(c.message), std::string::npos)
            << c.what << ": " << m_directory->LastError();
        // No message may contain the real password, whether the search worked or not. The variable
        // must be set and not empty for this to hold, since an empty string is found in any text.
        EXPECT_EQ(m_directory->LastError().find(Env("TLV_LDAP_PASSWORD")), std::string::npos) << c.what;
    }
}

// A port that takes connections and never answers.
class SilentServer {
public:
    // The zeroed port asks the kernel for a free one, and getsockname reads back which it chose,
    // so tests need no fixed port. Nothing calls accept: the kernel completes connections into the
    // queue of 16 by itself, so a client connects and then waits for an answer that does not come.
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(m_fd, 16), 0);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    // Closing the descriptor ends the silence and clients are then refused or cut off, so the
    // object has to outlive every search that is meant to time out.
    ~SilentServer() { close(m_fd); }
    // The address is numeric, so no name lookup adds to the time being tested.
    std::string uri() const { return "ldap://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port nobody listens on.
std::string ClosedPortUri()
{
    // Binds to port 0 to learn the number of a free port, then closes the socket before returning
    // it. The socket never listened, so connecting there is refused at once and does not time out.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return "ldap://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

TEST_F(LdapConnect, ADirectoryDownLeavesThePersonalBookResolving)
{
    // The personal address book has one person.
    IABContainer* lpCont = nullptr;
    {
        auto root = m_pab->RootContainerEntryId();
        lpCont = openEntry<IABContainer>(root, MAPI_ABCONT, MAPI_MODIFY);
    }
    ASSERT_TRUE(lpCont);
    // The template makes CreateEntry start a person. The entry takes its name, address type and
    // address from the three properties set below.
    auto tpl = TemplateEntryId(AbObject::MailUser);
    LPMAPIPROP lpEntry = nullptr;
    ASSERT_EQ(lpCont->CreateEntry(static_cast<ULONG>(tpl.size()), Eid(tpl), 0, &lpEntry), S_OK);
    SPropValue v[3] {};
    v[0].ulPropTag = PR_DISPLAY_NAME;
    v[0].Value.lpszA = const_cast<LPSTR>("Paula Local");
    v[1].ulPropTag = PR_ADDRTYPE;
    v[1].Value.lpszA = const_cast<LPSTR>("SMTP");
    v[2].ulPropTag = PR_EMAIL_ADDRESS;
    v[2].Value.lpszA = const_cast<LPSTR>("paula@local.test");
    ASSERT_EQ(lpEntry->SetProps(3, v, nullptr), S_OK);
    // The person must be saved before the searches below, which look in the book itself and not in
    // this open object.
    ASSERT_EQ(lpEntry->SaveChanges(0), S_OK);
    lpEntry->Release();
    lpCont->Release();

    // Declared outside the loop so that the port stays open and silent for the whole test. The
    // table takes its address as soon as it is built.
    SilentServer silent;
    struct SCase {
        const char* what;
        std::string uri;
        const char* message;
    } cases[] = {
        { "no answer", silent.uri(), "did not answer within 1 second" },
        { "nobody listening", ClosedPortUri(), "cannot be reached" },
    };
    for (const SCase& c : cases) {
        SLdapSettings s = ServerSettings();
        s.strUri = c.uri;
        // One second keeps the wait short, and the expected message quotes it, so this value and
        // the text "within 1 second" change together.
        s.timeout = std::chrono::seconds(1);
        open(s);
        LPVOID pv = nullptr;
        // The buffer holds the list's header and two entries. It does not arrive zeroed, so the
        // count and each entry's fields are filled in by hand below.
        ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(2)), &pv), S_OK);
        auto* list = static_cast<LPADRLIST>(pv);
        list->cEntries = 2;
        const char* names[] = { "Paula", "Zelda Quist" };
        for (int i = 0; i < 2; ++i) {
            SPropValue n {};
            n.ulPropTag = PR_DISPLAY_NAME;
            n.Value.lpszA = const_cast<LPSTR>(names[i]);
            list->aEntries[i].ulReserved1 = 0;
            list->aEntries[i].cValues = 1;
            // Each entry needs a property array in an allocation of its own. ResolveName may
            // replace the array of an entry it resolves, and FreePadrlist frees the arrays one by
            // one before the list.
            ASSERT_EQ(ScDupPropset(1, &n, nullptr, &list->aEntries[i].rgPropVals), S_OK);
        }
        // The call reports not found because "Zelda Quist" lives only in the directory, which
        // cannot be asked. "Paula" must still be resolved in the same list, and the address in
        // entry 0 shows it.
        EXPECT_EQ(m_lpAdrBook->ResolveName(0, 0, nullptr, list), MAPI_E_NOT_FOUND) << c.what;
        EXPECT_EQ(RowText(list->aEntries[0].cValues, list->aEntries[0].rgPropVals).find("paula@local.test")
                != std::string::npos,
            true)
            << c.what;
        LPMAPIERROR lpError = nullptr;
        // The reason for the failure comes back as a separate buffer that the caller frees. It
        // must tell the two failures apart and name the server's address.
        ASSERT_EQ(m_lpAdrBook->GetLastError(MAPI_E_NOT_FOUND, 0, &lpError), S_OK);
        ASSERT_TRUE(lpError) << c.what;
        EXPECT_NE(std::string(lpError->lpszError).find(c.message), std::string::npos) << lpError->lpszError;
        EXPECT_NE(std::string(lpError->lpszError).find(c.uri), std::string::npos) << lpError->lpszError;
        MAPIFreeBuffer(lpError);
        FreePadrlist(list);
    }
}

TEST_F(LdapConnect, AfterOneWaitForASilentDirectoryTheNextSearchesFailAtOnce)
{
    SilentServer silent;
    SLdapSettings s = ServerSettings();
    s.strUri = silent.uri();
    s.timeout = std::chrono::seconds(2);
    open(s);
    std::vector<SResolveCandidate> out;
    // This first search pays for the wait: it returns only when the two seconds are over, and the
    // failure is remembered for the searches that follow.
    EXPECT_EQ(m_directory->Candidates("Zelda", out), MAPI_E_NETWORK_ERROR);
    // Either the first search is still waiting on its worker, or the directory is known to be down:
    // no second wait on the caller's thread either way.
    for (const char* name : { "Zed", "Star" }) {
        // Timing decides which of the two results comes back, so both are accepted, and so are
        // both wordings of the reason. Any other status means that the search was treated as
        // answered.
        HRESULT hr = m_directory->Candidates(name, out);
        EXPECT_TRUE(hr == MAPI_E_BUSY || hr == MAPI_E_NETWORK_ERROR) << name;
        const std::string why = m_directory->LastError();
        EXPECT_TRUE(why.find("has not answered") != std::string::npos
            || why.find("tried again shortly") != std::string::npos)
            << why;
    }

    // A listing of the silent directory fails on its worker and says why; the table stays empty.
    auto* lpCont = openEntry<IABContainer>(m_ldap->ContainerEntryId(), MAPI_ABCONT);
    ASSERT_TRUE(lpCont);
    LPMAPITABLE lpTable = nullptr;
    // Opening the table succeeds although the server is silent, since the listing runs apart from
    // this call. Its failure is seen only in the directory's state after the pump below.
    ASSERT_EQ(lpCont->GetContentsTable(0, &lpTable), S_OK);
    PumpUntilListed(*m_directory);
    EXPECT_EQ(m_directory->listing(), LdapListing::Failed);
    // The time in the message is the two-second timeout set above.
    EXPECT_NE(m_directory->LastError().find("did not answer within 2 seconds"), std::string::npos)
        << m_directory->LastError();
    // Starts at 1, so a call that leaves the count unwritten cannot pass for an empty table.
    ULONG cRows = 1;
    ASSERT_EQ(lpTable->GetRowCount(0, &cRows), S_OK);
    EXPECT_EQ(cRows, 0u);
    lpTable->Release();
    lpCont->Release();
}

} // namespace
} // namespace tlv::mapi::abook::test
