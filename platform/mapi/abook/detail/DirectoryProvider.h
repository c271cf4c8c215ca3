// The directory provider: the post office's mailboxes as one read-only address-book container
// named after the post office. Each pump rereads the post office, so open contents tables report
// mailboxes added, removed or changed there. It also knows the profile's own mailbox, the
// session's identity.
#pragma once

#include "mapi/abook/MailboxSource.h"
#include "mapi/abook/detail/AbProvider.h"

#include <memory>
#include <string>

namespace tlv::mapi::abook {

class CDirectoryState;

class CDirectoryProvider : public CAbProvider {
public:
    // strOwnMailbox: the profile's mailbox name (empty: no identity).
    CDirectoryProvider(std::shared_ptr<IMailboxSource> source, std::string strOwnMailbox);

    const Uid& uid() const override;
    void TopContainers(std::vector<SAbContainerRow>& out, bool fAllLevels) override;
    HRESULT ContainerCandidates(const std::uint8_t* pbContainer, std::size_t cbContainer,
        std::vector<SResolveCandidate>& out) override;
    // The own mailbox's entry identifier; MAPI_E_NOT_FOUND without one.
    HRESULT QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    void Logoff(ULONG ulFlags) override;

    // Rereads the post office (the pump does this); tables over the container follow.
    void Refresh();
    // The container's entry identifier.
    std::vector<std::uint8_t> ContainerEntryId() const;

protected:
    HRESULT OpenOwnEntry(
        ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;

private:
    std::shared_ptr<CDirectoryState> m_state;
    mapi::PumpHook m_pumpHook;
};

} // namespace tlv::mapi::abook
