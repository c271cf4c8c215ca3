// Encoding and length-checked parsing of the address book's entry identifiers.
#include "mapi/abook/AbEntryIds.h"

#include "mapi/abook/detail/AddressSyntax.h"
#include "mapi/abook/detail/Words.h"
#include "mapi/detail/HexText.h"

#include <cstring>

namespace tlv::mapi::abook {

namespace {

constexpr std::size_t kPrefix = 4 + 16;
constexpr std::uint16_t kVersion = 1;
// Longer DNs than this are not kept: no directory entry the provider lists has one.
constexpr std::size_t kMaxLdapDn = 4096;

using detail::GetWord;
using detail::PutWord;

std::vector<std::uint8_t> Start(const Uid& uid, AbObject type)
{
    std::vector<std::uint8_t> out(4, 0);
    out.insert(out.end(), uid.begin(), uid.end());
    PutWord(out, kVersion);
    PutWord(out, static_cast<std::uint16_t>(type));
    return out;
}

// Checks prefix, uid and version; gives the object type.
bool Header(const Uid& uid, const std::uint8_t* pb, std::size_t cb, AbObject& type)
{
    // The two words after the uid are read next, so 24 bytes must be there. The flag bytes are not
    // compared, so an identifier with other flags still parses.
    if (!pb || cb < kPrefix + 4 || std::memcmp(pb + 4, uid.data(), uid.size()) != 0)
        return false;
    if (GetWord(pb + kPrefix) != kVersion)
        return false;
    std::uint16_t t = GetWord(pb + kPrefix + 2);
    // These are the values of AbObject, so the cast below cannot give an unnamed one.
    if (t != 4 && t != 6 && t != 8)
        return false;
    type = static_cast<AbObject>(t);
    return true;
}

// An identifier that names its object by text (a mailbox, a DN): the header, then for anything but
// the container a 16-bit length and the text.
std::vector<std::uint8_t> EncodeNamed(const Uid& uid, AbObject type, const std::string& name)
{
    std::vector<std::uint8_t> out = Start(uid, type);
    if (type != AbObject::Container) {
        PutWord(out, static_cast<std::uint16_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

// Reads such an identifier into out: false unless the bytes hold exactly that, a container
// without a name and anything else with one of 1 to maxLength bytes, and fits(type, name) accepts it.
template<class Ref>
bool DecodeNamed(const Uid& uid, const std::uint8_t* pb, std::size_t cb, std::size_t maxLength,
    bool (*fits)(AbObject, const std::string&), Ref& out)
{
    AbObject type;
    if (!Header(uid, pb, cb, type))
        return false;
    std::size_t pos = kPrefix + 4;
    std::string name;
    if (type != AbObject::Container) {
        if (cb - pos < 2)
            return false;
        std::size_t len = GetWord(pb + pos);
        pos += 2;
        if (len == 0 || len > maxLength || cb - pos != len)
            return false;
        name.assign(reinterpret_cast<const char*>(pb + pos), len);
        pos += len;
    }
    if (cb != pos || !fits(type, name))
        return false;
    out = Ref { type, std::move(name) };
    return true;
}

// The directory has no lists, and a mailbox name is an address's local part; anything else did
// not come from here.
bool IsDirName(AbObject type, const std::string& name)
{
    return type == AbObject::Container || (type == AbObject::MailUser && IsValidSmtpAddress(name + "@x"));
}

// A DN holds no NUL and no line break; one that does was not made here.
bool IsLdapName(AbObject, const std::string& dn)
{
    return dn.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos;
}

} // namespace

std::vector<std::uint8_t> RootEntryId()
{
    return Start(kAbRootUid, AbObject::Container);
}

bool IsRootEntryId(const std::uint8_t* pb, std::size_t cb)
{
    AbObject type;
    // Templates carry the same uid and length as the root; only the object type tells them apart.
    return Header(kAbRootUid, pb, cb, type) && type == AbObject::Container && cb == kPrefix + 4;
}

std::vector<std::uint8_t> TemplateEntryId(AbObject type)
{
    return Start(kAbRootUid, type);
}

bool DecodeTemplateEntryId(const std::uint8_t* pb, std::size_t cb, AbObject& type)
{
    // Header may have set type even when this returns false: the root's identifier leaves
    // Container in it.
    return Header(kAbRootUid, pb, cb, type) && type != AbObject::Container && cb == kPrefix + 4;
}

std::string UidToHex(const std::uint8_t (&ab)[16])
{
    return mapi::detail::HexText(ab);
}

bool HexToUid(const std::string& s, Uid& out)
{
    if (s.size() != 32)
        return false;
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            char c = s[2 * i + k];
            int d = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'   ? c - 'a' + 10
                : c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                         : -1;
            if (d < 0)
                return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

bool EntryIdUid(const std::uint8_t* pb, std::size_t cb, Uid& out)
{
    if (!pb || cb < kPrefix)
        return false;
    std::memcpy(out.data(), pb + 4, out.size());
    return true;
}

std::vector<std::uint8_t> EncodeDirEntryId(const Uid& uid, const SDirRef& ref)
{
    return EncodeNamed(uid, ref.type, ref.strMailbox);
}

bool DecodeDirEntryId(const Uid& uid, const std::uint8_t* pb, std::size_t cb, SDirRef& out)
{
    return DecodeNamed(uid, pb, cb, 64, &IsDirName, out);
}

std::vector<std::uint8_t> EncodeLdapEntryId(const Uid& uid, const SLdapRef& ref)
{
    return EncodeNamed(uid, ref.type, ref.strDn);
}

bool DecodeLdapEntryId(const Uid& uid, const std::uint8_t* pb, std::size_t cb, SLdapRef& out)
{
    return DecodeNamed(uid, pb, cb, kMaxLdapDn, &IsLdapName, out);
}

std::vector<std::uint8_t> EncodePabEntryId(const Uid& uid, const SPabRef& ref)
{
    std::vector<std::uint8_t> out = Start(uid, ref.type);
    auto v = static_cast<std::uint64_t>(ref.id);
    // The id is written low byte first whatever the host's byte order: 258 gives 2, 1 and six
    // zeros.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

bool DecodePabEntryId(const Uid& uid, const std::uint8_t* pb, std::size_t cb, SPabRef& out)
{
    AbObject type;
    if (!Header(uid, pb, cb, type) || cb != kPrefix + 4 + 8)
        return false;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(pb[kPrefix + 4 + i]) << (8 * i);
    auto id = static_cast<std::int64_t>(v);
    // An id with the top bit set turns negative in the cast and is refused along with zero.
    if (id <= 0)
        return false;
    out = SPabRef { type, id };
    return true;
}

bool SameEntryId(const std::uint8_t* pb1, std::size_t cb1, const std::uint8_t* pb2, std::size_t cb2)
{
    // At least four bytes are needed, or cb1 - 4 below would wrap to a huge length.
    if (!pb1 || !pb2 || cb1 != cb2 || cb1 < 4)
        return false;
    return std::memcmp(pb1 + 4, pb2 + 4, cb1 - 4) == 0;
}

} // namespace tlv::mapi::abook
