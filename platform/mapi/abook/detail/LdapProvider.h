// The LDAP address-book provider: one read-only container per configured directory, whose
// contents table is listed from the server page by page into the directory's cache, whose names
// are resolved by searches on the server, and whose groups are distribution lists with their
// members read from the directory.
#pragma once

#include "mapi/abook/detail/AbProvider.h"
#include "mapi/abook/detail/LdapDirectory.h"

#include <memory>

namespace tlv::mapi::abook {

class CLdapProvider : public CAbProvider {
public:
    explicit CLdapProvider(std::shared_ptr<CLdapDirectory> directory);

    const Uid& uid() const override;
    void TopContainers(std::vector<SAbContainerRow>& out, bool fAllLevels) override;
    HRESULT ContainerCandidates(const std::uint8_t* pbContainer, std::size_t cbContainer,
        std::vector<SResolveCandidate>& out) override;
    bool ResolvesByName() const override { return true; }
    HRESULT NameCandidates(const std::uint8_t* pbContainer, std::size_t cbContainer, std::string_view strName,
        std::vector<SResolveCandidate>& out) override;
    std::string ErrorText() const override;
    void Logoff(ULONG ulFlags) override;

    CLdapDirectory& directory() { return *m_directory; }
    std::vector<std::uint8_t> ContainerEntryId() const { return m_directory->containerId(); }

protected:
    HRESULT OpenOwnEntry(
        ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;

private:
    std::shared_ptr<CLdapDirectory> m_directory;
    mapi::PumpHook m_pumpHook;
};

} // namespace tlv::mapi::abook
