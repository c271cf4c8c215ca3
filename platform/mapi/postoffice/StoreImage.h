// Moving whole messages between a message store and an SMessageImage: reads an IMessage with its
// recipients, attachment data and embedded messages, and writes an image into a new IMessage.
// Attachment data of any size moves through the attachments' streams, in chunks, to and from the
// post office's content spool. Only the MAPI interfaces are used, so any store provider will do.
#pragma once

#include "mapi/Provider.h"
#include "mapi/postoffice/MessageImage.h"

namespace tlv::mapi::postoffice {

class CContentBatch;
class CContentSpool;

// What reading a message does with the data of its attachments by value.
enum class AttachmentData {
    Inline, // read into the image as PR_ATTACH_DATA_BIN
    Spooled, // more than kInlineAttachmentBytes is copied into the content spool and referenced
    Omitted, // not read: the image describes the attachments without their data
};

// Reads lpMessage. Properties a store computes (identifiers, keys, sizes, flags, display lists)
// are left out; PR_MESSAGE_FLAGS is kept in *lpulFlags when given. A value too large for GetProps
// is read through its stream; a value the store cannot give fails the read. spool: where Spooled
// data goes (the batch records each file). out image.
HRESULT HrReadMessageImage(IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags = nullptr,
    AttachmentData data = AttachmentData::Inline, CContentBatch* spool = nullptr);

// Writes image into lpMessage (a new message or an embedded one): its properties, its recipient
// table (replaced) and new attachments, their data through the attachment's stream (content
// references from spool). A value the store refuses fails the write, except the store's own
// computed ones. An embedded message goes into a store that cannot hold one as an attachment by
// value named kEmbeddedFallbackName, holding the message in MessageCodec form. The caller saves
// lpMessage.
HRESULT HrWriteMessageImage(
    IMessage* lpMessage, const SMessageImage& image, const CContentSpool* spool = nullptr);

// Whether a tag is one a store computes for itself (and a copy must not carry).
bool IsStoreComputedTag(ULONG ulPropTag);

inline constexpr const char* kEmbeddedFallbackName = "message.tlvmsg";

} // namespace tlv::mapi::postoffice
