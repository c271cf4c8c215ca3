// The store's attachments.
#include "mapi/store/detail/AttachObject.h"

#include "mapi/store/detail/AttachStream.h"
#include "mapi/store/detail/MessageObject.h"
#include "mapi/store/detail/ObjectProps.h"
#include "mapi/store/detail/PropConvert.h"

namespace tlv::mapi::store {

AttachObject* AttachObject::Create(MessageObject* message, std::shared_ptr<AttachState> state, bool writable)
{
    auto* a = new AttachObject(message, std::move(state));
    a->SetWritable(writable);
    return a;
}

AttachObject::AttachObject(MessageObject* message, std::shared_ptr<AttachState> state)
    : m_message(message)
    , m_state(std::move(state))
{
    // The attachment uses the message's state when it is saved or opens an embedded message, so it
    // holds a reference, released in the destructor.
    m_message->AddRef();
    // A bag that cannot be loaded leaves the attachment without properties, as a new one.
    (void)LoadStoredBag(Bag(), m_state->props, false);
}

AttachObject::~AttachObject()
{
    m_message->Release();
}

// Cases are chosen by property id alone, so a request with another or an unspecified type arrives
// here too; only the data property looks at the type asked for.
HRESULT AttachObject::GetComputedProp(ULONG tag, LPVOID lpParent, LPSPropValue lpProp)
{
    ULONG want = PROP_TYPE(tag);
    switch (PROP_ID(tag)) {
    case PROP_ID(PR_ATTACH_NUM):
        SetLongProp(*lpProp, PR_ATTACH_NUM, m_state->num);
        return S_OK;
    case PROP_ID(PR_OBJECT_TYPE):
        SetLongProp(*lpProp, PR_OBJECT_TYPE, MAPI_ATTACH);
        return S_OK;
    case PROP_ID(PR_ATTACH_SIZE): {
        // The data's size plus, for each property in the bag, its stored bytes and 8 more: 1000
        // bytes of data and one property of 20 stored bytes give 1028. Properties that cannot be
        // converted are left out.
        std::int64_t size = m_state->data->size();
        for (ULONG t : Bag().Tags()) {
            DbProp p;
            if (const SPropValue* v = Bag().Find(t); v && ToStored(*v, p) == S_OK)
                size += static_cast<std::int64_t>(p.value.bytes.size()) + 8;
        }
        // The property is a signed 32-bit number, so larger sums are capped at its maximum instead
        // of turning negative.
        SetLongProp(*lpProp, PR_ATTACH_SIZE, static_cast<LONG>(std::min<std::int64_t>(size, 0x7FFFFFFF)));
        return S_OK;
    }
    case PROP_ID(PR_ATTACH_DATA_BIN): {
        // A value set but not yet saved is in the bag; the stored data otherwise.
        if (Bag().Find(PR_ATTACH_DATA_BIN) || (want != PT_BINARY && want != PT_UNSPECIFIED))
            return MAPI_E_NOT_FOUND;
        // Size 0 alone does not mean absent: data that was staged or has a blob is present but
        // empty, and is returned as zero bytes.
        if (m_state->data->size() == 0 && m_state->data->blob() == 0 && !m_state->data->staged())
            return MAPI_E_NOT_FOUND;
        if (m_state->data->size() > kMaxPropertyBytes) {
            // Larger data is read through the stream (OpenProperty with IID_IStream).
            *lpProp = {};
            // The call succeeds but the value is tagged PT_ERROR, so a caller must look at the tag
            // before using the value.
            lpProp->ulPropTag = CHANGE_PROP_TYPE(PR_ATTACH_DATA_BIN, PT_ERROR);
            lpProp->Value.err = MAPI_E_NOT_ENOUGH_MEMORY;
            return S_OK;
        }
        std::string bytes;
        DbStatus status = m_state->data->Read(0, m_state->data->size(), bytes);
        if (!status)
            return ResultFor(status);
        return SetBinaryProp(*lpProp, PR_ATTACH_DATA_BIN, bytes, lpParent);
    }
    default:
        return MAPI_E_NOT_FOUND;
    }
}

void AttachObject::GetComputedTags(std::vector<ULONG>& tags)
{
    tags.push_back(PR_ATTACH_NUM);
    tags.push_back(PR_OBJECT_TYPE);
    tags.push_back(PR_ATTACH_SIZE);
    // Data waiting in the bag is left out here because it is a property of the bag, with its tag
    // there.
    if (!Bag().Find(PR_ATTACH_DATA_BIN) && (m_state->data->size() > 0 || m_state->data->blob()))
        tags.push_back(PR_ATTACH_DATA_BIN);
}

SCODE AttachObject::CheckSetProp(const SPropValue& value)
{
    ULONG id = PROP_ID(value.ulPropTag);
    if (id == PROP_ID(PR_ATTACH_NUM) || id == PROP_ID(PR_OBJECT_TYPE) || id == PROP_ID(PR_ATTACH_SIZE))
        return MAPI_E_COMPUTED;
    // A trial conversion whose result is thrown away: a value the store cannot hold is refused
    // when it is set, not later at the save.
    DbProp p;
    return ToStored(value, p);
}

SCODE AttachObject::CheckDeleteProp(ULONG tag)
{
    ULONG id = PROP_ID(tag);
    if (id == PROP_ID(PR_ATTACH_NUM) || id == PROP_ID(PR_OBJECT_TYPE) || id == PROP_ID(PR_ATTACH_SIZE))
        return MAPI_E_COMPUTED;
    if (id == PROP_ID(PR_ATTACH_DATA_BIN)) {
        // The data lives outside the bag, so removing the bag's property would not reach it; it is
        // emptied here. Resize works on the stage, so the stored blob stays until the message is
        // saved.
        DbStatus status = m_state->data->Resize(0);
        if (!status)
            return ResultFor(status);
        if (!Bag().Find(PR_ATTACH_DATA_BIN))
            return MAPI_E_NOT_FOUND;
    }
    return S_OK;
}

// Moves a data value set as a property out of the bag into the staged data, so that streams and
// the save find it in one place.
HRESULT AttachObject::FlushDataProp()
{
    const SPropValue* v = Bag().Find(PR_ATTACH_DATA_BIN);
    if (!v)
        return S_OK;
    DbStatus status = m_state->data->Replace(
        std::string_view(reinterpret_cast<const char*>(v->Value.bin.lpb), v->Value.bin.cb));
    if (!status)
        return ResultFor(status);
    // Deleted only after the copy succeeded, since v points into the bag. A value left behind
    // would hide what a stream writes later.
    Bag().Delete(PR_ATTACH_DATA_BIN);
    return S_OK;
}

HRESULT AttachObject::OnSaveChanges(ULONG)
{
    // Must come before the bag is turned into the stored list, or the data would be kept a second
    // time among the ordinary properties.
    HRESULT hr = FlushDataProp();
    if (FAILED(hr)) {
        SetLastError(hr, "The attachment's data could not be kept: the disk is full or failing.");
        return hr;
    }
    m_state->props = StoredList(Bag());
    m_state->changed = true;
    auto& state = m_message->state();
    // Saving hands the state to the parent message under its number; a second save replaces the
    // same entry. The data stays staged until the message itself is saved.
    state->attachments[m_state->num] = m_state;
    // An attachment deleted from the message while still open here counts as present again once it
    // is saved.
    state->deletedAttachments.erase(m_state->num);
    state->AttachmentsChanged();
    return S_OK;
}

HRESULT AttachObject::OnOpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG, ULONG ulFlags, LPUNKNOWN* lppUnk)
{
    if (PROP_ID(ulPropTag) != PROP_ID(PR_ATTACH_DATA_BIN) || !lpiid)
        return MAPI_E_NO_SUPPORT;
    if (IsEqualIID(*lpiid, IID_IMessage)) {
        bool create = (ulFlags & MAPI_CREATE) != 0;
        if (create && !IsWritable())
            return MAPI_E_NO_ACCESS;
        // An embedded message may exist as a stored row or only as an object not yet saved; either
        // is enough to open it without MAPI_CREATE.
        if (!create && m_state->embedded == 0 && !m_state->embeddedObject)
            return MAPI_E_NOT_FOUND;
        MessageObject* inner = nullptr;
        // The inner message is writable only if the attachment is and the caller asked to modify
        // or create.
        HRESULT hr = MessageObject::OpenEmbedded(m_state, m_message->state()->ctx, create,
            IsWritable() && (ulFlags & (MAPI_MODIFY | MAPI_CREATE)) != 0, &inner);
        if (FAILED(hr))
            return hr;
        *lppUnk = static_cast<IMessage*>(inner);
        return S_OK;
    }
    if (!IsEqualIID(*lpiid, IID_IStream) && !IsEqualIID(*lpiid, IID_ISequentialStream))
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    bool write = (ulFlags & (MAPI_MODIFY | MAPI_CREATE)) != 0;
    if (write && !IsWritable())
        return MAPI_E_NO_ACCESS;
    // Done for reading too, so the stream begins with a value just set as a property.
    HRESULT hr = FlushDataProp();
    if (FAILED(hr))
        return hr;
    if (!write && m_state->data->size() == 0 && m_state->data->blob() == 0 && !m_state->data->staged())
        return MAPI_E_NOT_FOUND;
    // MAPI_CREATE starts from nothing: 500 bytes of old data become 0 before the stream is made.
    // MAPI_MODIFY alone keeps them.
    if (ulFlags & MAPI_CREATE) {
        DbStatus status = m_state->data->Resize(0);
        if (!status)
            return ResultFor(status);
    }
    // Marked on opening, not on the first write, because the stream works directly on the shared
    // data object.
    if (write)
        m_state->changed = true;
    *lppUnk = AttachStream::Create(m_state->data, write ? StreamAccess::ReadWrite : StreamAccess::ReadOnly);
    return S_OK;
}

} // namespace tlv::mapi::store
