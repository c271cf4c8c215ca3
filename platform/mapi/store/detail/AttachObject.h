// IAttach of the store: an attachment's properties in a bag, its by-value data (PR_ATTACH_DATA_BIN)
// in AttachData with a stream through OpenProperty, and SaveChanges that hands the attachment to its
// message; the message's own SaveChanges makes it durable.
#pragma once

#include "mapi/store/detail/MessageState.h"
#include "mapi/store/detail/StoreProp.h"

namespace tlv::mapi::store {

class MessageObject;

class AttachObject final : public StorePropT<IAttach, IID_IAttachment> {
public:
    // The attachment holds a reference on its message. out: one reference.
    static AttachObject* Create(MessageObject* message, std::shared_ptr<AttachState> state, bool writable);
    ~AttachObject() override;

protected:
    HRESULT GetComputedProp(ULONG ulPropTag, LPVOID lpParent, LPSPropValue lpProp) override;
    void GetComputedTags(std::vector<ULONG>& tags) override;
    SCODE CheckSetProp(const SPropValue& value) override;
    SCODE CheckDeleteProp(ULONG ulPropTag) override;
    HRESULT OnSaveChanges(ULONG ulFlags) override;
    HRESULT OnOpenProperty(
        ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags, LPUNKNOWN* lppUnk) override;

private:
    AttachObject(MessageObject* message, std::shared_ptr<AttachState> state);
    // Moves a PR_ATTACH_DATA_BIN value set through SetProps into the data.
    HRESULT FlushDataProp();

    MessageObject* m_message = nullptr;
    std::shared_ptr<AttachState> m_state;
};

} // namespace tlv::mapi::store
