// IMessage of the store: properties in a bag with the computed ones beside them, recipients and
// attachments in the shared MessageState, and SaveChanges writing everything in one transaction.
// A new message exists in the store only once its first SaveChanges has returned.
#pragma once

#include "mapi/store/detail/MessageState.h"
#include "mapi/store/detail/StoreProp.h"

namespace tlv::mapi::store {

class MessageObject final : public StorePropT<IMessage, IID_IMessage> {
public:
    // out *ppMessage: a new, unsaved message of folder (one reference).
    static HRESULT CreateNew(std::shared_ptr<StoreContext> ctx, ObjectId folder, MessageObject** ppMessage);
    // out *ppMessage: the stored message id. MAPI_E_NOT_FOUND when it does not exist.
    static HRESULT Open(
        std::shared_ptr<StoreContext> ctx, ObjectId id, bool writable, MessageObject** ppMessage);
    // The message embedded in an attachment (PR_ATTACH_DATA_OBJ): a new one, or the stored one. Its
    // SaveChanges hands it to the attachment; the outer message's save writes it.
    static HRESULT OpenEmbedded(const std::shared_ptr<AttachState>& attach, std::shared_ptr<StoreContext> ctx,
        bool create, bool writable, MessageObject** ppMessage);

    STDMETHODIMP GetAttachmentTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    STDMETHODIMP OpenAttach(
        ULONG ulAttachmentNum, LPCIID lpInterface, ULONG ulFlags, LPATTACH* lppAttach) override;
    STDMETHODIMP CreateAttach(
        LPCIID lpInterface, ULONG ulFlags, ULONG* lpulAttachmentNum, LPATTACH* lppAttach) override;
    STDMETHODIMP DeleteAttach(
        ULONG ulAttachmentNum, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    STDMETHODIMP GetRecipientTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    STDMETHODIMP ModifyRecipients(ULONG ulFlags, LPADRLIST lpMods) override;
    STDMETHODIMP SubmitMessage(ULONG ulFlags) override;
    STDMETHODIMP SetReadFlag(ULONG ulFlags) override;

    const std::shared_ptr<MessageState>& state() const { return m_state; }
    // The message's saved flags (PR_MESSAGE_FLAGS without MSGFLAG_HASATTACH).
    LONG storedFlags() const { return m_flags; }

    // For the post office transport: sets the bits lSet and clears the bits lClear of a stored
    // message's flags at once (as SetReadFlag writes the read state), without SaveChanges.
    HRESULT SetTransportFlags(LONG lSet, LONG lClear);
    HRESULT ClaimFlags(LONG lRequired, LONG lClear);
    // For the transport, each in one transaction on the stored message (see StoreProvider.h).
    HRESULT ClaimSubmission(ULONG ulPropTag, const SBinary& expected, const SBinary& claim);
    HRESULT FinishSubmission(LONG lClear, ObjectId moveTo, bool fDelete);

protected:
    HRESULT GetComputedProp(ULONG ulPropTag, LPVOID lpParent, LPSPropValue lpProp) override;
    void GetComputedTags(std::vector<ULONG>& tags) override;
    SCODE CheckSetProp(const SPropValue& value) override;
    SCODE CheckDeleteProp(ULONG ulPropTag) override;
    HRESULT OnSaveChanges(ULONG ulFlags) override;
    HRESULT OnOpenProperty(
        ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk) override;

private:
    explicit MessageObject(std::shared_ptr<StoreContext> ctx)
        : m_state(std::make_shared<MessageState>(ctx))
    {
    }
    HRESULT Load(ObjectId id);
    // Writes the whole message inside the caller's transaction; moveTo moves it at the same time.
    DbStatus Write(ObjectId moveTo);
    DbPropList StoredProps();
    // Writes the stored message's flags at once in a transaction of their own; on failure the
    // error text is pszFailure followed by the cause.
    HRESULT WriteFlags(LONG flags, const char* pszFailure);
    void AfterCommit();
    StoreContext& ctx() { return *m_state->ctx; }
    HRESULT Fail(HRESULT hr, std::string text)
    {
        SetLastError(hr, std::move(text));
        return hr;
    }

    std::shared_ptr<MessageState> m_state;
    std::weak_ptr<AttachState> m_parentAttach; // set for an embedded message
    bool m_embedded = false;
    LONG m_flags = 0;
    std::int64_t m_created = 0;
    std::int64_t m_modified = 0;
    std::int64_t m_size = 0;
    ObjectId m_instance = 0;
};

} // namespace tlv::mapi::store
