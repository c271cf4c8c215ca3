// Reading and writing whole messages through the MAPI store interfaces, attachment data through
// their streams.
#include "mapi/postoffice/StoreImage.h"

#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/detail/Owners.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace tlv::mapi::postoffice {

// Reading and writing both leave these properties out: ReadAllProps does not copy them, and
// SetValues does not set them, because the target store works out its own. PR_MESSAGE_FLAGS is
// among them, so a caller that wants the flags gets them apart. Recipient rows follow
// IsRecipientRowKey instead.
bool IsStoreComputedTag(ULONG ulPropTag)
{
    // The property id is compared without its type, so 0x0E04001E and 0x0E04001F, the two string
    // forms of PR_DISPLAY_TO, both match as 0x0E04.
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

// The most that one read or write moves; a value of 150000 bytes goes out in WriteStream as 65536,
// 65536 and 18928 bytes.
constexpr ULONG kChunk = 64 * 1024;

// Row keys of a recipient table; a recipient's PR_ENTRYID is its address-book entry and is kept.
bool IsRecipientRowKey(ULONG tag)
{
    return PROP_ID(tag) == PROP_ID(PR_ROWID) || PROP_ID(tag) == PROP_ID(PR_INSTANCE_KEY);
}

bool IsAttachDataTag(ULONG tag)
{
    return PROP_ID(tag) == PROP_ID(PR_ATTACH_DATA_BIN);
}

bool IsStreamableType(ULONG type)
{
    return type == PT_STRING8 || type == PT_UNICODE || type == PT_BINARY;
}

// Travels unchanged through ReadImage, ReadAttachment and ReadAttachData, so attachments of
// embedded messages are treated as those of the outer one. spool is borrowed from the caller, and
// HrReadMessageImage refuses Spooled without it.
struct ReadContext {
    AttachmentData data = AttachmentData::Inline;
    CContentBatch* spool = nullptr;
};

// Reads a stream to its end. out bytes.
HRESULT ReadToEnd(ISequentialStream* stream, std::string& bytes)
{
    bytes.clear();
    std::unique_ptr<char[]> buf(new char[kChunk]);
    for (;;) {
        ULONG cb = 0;
        HRESULT hr = stream->Read(buf.get(), kChunk, &cb);
        if (FAILED(hr))
            return hr;
        // A read of no bytes is the end of the stream; a short read is not, and the loop goes on.
        if (cb == 0)
            return S_OK;
        bytes.append(buf.get(), cb);
    }
}

HRESULT OpenStream(IMAPIProp* lpObj, ULONG ulPropTag, ULONG ulFlags, Ref<IStream>& stream)
{
    LPUNKNOWN lpUnk = nullptr;
    // The flags also choose the mode: 0 opens for reading, MAPI_CREATE with MAPI_MODIFY for
    // writing.
    HRESULT hr = lpObj->OpenProperty(ulPropTag, &IID_IStream, ulFlags ? STGM_WRITE : 0, ulFlags, &lpUnk);
    if (FAILED(hr))
        return hr;
    stream.reset(static_cast<IStream*>(lpUnk));
    return S_OK;
}

// A string or binary value too large for GetProps, read through its stream into bag.
HRESULT ReadLargeValue(IMAPIProp* lpObj, ULONG ulPropTag, tlv::mapi::PropBag& bag)
{
    Ref<IStream> stream;
    // Without a stream, the error that GetProps gave for the value stands.
    if (FAILED(OpenStream(lpObj, ulPropTag, 0, stream)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    std::string bytes;
    if (HRESULT hr = ReadToEnd(stream.get(), bytes); FAILED(hr))
        return hr;
    SPropValue v {};
    v.ulPropTag = ulPropTag;
    // Declared outside the switch, as bytes is, because v points into one of them until bag.Set
    // runs.
    std::u16string wide;
    switch (PROP_TYPE(ulPropTag)) {
    case PT_STRING8:
        // A stream may end with the terminator; a NUL inside would cut the text short.
        if (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        if (bytes.find('\0') != std::string::npos)
            return MAPI_E_CORRUPT_DATA;
        v.Value.lpszA = bytes.data();
        break;
    case PT_UNICODE:
        // Two bytes to a unit: 8 bytes for abc and its terminator give four units, and the
        // terminator is dropped below. The copy also gives the text the alignment it needs.
        wide.assign(bytes.size() / 2, u'\0');
        std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
        if (!wide.empty() && wide.back() == u'\0')
            wide.pop_back();
        if (wide.find(u'\0') != std::u16string::npos)
            return MAPI_E_CORRUPT_DATA;
        v.Value.lpszW = wide.data();
        break;
    default:
        v.Value.bin.cb = static_cast<ULONG>(bytes.size());
        v.Value.bin.lpb = reinterpret_cast<LPBYTE>(bytes.data());
        break;
    }
    return bag.Set(v);
}

enum class Kind { Object, Attachment };

// Whether a tag of an object's property list is copied.
bool IsCopiedTag(ULONG tag, Kind kind)
{
    // PT_OBJECT properties have no value that GetProps could return; they are opened with
    // OpenProperty.
    if (PROP_TYPE(tag) == PT_OBJECT || PROP_TYPE(tag) == PT_ERROR || IsStoreComputedTag(tag))
        return false;
    // An attachment's data is kept off the list so that GetProps does not load it; ReadAttachData
    // fetches it.
    return kind == Kind::Object || !IsAttachDataTag(tag);
}

// Every value of lpObj but the computed ones (and, for an attachment, its data). Values the store
// could not give are read through their streams when too large, else fail the read.
HRESULT ReadAllProps(IMAPIProp* lpObj, tlv::mapi::PropBag& bag, ULONG* lpulFlags, Kind kind)
{
    LPSPropTagArray lpList = nullptr;
    HRESULT hr = lpObj->GetPropList(0, &lpList);
    std::unique_ptr<SPropTagArray, Buffer> list(lpList);
    if (FAILED(hr))
        return hr;
    std::vector<ULONG> wanted;
    for (ULONG i = 0; i < list->cValues; ++i)
        if (IsCopiedTag(list->aulPropTag[i], kind))
            wanted.push_back(list->aulPropTag[i]);
    // Left out by IsCopiedTag, so asked for by hand; the value goes to lpulFlags and not into the
    // bag.
    if (lpulFlags)
        wanted.push_back(PR_MESSAGE_FLAGS);
    if (wanted.empty())
        return S_OK;
    std::vector<BYTE> tagBlock(CbNewSPropTagArray(wanted.size()));
    auto* tags = reinterpret_cast<LPSPropTagArray>(tagBlock.data());
    tags->cValues = static_cast<ULONG>(wanted.size());
    std::copy(wanted.begin(), wanted.end(), tags->aulPropTag);
    ULONG c = 0;
    LPSPropValue lpProps = nullptr;
    hr = lpObj->GetProps(tags, 0, &c, &lpProps);
    std::unique_ptr<SPropValue, Buffer> hold(lpProps);
    if (FAILED(hr))
        return hr;
    // The loop pairs lpProps[i] with wanted[i], so the counts must be equal.
    if (c != wanted.size())
        return MAPI_E_CALL_FAILED;
    for (ULONG i = 0; i < c; ++i) {
        const SPropValue& v = lpProps[i];
        // wanted[i] is tested rather than the returned tag, since a property that failed comes
        // back as PT_ERROR and no longer shows its type.
        if (wanted[i] == PR_MESSAGE_FLAGS) {
            if (v.ulPropTag == PR_MESSAGE_FLAGS)
                *lpulFlags = static_cast<ULONG>(v.Value.l);
            continue;
        }
        if (PROP_TYPE(v.ulPropTag) != PT_ERROR) {
            if (FAILED(hr = bag.Set(v)))
                return hr;
            continue;
        }
        // Gone since the list was made: nothing to copy.
        if (v.Value.err == MAPI_E_NOT_FOUND)
            continue;
        // Too large for GetProps: the type to stream comes from wanted[i]. A number with this
        // error falls through and fails the read.
        if (v.Value.err == MAPI_E_NOT_ENOUGH_MEMORY && IsStreamableType(PROP_TYPE(wanted[i]))) {
            if (FAILED(hr = ReadLargeValue(lpObj, wanted[i], bag)))
                return hr;
            continue;
        }
        return v.Value.err;
    }
    bag.ClearChanges();
    return S_OK;
}

// Loads a recipient row. Columns the row lacks come back as MAPI_E_NOT_FOUND and are left out;
// any other error fails.
HRESULT LoadRecipient(const SRow& row, tlv::mapi::PropBag& bag)
{
    // Stops at the first error other than a missing column, with the bag partly filled; ReadImage
    // then fails as a whole.
    for (ULONG i = 0; i < row.cValues; ++i) {
        const SPropValue& v = row.lpProps[i];
        if (IsRecipientRowKey(v.ulPropTag) || PROP_TYPE(v.ulPropTag) == PT_OBJECT)
            continue;
        if (PROP_TYPE(v.ulPropTag) == PT_ERROR) {
            if (v.Value.err == MAPI_E_NOT_FOUND)
                continue;
            return v.Value.err;
        }
        if (HRESULT hr = bag.Set(v); FAILED(hr))
            return hr;
    }
    bag.ClearChanges();
    return S_OK;
}

// The recipient properties a copy carries. Tables give only what is asked for, and a store's
// default columns are a few; absent ones come back as errors and are dropped.
HRESULT ReadRecipientRows(IMAPITable* lpTable, LPSRowSet* lppRows)
{
    // The number is written twice and must match the names listed, 15 here.
    SizedSPropTagArray(15, cols) = { 15,
        { PR_DISPLAY_NAME, PR_RECIPIENT_TYPE, PR_ENTRYID, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE,
            PR_DISPLAY_TYPE, PR_SEARCH_KEY, PR_TRANSMITABLE_DISPLAY_NAME, PR_RESPONSIBILITY, PR_REPORT_TEXT,
            PR_REPORT_TIME, PR_NDR_REASON_CODE, PR_NDR_DIAG_CODE, PR_MESSAGE_DELIVERY_TIME } };
    return HrQueryAllRows(lpTable, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, lppRows);
}

// The data of an attachment by value, as the context asks: into the bag, or into the spool when
// larger than kInlineAttachmentBytes.
HRESULT ReadAttachData(IAttach* lpAttach, SAttachmentImage& att, const ReadContext& ctx)
{
    if (ctx.data == AttachmentData::Omitted)
        return S_OK;
    Ref<IStream> stream;
    HRESULT hr = OpenStream(lpAttach, PR_ATTACH_DATA_BIN, 0, stream);
    // An attachment without data is read as such and is no error.
    if (hr == MAPI_E_NOT_FOUND)
        return S_OK;
    if (hr == MAPI_E_NO_SUPPORT || hr == MAPI_E_INTERFACE_NOT_SUPPORTED) {
        // A store without attachment streams gives the data as a value.
        LPSPropValue lpValue = nullptr;
        hr = HrGetOneProp(lpAttach, PR_ATTACH_DATA_BIN, &lpValue);
        std::unique_ptr<SPropValue, Buffer> value(lpValue);
        if (hr == MAPI_E_NOT_FOUND)
            return S_OK;
        if (FAILED(hr))
            return hr;
        hr = att.props.Set(*value);
        att.props.ClearChanges();
        return hr;
    }
    if (FAILED(hr))
        return hr;
    STATSTG st {};
    bool fSized = SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME));
    // A stream that does not tell its size may be large, so it goes to the spool like one known to
    // be over the limit.
    if (ctx.data == AttachmentData::Spooled && ctx.spool
        && (!fSized || st.cbSize.QuadPart > kInlineAttachmentBytes)) {
        SContentRef ref;
        if (FAILED(hr = ctx.spool->Spool().Add(stream.get(), ref)))
            return hr;
        // Recorded before the size check, so the batch knows of the file even when the read is
        // refused next.
        ctx.spool->Added(ref);
        if (fSized && ref.cb != st.cbSize.QuadPart)
            return MAPI_E_CORRUPT_DATA;
        att.content = std::move(ref);
        return S_OK;
    }
    // A binary value counts its bytes in 32 bits, so data of 4 GiB or more cannot be held inline
    // and is refused before it is read.
    if (fSized && st.cbSize.QuadPart > 0xFFFFFFFFULL)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    std::string bytes;
    if (FAILED(hr = ReadToEnd(stream.get(), bytes)))
        return hr;
    BagSetBinary(att.props, PR_ATTACH_DATA_BIN, std::vector<BYTE>(bytes.begin(), bytes.end()));
    att.props.ClearChanges();
    return S_OK;
}

HRESULT ReadImage(
    IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags, const ReadContext& ctx, int depth);

HRESULT ReadAttachment(IAttach* lpAttach, SAttachmentImage& att, const ReadContext& ctx, int depth)
{
    if (HRESULT hr = ReadAllProps(lpAttach, att.props, nullptr, Kind::Attachment); FAILED(hr))
        return hr;
    // An attachment that names no method is taken as one by value. Methods other than by value and
    // embedded, such as by reference, keep just their properties; ResolveByRef later reads the
    // path from them.
    LONG method = BagLong(att.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    if (method == static_cast<LONG>(ATTACH_EMBEDDED_MSG)) {
        LPUNKNOWN lpUnk = nullptr;
        HRESULT hr = lpAttach->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0, &lpUnk);
        if (FAILED(hr))
            return hr;
        Ref<IMessage> inner(static_cast<IMessage*>(lpUnk));
        att.embedded = std::make_unique<SMessageImage>();
        // The flags are wanted for the outer message alone, hence nullptr.
        return ReadImage(inner.get(), *att.embedded, nullptr, ctx, depth + 1);
    }
    if (method == static_cast<LONG>(ATTACH_BY_VALUE))
        return ReadAttachData(lpAttach, att, ctx);
    return S_OK;
}

HRESULT ReadImage(
    IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags, const ReadContext& ctx, int depth)
{
    // The outer message has depth 0, so eight levels of embedding are read, and a ninth fails the
    // whole read instead of being cut off without a word.
    if (depth > 8)
        return MAPI_E_CALL_FAILED;
    if (HRESULT hr = ReadAllProps(lpMessage, image.props, lpulFlags, Kind::Object); FAILED(hr))
        return hr;

    LPMAPITABLE lpTable = nullptr;
    HRESULT hr = lpMessage->GetRecipientTable(0, &lpTable);
    if (FAILED(hr))
        return hr;
    Ref<IMAPITable> recipients(lpTable);
    LPSRowSet lpRows = nullptr;
    if (FAILED(hr = ReadRecipientRows(recipients.get(), &lpRows)))
        return hr;
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> recipientRows(lpRows, FreeProws);
    for (ULONG i = 0; i < recipientRows->cRows; ++i) {
        image.recipients.emplace_back();
        if (FAILED(hr = LoadRecipient(recipientRows->aRow[i], image.recipients.back())))
            return hr;
    }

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
        const SPropValue& num = rows->aRow[i].lpProps[0];
        // The number is what OpenAttach needs, so a row without it fails the read rather than
        // losing an attachment.
        if (num.ulPropTag != PR_ATTACH_NUM)
            return PROP_TYPE(num.ulPropTag) == PT_ERROR ? num.Value.err : MAPI_E_CALL_FAILED;
        LPATTACH lpAttach = nullptr;
        if (FAILED(hr = lpMessage->OpenAttach(num.Value.ul, nullptr, 0, &lpAttach)))
            return hr;
        Ref<IAttach> attach(lpAttach);
        image.attachments.emplace_back();
        if (FAILED(hr = ReadAttachment(attach.get(), image.attachments.back(), ctx, depth)))
            return hr;
    }
    return S_OK;
}

// A recipient's values in one MAPIAllocateBuffer block, as address lists need.
HRESULT DupValues(const tlv::mapi::PropBag& bag, ULONG* lpcValues, LPSPropValue* lppProps)
{
    // FreePadrlist frees the properties of each entry as a block of its own, so the values are
    // duplicated rather than lent from the bag.
    std::vector<SPropValue> values;
    for (const SPropValue& v : ShallowValues(bag))
        if (!IsRecipientRowKey(v.ulPropTag))
            values.push_back(v);
    *lpcValues = static_cast<ULONG>(values.size());
    *lppProps = nullptr;
    // A recipient with no values still gets a block, so its entry has a pointer that can be freed;
    // the count stays 0.
    if (values.empty())
        return MAPIAllocateBuffer(sizeof(SPropValue), reinterpret_cast<LPVOID*>(lppProps));
    return ScDupPropset(static_cast<int>(values.size()), values.data(), nullptr, lppProps);
}

// Writes bytes through a new stream of lpObj's property.
HRESULT WriteStream(IMAPIProp* lpObj, ULONG ulPropTag, const BYTE* pb, size_t cb)
{
    Ref<IStream> stream;
    HRESULT hr = OpenStream(lpObj, ulPropTag, MAPI_CREATE | MAPI_MODIFY, stream);
    if (FAILED(hr))
        return hr;
    // With no bytes the loop is passed over and an empty stream is committed, so an empty value is
    // still written.
    while (cb > 0) {
        ULONG n = static_cast<ULONG>(std::min<size_t>(cb, kChunk)), written = 0;
        if (FAILED(hr = stream->Write(pb, n, &written)))
            return hr;
        if (written != n)
            return MAPI_E_DISK_ERROR;
        pb += n;
        cb -= n;
    }
    return stream->Commit(0);
}

// A value SetProps refused as too large, written through its stream where the store has one.
HRESULT WriteLargeValue(IMAPIProp* lpObj, const SPropValue& v)
{
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_STRING8: {
        const char* psz = v.Value.lpszA ? v.Value.lpszA : "";
        // The terminator is not written; ReadLargeValue takes text with or without one.
        return WriteStream(lpObj, v.ulPropTag, reinterpret_cast<const BYTE*>(psz), std::strlen(psz));
    }
    case PT_UNICODE: {
        std::u16string w(v.Value.lpszW ? reinterpret_cast<const char16_t*>(v.Value.lpszW) : u"");
        // Two bytes for each unit, again without the terminator: abc is 6 bytes.
        return WriteStream(lpObj, v.ulPropTag, reinterpret_cast<const BYTE*>(w.data()), w.size() * 2);
    }
    case PT_BINARY:
        return WriteStream(lpObj, v.ulPropTag, v.Value.bin.lpb, v.Value.bin.cb);
    }
    return MAPI_E_TOO_BIG;
}

// Without leaves PR_ATTACH_DATA_BIN out, for WriteAttachData to write afterwards through the
// stream.
enum class Data { With, Without };

// Sets the bag's values on lpObj and checks every problem: a property the store computes itself is
// dropped, a value too large for SetProps goes through its stream, any other refusal fails.
HRESULT SetValues(IMAPIProp* lpObj, const tlv::mapi::PropBag& bag, Data data = Data::With)
{
    std::vector<SPropValue> values;
    for (const SPropValue& v : ShallowValues(bag))
        if (!IsStoreComputedTag(v.ulPropTag) && !(data == Data::Without && IsAttachDataTag(v.ulPropTag)))
            values.push_back(v);
    if (values.empty())
        return S_OK;
    LPSPropProblemArray lpProblems = nullptr;
    HRESULT hr = lpObj->SetProps(static_cast<ULONG>(values.size()), values.data(), &lpProblems);
    std::unique_ptr<SPropProblemArray, Buffer> problems(lpProblems);
    // SetProps can succeed and still list problems for single properties, so success alone is not
    // taken as proof that all were set.
    if (FAILED(hr) || !problems)
        return hr;
    for (ULONG i = 0; i < problems->cProblem; ++i) {
        const SPropProblem& p = problems->aProblem[i];
        if (p.scode == MAPI_E_COMPUTED)
            continue;
        bool large = p.scode == MAPI_E_TOO_BIG || p.scode == MAPI_E_NOT_ENOUGH_MEMORY;
        // ulIndex is the place in the array given to SetProps, here values; it comes from the
        // store, so its range is checked before it is used.
        if (!large || p.ulIndex >= values.size() || !IsStreamableType(PROP_TYPE(values[p.ulIndex].ulPropTag)))
            return p.scode;
        // The refusal from SetProps is returned, not the stream's error.
        if (FAILED(WriteLargeValue(lpObj, values[p.ulIndex])))
            return p.scode;
    }
    return S_OK;
}

// Copies a spool file into the attachment's data stream.
HRESULT WriteContent(IAttach* lpAttach, const SContentRef& ref, const CContentSpool* spool)
{
    if (!spool)
        return MAPI_E_NOT_FOUND;
    int fd = -1;
    HRESULT hr = spool->Open(ref, fd);
    if (FAILED(hr))
        return hr;
    // Closes the file on each return below. It holds the address of fd, which is declared earlier
    // and so outlives it.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* p) { ::close(*p); });
    Ref<IStream> stream;
    if (FAILED(hr = OpenStream(lpAttach, PR_ATTACH_DATA_BIN, MAPI_CREATE | MAPI_MODIFY, stream)))
        return hr;
    std::unique_ptr<BYTE[]> buf(new BYTE[kChunk]);
    ULONGLONG total = 0;
    for (;;) {
        ssize_t n = ::read(fd, buf.get(), kChunk);
        // A read broken off by a signal has moved nothing and is made again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return MAPI_E_DISK_ERROR;
        if (n == 0)
            break;
        ULONG written = 0;
        if (FAILED(hr = stream->Write(buf.get(), static_cast<ULONG>(n), &written)))
            return hr;
        if (written != static_cast<ULONG>(n))
            return MAPI_E_DISK_ERROR;
        total += static_cast<ULONGLONG>(n);
    }
    // The file was checked at its opening; a change while it was read is damage.
    if (total != ref.cb)
        return MAPI_E_CORRUPT_DATA;
    // Reached only when the whole file was copied, so a partial copy is not committed.
    return stream->Commit(0);
}

// The data of an attachment by value: its content file, else its PR_ATTACH_DATA_BIN, written
// through the attachment's stream (as a value where the store has no stream).
HRESULT WriteAttachData(IAttach* lpAttach, const SAttachmentImage& a, const CContentSpool* spool)
{
    if (a.content)
        return WriteContent(lpAttach, *a.content, spool);
    const SPropValue* v = a.props.Find(PR_ATTACH_DATA_BIN);
    if (!v)
        return S_OK;
    HRESULT hr = WriteStream(lpAttach, PR_ATTACH_DATA_BIN, v->Value.bin.lpb, v->Value.bin.cb);
    if (hr == MAPI_E_NO_SUPPORT || hr == MAPI_E_INTERFACE_NOT_SUPPORTED) {
        tlv::mapi::PropBag data;
        if (FAILED(hr = data.Set(*v)))
            return hr;
        // SetValues runs with its default, With, here; Without would drop the only value in the
        // bag.
        return SetValues(lpAttach, data);
    }
    return hr;
}

// Fills lpMessage in the order properties, recipients, attachments, and does not save it: that is
// the caller's part. Embedded messages and attachments are saved here, since they are opened here.
// On failure lpMessage keeps what was set so far, unsaved.
HRESULT WriteImage(IMessage* lpMessage, const SMessageImage& image, const CContentSpool* spool, int depth)
{
    if (depth > 8)
        return MAPI_E_CALL_FAILED;
    HRESULT hr = SetValues(lpMessage, image.props);
    if (FAILED(hr))
        return hr;

    LPADRLIST lpList = nullptr;
    ULONG cEntries = static_cast<ULONG>(image.recipients.size());
    // Room for at least one entry, so an empty recipient list is still a valid one to pass.
    if (FAILED(hr = MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(cEntries ? cEntries : 1)),
                   reinterpret_cast<LPVOID*>(&lpList))))
        return hr;
    // Counts the finished entries, and so what FreePadrlist frees: if the third recipient fails to
    // copy, the count is 2 and the unfinished entry is not touched.
    lpList->cEntries = 0;
    for (const tlv::mapi::PropBag& r : image.recipients) {
        ADRENTRY& e = lpList->aEntries[lpList->cEntries];
        e.ulReserved1 = 0;
        if (FAILED(hr = DupValues(r, &e.cValues, &e.rgPropVals))) {
            FreePadrlist(lpList);
            return hr;
        }
        ++lpList->cEntries;
    }
    // With flags 0 the list replaces the recipients that the message has, and an empty list clears
    // them.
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
        if (FAILED(hr = SetValues(attach.get(), a.props, Data::Without)))
            return hr;
        if (a.embedded) {
            LPUNKNOWN lpUnk = nullptr;
            hr = attach->OpenProperty(
                PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, MAPI_CREATE | MAPI_MODIFY, &lpUnk);
            if (hr == MAPI_E_NO_SUPPORT || hr == MAPI_E_INTERFACE_NOT_SUPPORTED) {
                // FIXME: a store without embedded messages gets the message as data in the post
                // office's byte form, so it is kept rather than lost; data it names in the spool
                // cannot go with it.
                bool fSpooled = false;
                ForEachContent(*a.embedded, [&fSpooled](const SContentRef&) { fSpooled = true; });
                std::vector<BYTE> bytes = EncodeMessage(*a.embedded);
                if (fSpooled || bytes.empty())
                    return MAPI_E_NO_SUPPORT;
                SAttachmentImage data;
                // Overrides the embedded method that was copied from a.props above, so a reader
                // finds plain data.
                BagSetLong(data.props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
                BagSetBinary(data.props, PR_ATTACH_DATA_BIN, bytes);
                BagSetString(data.props, PR_ATTACH_FILENAME, kEmbeddedFallbackName);
                if (FAILED(hr = SetValues(attach.get(), data.props, Data::Without))
                    || FAILED(hr = WriteAttachData(attach.get(), data, spool))
                    || FAILED(hr = attach->SaveChanges(0)))
                    return hr;
                continue;
            }
            if (FAILED(hr))
                return hr;
            Ref<IMessage> inner(static_cast<IMessage*>(lpUnk));
            if (FAILED(hr = WriteImage(inner.get(), *a.embedded, spool, depth + 1)))
                return hr;
            // Saved from the inside out: the embedded message, then the attachment, then, by the
            // caller, the message. MAPI keeps the changes of an inner object only when the outer
            // one is saved as well.
            if (FAILED(hr = inner->SaveChanges(0)))
                return hr;
        } else if (FAILED(hr = WriteAttachData(attach.get(), a, spool))) {
            return hr;
        }
        if (FAILED(hr = attach->SaveChanges(0)))
            return hr;
    }
    return S_OK;
}

} // namespace

// Reads a message whole or fails. On failure image may be partly filled and must not be used;
// files already added to the spool are recorded in the batch.
HRESULT HrReadMessageImage(
    IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags, AttachmentData data, CContentBatch* spool)
{
    if (!lpMessage || (data == AttachmentData::Spooled && !spool))
        return MAPI_E_INVALID_PARAMETER;
    image = SMessageImage {};
    // Stays 0 if the store gives no flags, so the caller sees a message that is not submitted.
    if (lpulFlags)
        *lpulFlags = 0;
    return ReadImage(lpMessage, image, lpulFlags, ReadContext { data, spool }, 0);
}

// spool may be null as long as no attachment has a content file; otherwise WriteContent answers
// MAPI_E_NOT_FOUND. The caller saves lpMessage.
HRESULT HrWriteMessageImage(IMessage* lpMessage, const SMessageImage& image, const CContentSpool* spool)
{
    if (!lpMessage)
        return MAPI_E_INVALID_PARAMETER;
    return WriteImage(lpMessage, image, spool, 0);
}

} // namespace tlv::mapi::postoffice
