// The IMAP wire format: the parts of server responses (atoms, strings, literals, lists), sequence
// sets, quoted strings and dates, independent of any connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::mapi::imap::detail {

struct SItem {
    enum class Kind { Atom, String, List, Nil };
    Kind kind = Kind::Atom;
    std::string text; // atom or string contents
    std::vector<SItem> items; // of a list

    bool IsAtom(std::string_view name) const; // case-insensitive
    bool IsList() const { return kind == Kind::List; }
    // An atom or string as a number; false for anything else or an overflow.
    bool Number(uint64_t& value) const;
};

// The items of text (a response after its "* " or "tag "), literals included as strings.
// Brackets belong to the atom they appear in ("BODY[HEADER]", "[UIDNEXT"...). false when malformed.
bool ParseItems(std::string_view text, std::vector<SItem>& items);

// The length of a literal announced at the end of a line ("{123}" or "{123+}"), or -1 when the
// line ends otherwise. line without its CRLF.
int64_t LiteralAtEnd(std::string_view line);

// A status response's text: "[CODE args] rest" split into code (upper case), its args and the rest.
struct SRespText {
    std::string code, args, text;
};
SRespText ParseRespText(std::string_view text);

// Sequence sets of uids: "1:3,7" both ways. Parsing caps every range at limit (0: no cap) and
// fails on more than maxCount numbers in all.
std::string UidSet(std::vector<uint32_t> uids);
bool ParseUidSet(
    std::string_view text, std::vector<uint32_t>& uids, uint32_t limit = 0, size_t maxCount = 10'000'000);

// A quoted string for a command ("..." with \ and " escaped). The text must hold no CR, LF or NUL.
std::string Quoted(std::string_view text);
// Whether text can travel in a quoted string: 7-bit, no CR, LF or NUL.
bool IsQuotable(std::string_view text);

// INTERNALDATE "17-Jul-1996 02:44:25 -0700" to unix seconds and back (in UTC); false when malformed.
bool ParseInternalDate(std::string_view text, int64_t& seconds);
std::string FormatInternalDate(int64_t seconds);

} // namespace tlv::mapi::imap::detail
