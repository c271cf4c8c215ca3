// Helpers over messages held apart from a store: plain value arrays, deep copies, content
// references, typed access and attachments by reference made by value.
#include "mapi/postoffice/MessageImage.h"

#include "mapi/MapiFlags.h"

namespace tlv::mapi::postoffice {

// Turns message images and property bags into other forms and back. ShallowValues lays a bag out
// as an array that still points into it, and CopyBag and CopyImage load such arrays to rebuild a
// message, going down into embedded messages by recursion. Two walkers of the same shape hand
// content references to a callback. The Bag functions read or write one property under a fixed
// type, and the attachment helpers at the end are built on them.
std::vector<SPropValue> ShallowValues(const tlv::mapi::PropBag& bag)
{
    std::vector<SPropValue> values;
    for (ULONG tag : bag.Tags())
        if (const SPropValue* p = bag.Find(tag))
            values.push_back(*p);
    return values;
}

// Loading the flattened values into a cleared bag does the copying. ClearChanges comes after Load
// so that the copy does not start with its own loading recorded as changes.
static HRESULT CopyBag(const tlv::mapi::PropBag& from, tlv::mapi::PropBag& to)
{
    to.Clear();
    std::vector<SPropValue> values = ShallowValues(from);
    HRESULT hr = to.Load(static_cast<ULONG>(values.size()), values.data());
    to.ClearChanges();
    return hr;
}

// Stops at the first failure and leaves what was copied so far in the target, so a caller must not
// use the target after an error.
HRESULT CopyImage(const SMessageImage& from, SMessageImage& to)
{
    if (HRESULT hr = CopyBag(from.props, to.props); FAILED(hr))
        return hr;
    to.recipients.clear();
    for (const tlv::mapi::PropBag& r : from.recipients) {
        to.recipients.emplace_back();
        if (HRESULT hr = CopyBag(r, to.recipients.back()); FAILED(hr))
            return hr;
    }
    to.attachments.clear();
    for (const SAttachmentImage& a : from.attachments) {
        to.attachments.emplace_back();
        SAttachmentImage& copy = to.attachments.back();
        if (HRESULT hr = CopyBag(a.props, copy.props); FAILED(hr))
            return hr;
        // Copies the name and byte count, not the data: both images then refer to the same spool
        // file.
        copy.content = a.content;
        if (a.embedded) {
            copy.embedded = std::make_unique<SMessageImage>();
            if (HRESULT hr = CopyImage(*a.embedded, *copy.embedded); FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

// With exactly 32 characters from 0-9 and a-f, neither a slash nor a dot can occur; uppercase
// digits are refused too.
bool IsValidContentName(const std::string& name)
{
    if (name.size() != kContentNameLength)
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// An attachment's own reference comes before those of the message embedded in it. The callback
// gets the stored reference itself, so its changes stay in the image.
void ChangeEachContent(SMessageImage& message, const std::function<void(SContentRef&)>& fn)
{
    for (SAttachmentImage& a : message.attachments) {
        if (a.content)
            fn(*a.content);
        if (a.embedded)
            ChangeEachContent(*a.embedded, fn);
    }
}

void ForEachContent(const SMessageImage& message, const std::function<void(const SContentRef&)>& fn)
{
    for (const SAttachmentImage& a : message.attachments) {
        if (a.content)
            fn(*a.content);
        if (a.embedded)
            ForEachContent(*a.embedded, fn);
    }
}

std::string BagString(const tlv::mapi::PropBag& bag, ULONG ulPropTag, const std::string& fallback)
{
    // The type in the caller's tag is replaced, so the tag's property identifier decides the
    // lookup. A property with a null string pointer gives the fallback like a missing one.
    const SPropValue* p = bag.Find(CHANGE_PROP_TYPE(ulPropTag, PT_STRING8));
    return p && p->Value.lpszA ? std::string(p->Value.lpszA) : fallback;
}

LONG BagLong(const tlv::mapi::PropBag& bag, ULONG ulPropTag, LONG fallback)
{
    const SPropValue* p = bag.Find(CHANGE_PROP_TYPE(ulPropTag, PT_LONG));
    return p ? p->Value.l : fallback;
}

bool BagBool(const tlv::mapi::PropBag& bag, ULONG ulPropTag, bool fallback)
{
    const SPropValue* p = bag.Find(CHANGE_PROP_TYPE(ulPropTag, PT_BOOLEAN));
    return p ? p->Value.b != 0 : fallback;
}

std::vector<BYTE> BagBinary(const tlv::mapi::PropBag& bag, ULONG ulPropTag)
{
    const SPropValue* p = bag.Find(CHANGE_PROP_TYPE(ulPropTag, PT_BINARY));
    // A missing property and one with a null pointer both come back as an empty vector.
    if (!p || !p->Value.bin.lpb)
        return {};
    return std::vector<BYTE>(p->Value.bin.lpb, p->Value.bin.lpb + p->Value.bin.cb);
}

HRESULT BagSetString(tlv::mapi::PropBag& bag, ULONG ulPropTag, const std::string& value)
{
    SPropValue v {};
    v.ulPropTag = CHANGE_PROP_TYPE(ulPropTag, PT_STRING8);
    // The MAPI structure has no const pointer, hence the cast; v borrows the characters of value
    // for the length of the call.
    v.Value.lpszA = const_cast<LPSTR>(value.c_str());
    return bag.Set(v);
}

HRESULT BagSetLong(tlv::mapi::PropBag& bag, ULONG ulPropTag, LONG value)
{
    SPropValue v {};
    v.ulPropTag = CHANGE_PROP_TYPE(ulPropTag, PT_LONG);
    v.Value.l = value;
    return bag.Set(v);
}

HRESULT BagSetBool(tlv::mapi::PropBag& bag, ULONG ulPropTag, bool value)
{
    SPropValue v {};
    v.ulPropTag = CHANGE_PROP_TYPE(ulPropTag, PT_BOOLEAN);
    v.Value.b = value ? 1 : 0;
    return bag.Set(v);
}

HRESULT BagSetBinary(tlv::mapi::PropBag& bag, ULONG ulPropTag, const std::vector<BYTE>& value)
{
    SPropValue v {};
    v.ulPropTag = CHANGE_PROP_TYPE(ulPropTag, PT_BINARY);
    v.Value.bin.cb = static_cast<ULONG>(value.size());
    v.Value.bin.lpb = const_cast<LPBYTE>(value.data());
    return bag.Set(v);
}

HRESULT BagSetTime(tlv::mapi::PropBag& bag, ULONG ulPropTag, const FILETIME& value)
{
    SPropValue v {};
    v.ulPropTag = CHANGE_PROP_TYPE(ulPropTag, PT_SYSTIME);
    v.Value.ft = value;
    return bag.Set(v);
}

bool IsAttachedByReference(const tlv::mapi::PropBag& attachment)
{
    // An attachment without a method counts as by value, so the answer for it is false.
    LONG method = BagLong(attachment, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    return method == static_cast<LONG>(ATTACH_BY_REFERENCE)
        || method == static_cast<LONG>(ATTACH_BY_REF_RESOLVE)
        || method == static_cast<LONG>(ATTACH_BY_REF_ONLY);
}

void MakeAttachedByValue(tlv::mapi::PropBag& attachment, const std::string& path)
{
    // "/tmp/a/report.pdf" gives "report.pdf"; a path without a slash is taken whole.
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    BagSetLong(attachment, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    if (!attachment.Find(PR_ATTACH_FILENAME))
        BagSetString(attachment, PR_ATTACH_FILENAME, name);
    if (!attachment.Find(PR_ATTACH_LONG_FILENAME))
        BagSetString(attachment, PR_ATTACH_LONG_FILENAME, name);
    attachment.Delete(PR_ATTACH_PATHNAME);
}

} // namespace tlv::mapi::postoffice
