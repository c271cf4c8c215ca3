// IMsgStore of the store provider: the store's own properties (written through at SetProps, since
// callers record standard folders without a SaveChanges), opening folders and messages by entry
// identifier, receive folders by message class, identifier comparison and store-wide advise.
#pragma once

#include "mapi/store/detail/StoreContext.h"
#include "mapi/store/detail/StoreProp.h"

namespace tlv::mapi::store {

// The kind of object every store of this provider is (PR_MDB_PROVIDER, the stores table's row).
inline constexpr MAPIUID kStoreProviderUid
    = { { 0x54, 0x4C, 0x56, 0x53, 0x2D, 0x73, 0x74, 0x6F, 0x72, 0x65, 0x2D, 0x70, 0x72, 0x6F, 0x76, 0x31 } };

class MsgStoreObject final : public StorePropT<IMsgStore, IID_IMsgStore> {
public:
    // out: one reference. writable: opened with MDB_WRITE (and the file is writable).
    static MsgStoreObject* Create(std::shared_ptr<StoreContext> ctx, bool writable = true);
    const std::shared_ptr<StoreContext>& context() const { return m_ctx; }

    STDMETHODIMP SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override;
    STDMETHODIMP DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) override;

    STDMETHODIMP Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask,
        LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection) override;
    STDMETHODIMP Unadvise(ULONG ulConnection) override;
    STDMETHODIMP CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2,
        LPENTRYID lpEntryID2, ULONG ulFlags, ULONG* lpulResult) override;
    STDMETHODIMP OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;
    STDMETHODIMP SetReceiveFolder(
        LPCSTR lpszMessageClass, ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) override;
    STDMETHODIMP GetReceiveFolder(LPCSTR lpszMessageClass, ULONG ulFlags, ULONG* lpcbEntryID,
        LPENTRYID* lppEntryID, LPSTR* lppszExplicitClass) override;
    STDMETHODIMP GetReceiveFolderTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    STDMETHODIMP StoreLogoff(ULONG* lpulFlags) override;
    STDMETHODIMP AbortSubmit(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags) override;
    STDMETHODIMP GetOutgoingQueue(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    STDMETHODIMP SetLockState(LPMESSAGE lpMessage, ULONG ulLockState) override;
    STDMETHODIMP FinishedMsg(ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) override;
    STDMETHODIMP NotifyNewMail(LPNOTIFICATION lpNotification) override;

protected:
    HRESULT GetComputedProp(ULONG ulPropTag, LPVOID lpParent, LPSPropValue lpProp) override;
    void GetComputedTags(std::vector<ULONG>& tags) override;
    SCODE CheckSetProp(const SPropValue& value) override;
    SCODE CheckDeleteProp(ULONG ulPropTag) override;
    HRESULT OnSaveChanges(ULONG ulFlags) override;

private:
    explicit MsgStoreObject(std::shared_ptr<StoreContext> ctx);
    HRESULT Persist();
    HRESULT Reload();

    std::shared_ptr<StoreContext> m_ctx;
};

// Opens a folder or message of the store by identifier (cbEntryID 0: the root folder), as the store,
// its folders and the provider's session all do. ulFlags MAPI_MODIFY / MAPI_BEST_ACCESS; MAPI_MODIFY
// through a store opened for reading gives MAPI_E_NO_ACCESS.
HRESULT OpenStoreEntry(const std::shared_ptr<StoreContext>& ctx, bool storeWritable, ULONG cbEntryID,
    LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk);

} // namespace tlv::mapi::store
