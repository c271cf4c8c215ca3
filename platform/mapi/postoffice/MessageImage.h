// A whole message held in memory apart from any store: its properties, its recipients and its
// attachments (by value, or an embedded message of the same shape). The post office queues messages
// in this form, serialized by MessageCodec.
#pragma once

#include "mapi/PropBag.h"

#include <memory>
#include <vector>

namespace tlv::postoffice {

struct SAttachmentImage;

struct SMessageImage {
    ::mapi::PropBag props;
    std::vector<::mapi::PropBag> recipients; // one bag per recipient row
    std::vector<SAttachmentImage> attachments;
};

struct SAttachmentImage {
    ::mapi::PropBag props;
    std::unique_ptr<SMessageImage> embedded; // set when PR_ATTACH_METHOD is ATTACH_EMBEDDED_MSG
};

// The values of a bag as a plain array for SetProps and ModifyRecipients. The values point into
// the bag, which must outlive the array and stay unchanged while it is used.
std::vector<SPropValue> ShallowValues(const ::mapi::PropBag& bag);

// A deep copy (the bags own their values, so images are not copyable by assignment).
HRESULT CopyImage(const SMessageImage& from, SMessageImage& to);

// Convenience readers: the value when present with the right type, else the fallback.
std::string BagString(const ::mapi::PropBag& bag, ULONG ulPropTag, const std::string& fallback = {});
LONG BagLong(const ::mapi::PropBag& bag, ULONG ulPropTag, LONG fallback = 0);
bool BagBool(const ::mapi::PropBag& bag, ULONG ulPropTag, bool fallback = false);
std::vector<BYTE> BagBinary(const ::mapi::PropBag& bag, ULONG ulPropTag);

// Setters for the value kinds the transport writes.
HRESULT BagSetString(::mapi::PropBag& bag, ULONG ulPropTag, const std::string& value);
HRESULT BagSetLong(::mapi::PropBag& bag, ULONG ulPropTag, LONG value);
HRESULT BagSetBool(::mapi::PropBag& bag, ULONG ulPropTag, bool value);
HRESULT BagSetBinary(::mapi::PropBag& bag, ULONG ulPropTag, const std::vector<BYTE>& value);
HRESULT BagSetTime(::mapi::PropBag& bag, ULONG ulPropTag, const FILETIME& value);

} // namespace tlv::postoffice
