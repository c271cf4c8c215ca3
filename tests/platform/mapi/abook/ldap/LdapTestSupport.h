// The directory server the test run started (tests/ldap-server), as provider settings, and a
// fixture with an address book over that directory and a personal address book.
#pragma once

#include "AbTestSupport.h"

#include "mapi/abook/detail/LdapProvider.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tlv::mapi::abook::test {

// Builds an address book with two providers: an LDAP directory configured from TLV_LDAP_*
// environment variables and a personal address book in a scratch folder. SetUp() creates the
// personal provider once for each test, while open() can be called again with changed settings and
// then rebuilds only the LDAP side and the address book. An unset variable reads as an empty
// string, and SetUp() fails on an empty server URI before it builds anything.
inline std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The server's settings: STARTTLS against the test CA, bound as the reader.
inline SLdapSettings ServerSettings()
{
    SLdapSettings s;
    s.strUri = Env("TLV_LDAP_URI");
    s.strBase = Env("TLV_LDAP_BASE");
    s.strBindDn = Env("TLV_LDAP_BIND_DN");
    s.strPassword = Env("TLV_LDAP_PASSWORD");
    s.strCaFile = Env("TLV_LDAP_CA");
    s.strName = "Test Directory";
    s.security = LdapSecurity::StartTls;
    return s;
}

inline constexpr Uid kLdapUid = { 0x4C, 0x44, 0x41, 0x50, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

// Pumps until the directory's listing has ended (or a minute has passed).
inline void PumpUntilListed(CLdapDirectory& directory)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // On timeout the loop ends without reporting it, so a caller that needs a finished listing has
    // to check listing() afterwards.
    while (directory.listing() == LdapListing::Running && std::chrono::steady_clock::now() < deadline) {
        HrDispatchNotifications(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The listing can end after the loop's last dispatch; this one picks up what was queued in
    // between.
    HrDispatchNotifications(0);
}

class LdapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Env("TLV_LDAP_URI").empty()) << "run this test through tests/ldap-server";
        std::unique_ptr<CPabDatabase> db;
        ASSERT_EQ(CPabDatabase::Create(m_dir.path("pab.db"), "Personal Address Book", db), PabStatus::Ok);
        m_pab = std::make_shared<CPabProvider>(std::move(db));
        open(ServerSettings());
    }

    void TearDown() override { close(); }

    void open(SLdapSettings settings)
    {
        close();
        m_directory = std::make_shared<CLdapDirectory>(kLdapUid, std::move(settings));
        m_ldap = std::make_shared<CLdapProvider>(m_directory);
        ASSERT_EQ(CAbAddrBook::Create({ m_ldap, m_pab }, &m_lpAdrBook), S_OK);
    }

    void close()
    {
        // The address book goes before the providers it was created over. SetUp() also gets here
        // through open() while all three pointers are still null.
        mapi::ReleaseAndNull(m_lpAdrBook);
        m_ldap.reset();
        m_directory.reset();
    }

    template<class T> T* openEntry(std::vector<std::uint8_t> id, ULONG ulExpectedType, ULONG ulFlags = 0)
    {
        ULONG ulType = 0;
        LPUNKNOWN lpUnk = nullptr;
        EXPECT_EQ(
            m_lpAdrBook->OpenEntry(static_cast<ULONG>(id.size()), Eid(id), nullptr, ulFlags, &ulType, &lpUnk),
            S_OK);
        EXPECT_EQ(ulType, ulExpectedType);
        // The caller owns the returned reference and has to release it.
        return reinterpret_cast<T*>(lpUnk);
    }

    std::vector<std::uint8_t> entryId(AbObject type, const std::string& rdn) const
    {
        return EncodeLdapEntryId(kLdapUid, { type, rdn + "," + Env("TLV_LDAP_BASE") });
    }

    mapitest::ScratchFolder m_dir { "ldap-tests" };
    std::shared_ptr<CPabProvider> m_pab;
    std::shared_ptr<CLdapDirectory> m_directory;
    std::shared_ptr<CLdapProvider> m_ldap;
    LPADRBOOK m_lpAdrBook = nullptr;
};

} // namespace tlv::mapi::abook::test
