// The X.400 fields of a message as Internet header fields, after RFC 2156 and RFC 4021: one table,
// read in both directions, so that what is written is what is read back.
#pragma once

#include "mapi/postoffice/MessageImage.h"

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tlv::mapi::mime {

enum class FieldKind {
    Token, // a value from a fixed list of words (Priority: urgent)
    Time, // an RFC 5322 date (Expiry-Date)
    Presence, // a field without a value whose presence sets a flag to fValueWhenPresent
    YesNo, // a boolean as one of two words
};

struct SFieldWord {
    LONG value; // the property's value; a YesNo field uses 1 and 0
    const char* word; // as written; read without regard to case
};

struct SHeaderField {
    ULONG ulPropTag;
    const char* name; // the field written
    const char* altName; // also read when the field is absent (or null)
    FieldKind kind;
    std::span<const SFieldWord> words; // Token and YesNo
    LONG omittedValue = 0; // Token: this value is not written, and an absent field reads as it
    bool fValueWhenPresent = true; // Presence
};

// The table itself, for documentation, tests and both directions below.
std::span<const SHeaderField> X400HeaderFields();

// The header fields that carry the X.400 values of props, in table order: names and unfolded
// values (UTF-8; times as RFC 5322 dates in UTC). Disposition notifications are not in the table:
// their field holds an address and is written by the codec (DispositionOptions below).
std::vector<std::pair<std::string, std::string>> X400Headers(const postoffice::SMessageImage& m);

// Sets the properties of props from the fields getHeader gives (null when absent). Unknown words
// leave a property unset; absent word fields give their default; reading never fails.
using HeaderLookup = std::function<const char*(const char* name)>;
void ReadX400Headers(const HeaderLookup& getHeader, postoffice::SMessageImage& m);

// Disposition notifications: RFC 8098 asks for "displayed" by default; a non-receipt request asks
// for "deleted" too. The Disposition-Notification-Options value for the two requests, empty when
// only a receipt is asked for.
std::string DispositionOptions(bool fReceipt, bool fNonReceipt);
// Reads an options value: out fNonReceipt when "deleted" is asked for, out fReceipt unless only
// "deleted" is.
void ParseDispositionOptions(const char* value, bool& fReceipt, bool& fNonReceipt);

// RFC 5322 date text of a FILETIME at a zone offset in minutes, and back (false when unparsable).
std::string FormatDate(const FILETIME& ft, int zoneMinutes);
bool ParseDate(const char* text, FILETIME& ft, int* pZoneMinutes = nullptr);

} // namespace tlv::mapi::mime
