// Moving whole messages between a message store and memory: reads an IMessage with its
// recipients, attachment data and embedded messages into an SMessageImage, and writes an image
// into a new IMessage. Only the MAPI interfaces are used, so any store provider will do.
#pragma once

#include "mapi/Provider.h"
#include "mapi/postoffice/MessageImage.h"

namespace tlv::postoffice {

// Reads lpMessage. Properties a store computes (identifiers, keys, sizes, flags, display lists)
// are left out; PR_MESSAGE_FLAGS is kept in *lpulFlags when given. out image.
HRESULT HrReadMessageImage(IMessage* lpMessage, SMessageImage& image, ULONG* lpulFlags = nullptr);

// Writes image into lpMessage (a new message or an embedded one): its properties, its recipient
// table (replaced) and new attachments. An embedded message goes into a store that cannot hold one
// as an attachment by value named kEmbeddedFallbackName, holding the message in MessageCodec form.
// The caller saves lpMessage.
HRESULT HrWriteMessageImage(IMessage* lpMessage, const SMessageImage& image);

// Whether a tag is one a store computes for itself (and a copy must not carry).
bool IsStoreComputedTag(ULONG ulPropTag);

inline constexpr const char* kEmbeddedFallbackName = "message.tlvmsg";

} // namespace tlv::postoffice
