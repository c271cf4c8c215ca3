// The common base of the two address-book providers as the session sees them: the entry
// identifiers they own (their own and one-off addresses), opening and comparing them, and what the
// address book asks of each provider (its top containers and the entries a name may designate).
#pragma once

#include "mapi/Provider.h"
#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/detail/NameResolver.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::mapi::abook {

// One row of the root container's hierarchy table.
struct SAbContainerRow {
    std::vector<std::uint8_t> entryId;
    std::string strDisplayName;
    ULONG ulContainerFlags = 0; // AB_RECIPIENTS, AB_SUBCONTAINERS, AB_MODIFIABLE
    ULONG ulDisplayType = DT_NOT_SPECIFIC;
    ULONG ulDepth = 0;
};

// The values (name, address, types) of an entry of another provider of the same address book;
// empty when it cannot be opened.
using PeerLookup = std::function<std::vector<SPabProp>(const std::uint8_t* pb, std::size_t cb)>;

class CAbProvider : public mapi::ProviderSession {
public:
    // Set by the address book, so that entries of one provider can show entries of another
    // (members of a personal list that live in the directory).
    virtual void SetPeerLookup(PeerLookup lookup) { m_peerLookup = std::move(lookup); }

    virtual const Uid& uid() const = 0;
    // The provider's top containers (and, with CONVENIENT_DEPTH, their subcontainers at depth 1...).
    virtual void TopContainers(std::vector<SAbContainerRow>& out, bool fAllLevels) = 0;
    // The entries of the named container, for name resolution; MAPI_E_NOT_FOUND when the container
    // is not this provider's.
    virtual HRESULT ContainerCandidates(
        const std::uint8_t* pbContainer, std::size_t cbContainer, std::vector<SResolveCandidate>& out)
        = 0;
    // Whether the provider's containers give, in place of every entry, the entries one name may
    // designate (a directory server searched per name); ContainerCandidates is then not used.
    virtual bool ResolvesByName() const { return false; }
    // For such providers: the entries of the named container a typed name may designate.
    // MAPI_E_NOT_FOUND when the container is not this provider's; other failures (a directory that
    // does not answer) leave the container out, with ErrorText() saying why.
    virtual HRESULT NameCandidates(const std::uint8_t* pbContainer, std::size_t cbContainer,
        std::string_view strName, std::vector<SResolveCandidate>& out)
    {
        (void)pbContainer, (void)cbContainer, (void)strName, (void)out;
        return MAPI_E_NO_SUPPORT;
    }
    // Why the last call failed, for a user; empty when it did not.
    virtual std::string ErrorText() const { return {}; }

    bool OwnsEntryUid(const MAPIUID& uid) const override;
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;
    HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
        ULONG ulFlags, ULONG* lpulResult) override;

protected:
    // Opens an identifier carrying uid(); MAPI_E_INVALID_ENTRYID for malformed ones,
    // MAPI_E_NOT_FOUND for entries that no longer exist.
    virtual HRESULT OpenOwnEntry(
        ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk)
        = 0;

    PeerLookup m_peerLookup;
};

// The name, address, types and search key of any entry object, for showing it elsewhere.
std::vector<SPabProp> RecipientValuesOf(IMAPIProp* lpProp);
// A lookup that opens entries through the session (no reference held; valid until its logoff).
PeerLookup SessionLookup(IMAPISession* lpSession);

// Opens a one-off identifier as a read-only mail user; MAPI_E_INVALID_ENTRYID when malformed.
HRESULT OpenOneOffEntry(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG* lpulObjType, LPUNKNOWN* lppUnk);

// Whether two identifiers name the same entry: one-offs by address type and address (ignoring
// case), everything else by its bytes after the flags. out *lpulResult: TRUE or FALSE.
HRESULT CompareAbEntryIds(ULONG cbEntryID1, const ENTRYID* lpEntryID1, ULONG cbEntryID2,
    const ENTRYID* lpEntryID2, ULONG* lpulResult);

// Hands the interface asked for (NULL: the object's own) from an object just made.
HRESULT HandOut(IUnknown* lpObject, LPCIID lpInterface, LPUNKNOWN* lppUnk);

} // namespace tlv::mapi::abook
