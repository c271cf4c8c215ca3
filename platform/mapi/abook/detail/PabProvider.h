// The personal address-book provider: the profile's own SQLite book of mail users, distribution
// lists and subcontainers, all modifiable. Its containers create and delete entries, its entries
// save their changes, and open tables follow every change.
#pragma once

#include "mapi/abook/PabDatabase.h"
#include "mapi/abook/detail/AbProvider.h"

#include <memory>

namespace tlv::mapi::abook {

class CPabState;

class CPabProvider : public CAbProvider {
public:
    explicit CPabProvider(std::unique_ptr<CPabDatabase> db);
    ~CPabProvider() override;

    const Uid& uid() const override;
    void TopContainers(std::vector<SAbContainerRow>& out, bool fAllLevels) override;
    HRESULT ContainerCandidates(const std::uint8_t* pbContainer, std::size_t cbContainer,
        std::vector<SResolveCandidate>& out) override;
    void Logoff(ULONG ulFlags) override;
    void SetPeerLookup(PeerLookup lookup) override;

    // The top container's entry identifier.
    std::vector<std::uint8_t> RootContainerEntryId() const;

protected:
    HRESULT OpenOwnEntry(
        ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;

private:
    std::shared_ptr<CPabState> m_state;
};

// The status a database outcome gives at the MAPI boundary.
HRESULT HrFromPab(PabStatus st);

} // namespace tlv::mapi::abook
