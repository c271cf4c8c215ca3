// libFuzzer target for the address book's parsers of outside data: entry identifiers (one-off,
// directory, LDAP directory, personal address book, templates) and typed recipient texts. Any bytes must be
// refused or parse to a value that encodes back to the same bytes.
#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AddressSyntax.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tlv::mapi::abook;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The input with its flag bytes cleared, as the encoders write them.
std::vector<std::uint8_t> WithoutFlags(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> v(data, data + size);
    for (std::size_t i = 0; i < 4 && i < v.size(); ++i)
        v[i] = 0;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bare = WithoutFlags(data, size);
    SOneOff o;
    if (DecodeOneOffEntryId(data, size, o)) {
        std::vector<std::uint8_t> again;
        Check(EncodeOneOffEntryId(o, again) && again == bare);
    }
    Uid uid {};
    if (EntryIdUid(data, size, uid)) {
        SDirRef dir;
        if (DecodeDirEntryId(uid, data, size, dir))
            Check(EncodeDirEntryId(uid, dir) == bare);
        SPabRef pab;
        if (DecodePabEntryId(uid, data, size, pab))
            Check(pab.id > 0 && EncodePabEntryId(uid, pab) == bare);
        SLdapRef ldap;
        if (DecodeLdapEntryId(uid, data, size, ldap))
            Check(EncodeLdapEntryId(uid, ldap) == bare
                && (ldap.type == AbObject::Container) == ldap.strDn.empty());
    }
    AbObject type;
    if (DecodeTemplateEntryId(data, size, type))
        Check(TemplateEntryId(type) == bare);

    std::string text(reinterpret_cast<const char*>(data), size);
    std::string addrType, address;
    if (ParseTypedAddress(text, addrType, address) == TypedAddress::OneOff)
        Check(IsValidAddressForType(addrType, address));
    return 0;
}
