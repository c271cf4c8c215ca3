// Reading and writing whole messages through the MAPI store interfaces.
#include "mapi/postoffice/StoreImage.h"

#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/detail/Owners.h"

#include <memory>

namespace tlv::postoffice {

// Copies whole messages between a store's IMessage objects and SMessageImage values in memory.
// Reading takes the properties, then the recipient table, then each attachment, and an embedded
// message runs the same reader one level deeper; writing follows the same order. Both directions
// filter the tags named by this function out of messages and attachments, so a copy does not carry
// identity from the store it came from. Nothing is shared between calls, and a failure that is not
// handled on the spot ends the copy with the target partly filled.
bool IsStoreComputedTag(ULONG ulPropTag)
{
    // Only the identifier half of the tag is compared, so PR_DISPLAY_TO matches in its ANSI,
    // Unicode and PT_ERROR forms alike.
    switch (PROP_ID(ulPropTag)) {
    case PROP_ID(PR_ENTRYID):
    case PROP_ID(PR_PARENT_ENTRYID):
    case PROP_ID(PR_RECORD_KEY):
    case PROP_ID(PR_INSTANCE_KEY):
    case PROP_ID(PR_STORE_ENTRYID):
    case PROP_ID(PR_STORE_RECORD_KEY):
    case PROP_ID(PR_OBJECT_TYPE):
    case PROP_ID(PR_MESSAGE_SIZE):
    case PROP_ID(PR_MESSAGE_FLAGS):
    case PROP_ID(PR_HASATTACH):
    case PROP_ID(PR_DISPLAY_TO):
    case PROP_ID(PR_DISPLAY_CC):
    case PROP_ID(PR_DISPLAY_BCC):
    case PROP_ID(PR_SEARCH_KEY):
    case PROP_ID(PR_ROWID):
    case PROP_ID(PR_ATTACH_NUM):
    case PROP_ID(PR_ATTACH_SIZE):
    case PROP_ID(PR_CREATION_TIME):
    case PROP_ID(PR_LAST_MODIFICATION_TIME):
    case PROP_ID(PR_ACCESS_LEVEL):
    case PROP_ID(PR_ACCESS):
        return true;
    default:
        return false;
    }
}

namespace {

using detail::Buffer;
using detail::Ref;

// Row keys of a recipient table; a recipient's PR_ENTRYID is its address-book entry and is kept.
bool IsRecipientRowKey(ULONG tag)
{
    return PROP_ID(tag) == PROP_ID(PR_ROWID) || PROP_ID(tag) == PROP_ID(PR_INSTANCE_KEY);
}

// Chooses the filter for LoadValues. PR_ENTRYID, PR_OBJECT_TYPE and PR_SEARCH_KEY describe the
// object itself on a message or attachment and are dropped there, but on a recipient they describe
// the addressee and must survive.
enum class Kind { Object, Recipient };

// Loads every value except PT_ERROR, PT_OBJECT and those the store computes.
void LoadValues(ULONG cValues, const SPropValue* lpProps, ::mapi::PropBag& bag, ULONG* lpulFlags,
    Kind kind = Kind::Object)
{
    for (ULONG i = 0; i < cValues; ++i) {
        ULONG tag = lpProps[i].ulPropTag;
        // The flags are picked up before the filters below, because on a message PR_MESSAGE_FLAGS
        // counts as computed and does not reach the bag. Without such a value *lpulFlags stays as
        // the caller set it.
        if (tag == PR_MESSAGE_FLAGS && lpulFlags)
            *lpulFlags = static_cast<ULONG>(lpProps[i].Value.l);
        // A PT_ERROR entry stands for a property that is absent or was not returned, and a
        // PT_OBJECT one carries no usable value; data behind either has to be opened separately.
        if (PROP_TYPE(tag) == PT_ERROR || PROP_TYPE(tag) == PT_OBJECT)
            continue;
        if (kind == Kind::Object ? IsStoreComputedTag(tag) : IsRecipientRowKey(tag))
            continue;
        bag.Set(lpProps[i]);
    }
    bag.ClearChanges();
}

HRESULT ReadAllProps(IMAPIProp* lpObj, ::mapi::PropBag& bag, ULONG* lpulFlags)
{
    ULONG c = 0;
    LPSPropValue lpProps = nullptr;
    HRESULT hr = lpObj->GetProps(nullptr, 0, &c, &lpProps);
    std::unique_ptr<SPropValue, Buffer> hold(lpProps);
    if (FAILED(hr))
        return hr;
    LoadValues(c, lpProps, bag, lpulFlags);
    return S_OK;
}

// The recipient properties a copy carries. Tables give only what is asked for, and a store's
// default columns are a few; absent ones come back as errors and are dropped.
HRESULT ReadRecipientRows(IMAPITable* lpTable, LPSRowSet* lppRows)
{
    SizedSPropTagArray(15, cols) = { 15,
        { PR_DISPLAY_NAME, PR_RECIPIENT_TYPE, PR_ENTRYID, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE,
            PR_DISPLAY_TYPE, PR_SEARCH_KEY, PR_TRANSMITABLE_DISPLAY_NAME, PR_RESPONSIBILITY, PR_REPORT_TEXT,
            PR_REPORT_TIME, PR_NDR_REASON_CODE, PR_NDR_DIAG_CODE, PR_MESSAGE_DELIVERY_TIME } };
    return HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, lppRows);
}

HRESULT ReadStream(IMAPIProp* lpObj, ULONG ulPropTag, std::vector<BYTE>& out)
{
    out.clear();
    LPUNKNOWN lpUnk = nullptr;
    HRESULT hr = lpObj->OpenProperty(ulPropTag, &IID_IStream, 0, 0, &lpUnk);
    if (FAILED(hr))
        return hr;
    Ref<IStream> stream(static_cast<IStream*>(lpUnk));
    BYTE buf[65536];
    while (true) {
        ULONG cb = 0;
        hr = stream->Read(buf, sizeof buf, &cb);
        if (FAILED(hr))
            return hr;
        out.insert(out.end(), buf, buf + cb);
        // A piece that fills the buffer may have more behind it: 65536 bytes of data take two
        // reads, the second returning 0, while 70000 bytes end after a second read of 4464.
        if (cb < sizeof buf)
            return S_OK;
    }
}

HRESULT ReadImage(IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags, int depth);

// Only two methods need work beyond the properties: an embedded message is read into its own
// image, and by-value data that GetProps omitted is streamed. Other methods, such as a reference
// to a path, keep just their properties.
HRESULT ReadAttachment(IAttach* lpAttach, SAttachmentImage& att, int depth)
{
    if (HRESULT hr = ReadAllProps(lpAttach, att.props, nullptr); FAILED(hr))
        return hr;
    LONG method = BagLong(att.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    if (method == static_cast<LONG>(ATTACH_EMBEDDED_MSG)) {
        LPUNKNOWN lpUnk = nullptr;
        HRESULT hr = lpAttach->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0, &lpUnk);
        if (FAILED(hr))
            return hr;
        Ref<IMessage> inner(static_cast<IMessage*>(lpUnk));
        att.embedded = std::make_unique<SMessageImage>();
        return ReadImage(inner.get(), *att.embedded, nullptr, depth + 1);
    }
    if (method == static_cast<LONG>(ATTACH_BY_VALUE) && !att.props.Find(PR_ATTACH_DATA_BIN)) {
        // Large data may be left out of GetProps; the stream always has it.
        std::vector<BYTE> data;
        HRESULT hr = ReadStream(lpAttach, PR_ATTACH_DATA_BIN, data);
        // MAPI_E_NOT_FOUND means an attachment without data, which is accepted and stays without
        // PR_ATTACH_DATA_BIN; other failures end the read so that data is not lost silently.
        if (SUCCEEDED(hr)) {
            BagSetBinary(att.props, PR_ATTACH_DATA_BIN, data);
            att.props.ClearChanges();
        } else if (hr != MAPI_E_NOT_FOUND) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT ReadImage(IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags, int depth)
{
    // The outer message is depth 0, so eight levels of embedding are read and a ninth fails.
    // WriteImage has the same limit, so nesting that could be read can also be written.
    if (depth > 8)
        return MAPI_E_CALL_FAILED;
    if (HRESULT hr = ReadAllProps(lpMessage, image.props, lpulFlags); FAILED(hr))
        return hr;

    LPMAPITABLE lpTable = nullptr;
    HRESULT hr = lpMessage->GetRecipientTable(0, &lpTable);
    if (FAILED(hr))
        return hr;
    Ref<IMAPITable> recipients(lpTable);
    LPSRowSet lpRows = nullptr;
    if (FAILED(hr = ReadRecipientRows(recipients.get(), &lpRows)))
        return hr;
    for (ULONG i = 0; i < lpRows->cRows; ++i) {
        image.recipients.emplace_back();
        LoadValues(lpRows->aRow[i].cValues, lpRows->aRow[i].lpProps, image.recipients.back(), nullptr,
            Kind::Recipient);
    }
    FreeProws(lpRows);

    lpTable = nullptr;
    if (FAILED(hr = lpMessage->GetAttachmentTable(0, &lpTable)))
        return hr;
    Ref<IMAPITable> attachments(lpTable);
    SizedSPropTagArray(1, cols) = { 1, { PR_ATTACH_NUM } };
    lpRows = nullptr;
    if (FAILED(
            hr = HrQueryAllRows(attachments.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows)))
        return hr;
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        // PR_ATTACH_NUM is the only column asked for, so it is value 0 of each row; a row where it
        // came back as an error has nothing to open and is skipped.
        const SPropValue& num = rows->aRow[i].lpProps[0];
        if (num.ulPropTag != PR_ATTACH_NUM)
            continue;
        LPATTACH lpAttach = nullptr;
        if (FAILED(hr = lpMessage->OpenAttach(num.Value.ul, nullptr, 0, &lpAttach)))
            return hr;
        Ref<IAttach> attach(lpAttach);
        // The image is filled in place. The reference stays valid during the recursion, since an
        // embedded message adds to its own attachment list and not to this one.
        image.attachments.emplace_back();
        if (FAILED(hr = ReadAttachment(attach.get(), image.attachments.back(), depth)))
            return hr;
    }
    return S_OK;
}

// A recipient's values in one MAPIAllocateBuffer block, as address lists need.
HRESULT DupValues(const ::mapi::PropBag& bag, ULONG* lpcValues, LPSPropValue* lppProps)
{
    std::vector<SPropValue> values;
    for (const SPropValue& v : ShallowValues(bag))
        if (!IsRecipientRowKey(v.ulPropTag))
            values.push_back(v);
    *lpcValues = static_cast<ULONG>(values.size());
    *lppProps = nullptr;
    // An empty set still gets a block, with a count of 0, so the entry has a pointer to free like
    // the others.
    if (values.empty())
        return MAPIAllocateBuffer(sizeof(SPropValue), reinterpret_cast<LPVOID*>(lppProps));
    return ScDupPropset(static_cast<int>(values.size()), values.data(), nullptr, lppProps);
}

HRESULT SetValues(IMAPIProp* lpObj, const ::mapi::PropBag& bag)
{
    std::vector<SPropValue> values;
    for (const SPropValue& v : ShallowValues(bag))
        if (!IsStoreComputedTag(v.ulPropTag))
            values.push_back(v);
    if (values.empty())
        return S_OK;
    LPSPropProblemArray lpProblems = nullptr;
    HRESULT hr = lpObj->SetProps(static_cast<ULONG>(values.size()), values.data(), &lpProblems);
    if (lpProblems && SUCCEEDED(hr)) {
        // A value the store refuses (a read-only property of its own) is dropped, not fatal.
        MAPIFreeBuffer(lpProblems);
    }
    return hr;
}

// Fills the message but does not save it; only the attachments and embedded messages it creates
// are saved here, innermost first, as MAPI commits each object into its parent.
HRESULT WriteImage(IMessage* lpMessage, const SMessageImage& image, int depth)
{
    if (depth > 8)
        return MAPI_E_CALL_FAILED;
    HRESULT hr = SetValues(lpMessage, image.props);
    if (FAILED(hr))
        return hr;

    LPADRLIST lpList = nullptr;
    ULONG cEntries = static_cast<ULONG>(image.recipients.size());
    if (FAILED(hr = MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(cEntries ? cEntries : 1)),
                   reinterpret_cast<LPVOID*>(&lpList))))
        return hr;
    // The count rises only after an entry has its values, so FreePadrlist on the failure path
    // touches finished entries only.
    lpList->cEntries = 0;
    for (const ::mapi::PropBag& r : image.recipients) {
        ADRENTRY& e = lpList->aEntries[lpList->cEntries];
        e.ulReserved1 = 0;
        if (FAILED(hr = DupValues(r, &e.cValues, &e.rgPropVals))) {
            FreePadrlist(lpList);
            return hr;
        }
        ++lpList->cEntries;
    }
    // With flags 0 the list replaces the whole recipient table, so an image without recipients
    // clears it.
    hr = lpMessage->ModifyRecipients(0, lpList);
    FreePadrlist(lpList);
    if (FAILED(hr))
        return hr;

    for (const SAttachmentImage& a : image.attachments) {
        LPATTACH lpAttach = nullptr;
        ULONG ulNum = 0;
        if (FAILED(hr = lpMessage->CreateAttach(nullptr, 0, &ulNum, &lpAttach)))
            return hr;
        Ref<IAttach> attach(lpAttach);
        if (FAILED(hr = SetValues(attach.get(), a.props)))
            return hr;
        if (a.embedded) {
            LPUNKNOWN lpUnk = nullptr;
            hr = attach->OpenProperty(
                PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, MAPI_CREATE | MAPI_MODIFY, &lpUnk);
            if (hr == MAPI_E_NO_SUPPORT || hr == MAPI_E_INTERFACE_NOT_SUPPORTED) {
                // FIXME: a store without embedded messages gets the message as data in the post
                // office's byte form, so it is kept rather than lost.
                ::mapi::PropBag data;
                // Overrides the embedded method that SetValues may have written above, so a later
                // reader looks for data and not for a message.
                BagSetLong(data, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
                BagSetBinary(data, PR_ATTACH_DATA_BIN, EncodeMessage(*a.embedded));
                BagSetString(data, PR_ATTACH_FILENAME, kEmbeddedFallbackName);
                if (FAILED(hr = SetValues(attach.get(), data)) || FAILED(hr = attach->SaveChanges(0)))
                    return hr;
                continue;
            }
            if (FAILED(hr))
                return hr;
            Ref<IMessage> inner(static_cast<IMessage*>(lpUnk));
            if (FAILED(hr = WriteImage(inner.get(), *a.embedded, depth + 1)))
                return hr;
            // The inner message must be saved before its attachment, and the attachment before the
            // caller saves the outer message, or the content is lost.
            if (FAILED(hr = inner->SaveChanges(0)))
                return hr;
        }
        if (FAILED(hr = attach->SaveChanges(0)))
            return hr;
    }
    return S_OK;
}

} // namespace

HRESULT HrReadMessageImage(IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags)
{
    if (!lpMessage)
        return MAPI_E_INVALID_PARAMETER;
    // ReadImage appends recipients and attachments, so whatever the image held before has to go
    // first.
    image = SMessageImage {};
    return ReadImage(lpMessage, image, lpulFlags, 0);
}

HRESULT HrWriteMessageImage(IMessage* lpMessage, const SMessageImage& image)
{
    if (!lpMessage)
        return MAPI_E_INVALID_PARAMETER;
    return WriteImage(lpMessage, image, 0);
}

} // namespace tlv::postoffice
