// Entry identifiers of the address book's own objects: the root container, and the containers,
// mail users and distribution lists of the directory and of the personal address book. Each is 4
// flag bytes, a 16-byte provider identifier, then the provider's bytes; parsing checks every
// length and refuses anything it did not make.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tlv::mapi::abook {

using Uid = std::array<std::uint8_t, 16>;

// Object types as MAPI numbers them; they are also written into the identifiers.
enum class AbObject : std::uint16_t { Container = 4, MailUser = 6, DistList = 8 };

// The identifier of the address book's root container (no provider of its own).
inline constexpr Uid kAbRootUid
    = { 0x54, 0x4C, 0x56, 0x41, 0x42, 0x52, 0x4F, 0x4F, 0x54, 0x6E, 0x21, 0xC4, 0x0A, 0x77, 0x3E, 0x90 };
std::vector<std::uint8_t> RootEntryId();
bool IsRootEntryId(const std::uint8_t* pb, std::size_t cb);

// Templates that CreateEntry accepts (PR_DEF_CREATE_MAILUSER, PR_DEF_CREATE_DL): the root's
// identifier with the object type of the entry to make.
std::vector<std::uint8_t> TemplateEntryId(AbObject type);
// The object type a template identifier makes; false for anything else.
bool DecodeTemplateEntryId(const std::uint8_t* pb, std::size_t cb, AbObject& type);

// A provider identifier as 32 hexadecimal digits (as services keep it in profiles.ini), and back;
// false for anything but 32 hexadecimal digits.
std::string UidToHex(const std::uint8_t (&ab)[16]);
bool HexToUid(const std::string& s, Uid& out);

// The provider identifier an identifier carries; false when it is too short to carry one.
bool EntryIdUid(const std::uint8_t* pb, std::size_t cb, Uid& out);

// Directory: the post office's container (no mailbox) or one mailbox's mail user.
// Provider bytes: 16-bit version (1), 16-bit object type, 16-bit length and the mailbox name.
struct SDirRef {
    AbObject type = AbObject::Container;
    std::string strMailbox; // empty for the container
    bool operator==(const SDirRef&) const = default;
};
std::vector<std::uint8_t> EncodeDirEntryId(const Uid& uid, const SDirRef& ref);
bool DecodeDirEntryId(const Uid& uid, const std::uint8_t* pb, std::size_t cb, SDirRef& out);

// LDAP directory: the directory's container (no DN), or one entry, a person or a group, by its DN.
// Provider bytes: 16-bit version (1), 16-bit object type, 16-bit length and the DN (UTF-8).
struct SLdapRef {
    AbObject type = AbObject::Container;
    std::string strDn; // empty for the container
    bool operator==(const SLdapRef&) const = default;
};
std::vector<std::uint8_t> EncodeLdapEntryId(const Uid& uid, const SLdapRef& ref);
bool DecodeLdapEntryId(const Uid& uid, const std::uint8_t* pb, std::size_t cb, SLdapRef& out);

// Personal address book: a container, mail user or list by record id.
// Provider bytes: 16-bit version (1), 16-bit object type, 64-bit record id (positive).
struct SPabRef {
    AbObject type = AbObject::Container;
    std::int64_t id = 0;
    bool operator==(const SPabRef&) const = default;
};
std::vector<std::uint8_t> EncodePabEntryId(const Uid& uid, const SPabRef& ref);
bool DecodePabEntryId(const Uid& uid, const std::uint8_t* pb, std::size_t cb, SPabRef& out);

// Whether two identifiers name the same object: equal apart from the flag bytes.
bool SameEntryId(const std::uint8_t* pb1, std::size_t cb1, const std::uint8_t* pb2, std::size_t cb2);

} // namespace tlv::mapi::abook
