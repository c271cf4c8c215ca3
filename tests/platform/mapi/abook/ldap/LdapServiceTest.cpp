// The directory service through the subsystem's front door: a profile naming it logs on with the
// password kept in memory, its container joins the address book after the profile's own, and
// names resolve against the server; a service with unusable settings leaves the session working and
// says why whenever it is used.
#include "LdapTestSupport.h"

#include "mapi/abook/LdapSecrets.h"
#include "mapi/abook/LdapService.h"

namespace tlv::mapi::abook::test {
namespace {

class LdapService : public ::testing::Test {
protected:
    // The environment is prepared before MAPIInitialize, and the profile is made last because
    // addDirectory needs to find "Ann" in the saved file.
    void SetUp() override
    {
        unsetenv("DBUS_SESSION_BUS_ADDRESS"); // never the user's secret service
        setenv("XDG_CONFIG_HOME", m_dir.path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_dir.path("data").c_str(), 1);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        ASSERT_EQ(mapi::HrCreateProfile("Ann", { { "Mailbox", "ann" } }, true), S_OK);
    }
    void TearDown() override { MAPIUninitialize(); }

    // Adds a directory service with these settings to the profile.
    void addDirectory(std::map<std::string, std::string> settings)
    {
        // The lock is taken before the file is loaded and, as the first local declared, is
        // released last. The whole sequence of load, change and save therefore runs under it, and
        // no other holder of the lock can change the profiles in between.
        mapi::ProfilesFileLock lock;
        mapi::ProfileFile file;
        ASSERT_EQ(file.Load(), S_OK);
        // Works on a copy, so the loaded file is unchanged until the Remove and Add below. Find is
        // used without a null check because SetUp has created the profile.
        mapi::ProfileConfig p = *file.Find("Ann");
        mapi::ServiceConfig s;
        s.id = "Directory";
        s.provider = kLdapProviderName;
        s.settings = std::move(settings);
        // The provider has to accept the service before it joins the profile. If it refuses, the
        // helper returns here and nothing is saved.
        ASSERT_EQ(mapi::FindServiceProvider(kLdapProviderName)->createService(p, s), S_OK);
        p.services.push_back(s);
        // The profile is replaced by removing the old one and adding the changed copy under the
        // same name. The default is then set again, and nothing reaches the disk before Save.
        ASSERT_EQ(file.Remove("Ann"), S_OK);
        ASSERT_EQ(file.Add(p), S_OK);
        ASSERT_EQ(file.SetDefault("Ann"), S_OK);
        ASSERT_EQ(file.Save(), S_OK);
    }

    mapitest::ScratchFolder m_dir { "ldap-service-tests" };
};

TEST_F(LdapService, AProfileLogsOnToItsDirectory)
{
    addDirectory({ { "Uri", Env("TLV_LDAP_URI") }, { "Base", Env("TLV_LDAP_BASE") },
        { "BindDn", Env("TLV_LDAP_BIND_DN") }, { "CaFile", Env("TLV_LDAP_CA") },
        { "DisplayName", "Company" } });
    // False is the expected answer, since SetUp took away the bus through which a secret service
    // would be reached. The password must still be found at logon, under the same address and bind
    // name as in the settings above.
    EXPECT_FALSE(KeepLdapPassword(Env("TLV_LDAP_URI"), Env("TLV_LDAP_BIND_DN"), Env("TLV_LDAP_PASSWORD")));

    LPMAPISESSION lpSession = nullptr;
    ASSERT_EQ(MAPILogon(0, "Ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
    LPADRBOOK lpAdrBook = nullptr;
    ASSERT_EQ(lpSession->OpenAddressBook(0, nullptr, 0, &lpAdrBook), S_OK);
    LPSRowSet lpPath = nullptr;
    ASSERT_EQ(lpAdrBook->GetSearchPath(0, &lpPath), S_OK);
    // The directory is the third row, after the two containers the profile has of its own, so the
    // book added last is also searched last.
    ASSERT_EQ(lpPath->cRows, 3u);
    EXPECT_EQ(ValueText(lpPath->aRow[2].lpProps[1]), "Company");
    FreeProws(lpPath);

    LPVOID pv = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), &pv), S_OK);
    auto* list = static_cast<LPADRLIST>(pv);
    list->cEntries = 1;
    SPropValue v {};
    v.ulPropTag = PR_DISPLAY_NAME;
    v.Value.lpszA = const_cast<LPSTR>("zelda");
    list->aEntries[0].ulReserved1 = 0;
    list->aEntries[0].cValues = 1;
    ASSERT_EQ(ScDupPropset(1, &v, nullptr, &list->aEntries[0].rgPropVals), S_OK);
    // Lower-case "zelda" is only part of a name, and the address checked below is held by the
    // server alone, so success means that the session connected and signed in with the remembered
    // password.
    EXPECT_EQ(lpAdrBook->ResolveName(0, 0, nullptr, list), S_OK);
    EXPECT_NE(
        RowText(list->aEntries[0].cValues, list->aEntries[0].rgPropVals).find("zelda.quist@telvane.test"),
        std::string::npos);
    FreePadrlist(list);
    // Takes the password out again so that a later test in the same process does not start with
    // it.
    ForgetLdapPassword(Env("TLV_LDAP_URI"), Env("TLV_LDAP_BIND_DN"));

    lpAdrBook->Release();
    lpSession->Logoff(0, 0, 0);
    lpSession->Release();
}

TEST_F(LdapService, UnusableSettingsLeaveTheRestOfTheAddressBookWorking)
{
    addDirectory({ { "Uri", "ldap://dir.example" }, { "Security", "tls" }, { "Base", "dc=x" } });
    LPMAPISESSION lpSession = nullptr;
    ASSERT_EQ(MAPILogon(0, "Ann", nullptr, MAPI_NEW_SESSION, 0, &lpSession), S_OK);
    LPADRBOOK lpAdrBook = nullptr;
    ASSERT_EQ(lpSession->OpenAddressBook(0, nullptr, 0, &lpAdrBook), S_OK);
    LPVOID pv = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), &pv), S_OK);
    auto* list = static_cast<LPADRLIST>(pv);
    list->cEntries = 1;
    SPropValue v {};
    v.ulPropTag = PR_DISPLAY_NAME;
    v.Value.lpszA = const_cast<LPSTR>("ann@elsewhere.test"); // an address resolves without any book
    list->aEntries[0].ulReserved1 = 0;
    list->aEntries[0].cValues = 1;
    ASSERT_EQ(ScDupPropset(1, &v, nullptr, &list->aEntries[0].rgPropVals), S_OK);
    EXPECT_EQ(lpAdrBook->ResolveName(0, 0, nullptr, list), S_OK);
    LPMAPIERROR lpError = nullptr;
    // The reason is available although ResolveName returned S_OK and S_OK is passed in here. A
    // directory left out of a search that succeeded is therefore still reported to the caller.
    ASSERT_EQ(lpAdrBook->GetLastError(S_OK, 0, &lpError), S_OK);
    ASSERT_TRUE(lpError);
    EXPECT_NE(std::string(lpError->lpszError).find("TLS needs an ldaps:// address"), std::string::npos)
        << lpError->lpszError;
    MAPIFreeBuffer(lpError);
    FreePadrlist(list);
    lpAdrBook->Release();
    lpSession->Logoff(0, 0, 0);
    lpSession->Release();
}

} // namespace
} // namespace tlv::mapi::abook::test
