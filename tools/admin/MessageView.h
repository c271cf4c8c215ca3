// How telvane-admin reads and shows messages: the row a folder listing shows (class, flags,
// sender, subject, delivery time, size), the whole message for show (properties, recipients,
// attachments), and their text and JSON forms.
#pragma once

#include "Json.h"

#include "mapi/Provider.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tlv::admin {

// Folder listings sort newest first by delivery time; list's numbering and show's --index agree.
inline constexpr ULONG kListSortTag = PR_MESSAGE_DELIVERY_TIME;

struct SMessageRow {
    std::int64_t index = 0; // from 1, in listing order
    std::string messageClass, sender, senderAddress, subject, delivered;
    ULONG flags = 0;
    std::int64_t size = 0;
    bool hasAttach = false;
};

// The columns a listing asks for, and a row read from them.
const SPropTagArray* ListColumns();
SMessageRow RowFromProps(const SPropValue* props, ULONG cValues, std::int64_t index);

struct SRecipientView {
    std::string type, name, address, addrType;
};
struct SAttachmentView {
    LONG num = 0;
    std::string filename, method;
    std::int64_t size = 0;
};
struct SPropertyView {
    ULONG tag = 0;
    std::string type; // "string", "long", "boolean", "time", "binary", ...
    std::string text; // the value as text (binary as hex)
};
struct SMessageView {
    SMessageRow row;
    std::string body, displayTo, displayCc, submitted, priority, importance, sensitivity, originalSubject;
    bool deliveryReport = false, nonDeliveryReport = true, readReceipt = false, nonReceipt = false,
         returnContent = false;
    std::vector<SRecipientView> recipients;
    std::vector<SAttachmentView> attachments;
    std::vector<SPropertyView> properties; // every property the message gives, by tag
};

// Reads a whole message. out view; out *error on failure.
HRESULT HrReadMessageView(IMessage* lpMessage, std::int64_t index, SMessageView& view, std::string& error);

// A FILETIME as "2026-12-21T09:40:00Z" (UTC, as stored).
std::string FileTimeText(const FILETIME& ft);
// The names of the flags set in PR_MESSAGE_FLAGS ("read", "unsent", "attachment", ...).
std::vector<std::string> FlagNames(ULONG flags);

void WriteRowJson(JsonWriter& w, const SMessageRow& row);
void WriteMessageJson(JsonWriter& w, const SMessageView& view);
std::string RowText(const SMessageRow& row);
std::string RowTextHeader();
std::string MessageText(const SMessageView& view);

} // namespace tlv::admin
