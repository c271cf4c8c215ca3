// Property writes into personal address-book records: fixed fields, further details, computed
// values refused, and the completeness check that saving makes.
#include "mapi/abook/detail/AbProps.h"

#include <gtest/gtest.h>

namespace tlv::mapi::abook {
namespace {

// The cases run in order on two shared records, so the accepted writes add up and the checks after
// the loop see the final state. A refused write must leave the earlier value in place: "Ann Smith"
// has to outlive the blank name, and "SMTP" the type with a blank in it.
TEST(AbProps, WritesIntoARecord)
{
    SPabEntry user;
    user.kind = PabKind::MailUser;
    SPabEntry list;
    list.kind = PabKind::DistList;
    const struct {
        const char* name;
        SPabEntry* target;
        SPabProp prop;
        PropWrite expected;
    } cases[] = {
        { "display name", &user, { tag::DisplayName, std::string("Ann Smith") }, PropWrite::Ok },
        { "blank display name", &user, { tag::DisplayName, std::string("  ") }, PropWrite::BadValue },
        { "address type upper-cased", &user, { tag::AddrType, std::string("smtp") }, PropWrite::Ok },
        { "address type with blank", &user, { tag::AddrType, std::string("S MTP") }, PropWrite::BadValue },
        { "address", &user, { tag::EmailAddress, std::string("ann@example.org") }, PropWrite::Ok },
        { "given name", &user, { tag::GivenName, std::string("Ann") }, PropWrite::Ok },
        { "phone", &user, { tag::OfficeTelephone, std::string("+44 1") }, PropWrite::Ok },
        { "display name as number", &user, { 0x30010003, std::int64_t(5) }, PropWrite::BadType },
        { "string tag with bytes", &user, { tag::Surname, std::vector<std::uint8_t> { 1 } },
            PropWrite::BadType },
        { "entry identifier", &user, { tag::EntryId, std::vector<std::uint8_t> { 1 } }, PropWrite::Computed },
        { "object type", &user, { tag::ObjectType, std::int64_t(8) }, PropWrite::Computed },
        { "search key", &user, { tag::SearchKey, std::vector<std::uint8_t> { 1 } }, PropWrite::Computed },
        { "list has no address", &list, { tag::EmailAddress, std::string("a@b") }, PropWrite::BadValue },
        { "list name", &list, { tag::DisplayName, std::string("Team") }, PropWrite::Ok },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WritePabProp(*c.target, c.prop), c.expected) << c.name;
    EXPECT_EQ(user.strDisplayName, "Ann Smith");
    EXPECT_EQ(user.strAddrType, "SMTP");
    EXPECT_EQ(user.strEmailAddress, "ann@example.org");
    const std::vector<SPabProp> details
        = { { tag::GivenName, std::string("Ann") }, { tag::OfficeTelephone, std::string("+44 1") } };
    // Name, address type and address live in fields of their own, so the further details hold just
    // the two other accepted values, in the order written. The refused surname must not appear.
    EXPECT_EQ(user.props, details);
    EXPECT_TRUE(PabEntryComplete(user));
    EXPECT_TRUE(PabEntryComplete(list));

    EXPECT_EQ(DeletePabProp(user, tag::GivenName), PropWrite::Ok);
    // The display name cannot be deleted, and the attempt is answered like a write to a computed
    // value; the telephone number is the one detail left.
    EXPECT_EQ(DeletePabProp(user, tag::DisplayName), PropWrite::Computed);
    EXPECT_EQ(user.props.size(), 1u);

    // An SMTP address without a domain cannot be saved; another type keeps it as typed.
    WritePabProp(user, { tag::EmailAddress, std::string("ann") });
    EXPECT_FALSE(PabEntryComplete(user));
    WritePabProp(user, { tag::AddrType, std::string("X400") });
    EXPECT_TRUE(PabEntryComplete(user));
}

TEST(AbProps, SearchKeysAndShownValues)
{
    // The key is type, colon and address in upper case with a closing zero byte: 5 + 15 + 1 = 21
    // bytes.
    EXPECT_EQ(AddressSearchKey("smtp", "Ann@Example.org"),
        (std::vector<std::uint8_t> { 'S', 'M', 'T', 'P', ':', 'A', 'N', 'N', '@', 'E', 'X', 'A', 'M', 'P',
            'L', 'E', '.', 'O', 'R', 'G', 0 }));
    const Uid uid {};
    auto props = DirEntryProps(uid, { "ann", "Ann Smith", "ann@po.example", "room 4" });
    // Just the tags and their order are compared here; neither the uid nor the texts affect the
    // result.
    std::vector<std::uint32_t> tags;
    for (const auto& p : props)
        tags.push_back(p.ulPropTag);
    EXPECT_EQ(tags,
        (std::vector<std::uint32_t> { tag::RecordKey, tag::ObjectType, tag::EntryId, tag::DisplayName,
            tag::AddrType, tag::EmailAddress, tag::Comment, tag::SearchKey, tag::DisplayType }));
}

} // namespace
} // namespace tlv::mapi::abook
