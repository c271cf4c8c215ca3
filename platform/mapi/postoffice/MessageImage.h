// A whole message held apart from any store: its properties, its recipients and its attachments
// (by value, or an embedded message of the same shape). Large attachment data stays out of memory
// as a reference to a file of the post office's content spool. The post office queues messages in
// this form, serialized by MessageCodec.
#pragma once

#include "mapi/PropBag.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

struct SAttachmentImage;

struct SMessageImage {
    tlv::mapi::PropBag props;
    std::vector<tlv::mapi::PropBag> recipients; // one bag per recipient row
    std::vector<SAttachmentImage> attachments;
};

// Content file names: kContentNameLength lowercase hexadecimal digits, so that a name read from a
// queued message can never reach outside the spool folder.
inline constexpr size_t kContentNameLength = 32;
bool IsValidContentName(const std::string& name);

// Attachment data kept in a file of the post office's content spool (ContentSpool.h) in place of
// PR_ATTACH_DATA_BIN: the file's name there and the data's byte count.
struct SContentRef {
    std::string name;
    ULONGLONG cb = 0;
};

struct SAttachmentImage {
    tlv::mapi::PropBag props;
    std::unique_ptr<SMessageImage> embedded; // set when PR_ATTACH_METHOD is ATTACH_EMBEDDED_MSG
    std::optional<SContentRef> content; // set: the data is this spool file (props carry none)
};

// Calls fn with every content reference of the message and of its embedded messages.
void ForEachContent(const SMessageImage& message, const std::function<void(const SContentRef&)>& fn);
// The same, for fn to change them.
void ChangeEachContent(SMessageImage& message, const std::function<void(SContentRef&)>& fn);

// Whether an attachment refers to a file (by reference, to resolve, or by reference only) instead
// of holding its data.
bool IsAttachedByReference(const tlv::mapi::PropBag& attachment);
// Makes an attachment that referred to the file at path one by value (its data put in by the
// caller): named after the file unless it has names, and without the path, which means nothing to
// the recipients.
void MakeAttachedByValue(tlv::mapi::PropBag& attachment, const std::string& path);

// The values of a bag as a plain array for SetProps and ModifyRecipients. The values point into
// the bag, which must outlive the array and stay unchanged while it is used.
std::vector<SPropValue> ShallowValues(const tlv::mapi::PropBag& bag);

// A deep copy (the bags own their values, so images are not copyable by assignment).
HRESULT CopyImage(const SMessageImage& from, SMessageImage& to);

// Convenience readers: the value when present with the right type, else the fallback.
std::string BagString(const tlv::mapi::PropBag& bag, ULONG ulPropTag, const std::string& fallback = {});
LONG BagLong(const tlv::mapi::PropBag& bag, ULONG ulPropTag, LONG fallback = 0);
bool BagBool(const tlv::mapi::PropBag& bag, ULONG ulPropTag, bool fallback = false);
std::vector<BYTE> BagBinary(const tlv::mapi::PropBag& bag, ULONG ulPropTag);

// Setters for the value kinds the transport writes.
HRESULT BagSetString(tlv::mapi::PropBag& bag, ULONG ulPropTag, const std::string& value);
HRESULT BagSetLong(tlv::mapi::PropBag& bag, ULONG ulPropTag, LONG value);
HRESULT BagSetBool(tlv::mapi::PropBag& bag, ULONG ulPropTag, bool value);
HRESULT BagSetBinary(tlv::mapi::PropBag& bag, ULONG ulPropTag, const std::vector<BYTE>& value);
HRESULT BagSetTime(tlv::mapi::PropBag& bag, ULONG ulPropTag, const FILETIME& value);

} // namespace tlv::mapi::postoffice
