// IAddrBook::ResolveName over the directory and the personal address book: a table of names with
// the exact values each address entry holds afterwards and the status of the call, and the
// resolution dialog hook.
#include "AbTestSupport.h"

#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AbProps.h"

namespace tlv::mapi::abook::test {
namespace {

// Checks name resolution by turning address lists into text. MakeList builds a real ADRLIST from
// SInput rows, ResolveName or a container's ResolveNames changes it in place, and Entries writes
// each entry as one line of values joined by bars, to be compared with lines put together from
// known ids, Key and OneOff. Lists are freed by the test that made them, and a dialog hook that a
// test installs has to be removed before it ends.
struct SInput {
    ULONG ulRecipType;
    const char* name;
    std::vector<std::uint8_t> entryId; // set: already resolved
};

// Gives each entry an array of its own, so that ResolveName can replace one without touching the
// others. The caller releases the result with FreePadrlist. An empty input gives a valid list of
// no entries.
LPADRLIST MakeList(const std::vector<SInput>& in)
{
    LPVOID pv = nullptr;
    EXPECT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(in.size())), &pv), S_OK);
    auto* list = static_cast<LPADRLIST>(pv);
    list->cEntries = static_cast<ULONG>(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The order set here shows in the text of an entry that is left alone: type, name, then
        // the id if there is one, as in "1|Whoever|" and the id.
        std::vector<SPropValue> v(in[i].entryId.empty() ? 2 : 3);
        v[0].ulPropTag = PR_RECIPIENT_TYPE;
        v[0].Value.l = static_cast<LONG>(in[i].ulRecipType);
        v[1].ulPropTag = PR_DISPLAY_NAME;
        v[1].Value.lpszA = const_cast<LPSTR>(in[i].name);
        // A copy that can be written to, as lpb is not a const pointer; it lives until
        // ScDupPropset below has copied the bytes.
        std::vector<std::uint8_t> id = in[i].entryId;
        if (!id.empty()) {
            v[2].ulPropTag = PR_ENTRYID;
            v[2].Value.bin.cb = static_cast<ULONG>(id.size());
            v[2].Value.bin.lpb = id.data();
        }
        list->aEntries[i].ulReserved1 = 0;
        list->aEntries[i].cValues = static_cast<ULONG>(v.size());
        EXPECT_EQ(
            ScDupPropset(static_cast<int>(v.size()), v.data(), nullptr, &list->aEntries[i].rgPropVals), S_OK);
    }
    return list;
}

// An unresolved entry is just its recipient type and name, such as "1|Bob Brown", so the text
// shows at once whether properties were added.
std::vector<std::string> Entries(LPADRLIST list)
{
    std::vector<std::string> out;
    for (ULONG i = 0; i < list->cEntries; ++i)
        out.push_back(RowText(list->aEntries[i].cValues, list->aEntries[i].rgPropVals));
    return out;
}

std::string Key(const char* type, const char* address)
{
    return BinText(AddressSearchKey(type, address));
}

// The address doubles as the display name, which is what ResolveName is expected to do for an
// address that no book lists.
std::string OneOff(const char* type, const char* address)
{
    std::vector<std::uint8_t> id;
    EncodeOneOffEntryId({ address, type, address }, id);
    return BinText(id);
}

// Adds a person and a list to the personal book and keeps their ids, since the expected lines
// contain them.
class ResolveName : public AddrBookFixture {
protected:
    void SetUp() override
    {
        AddrBookFixture::SetUp();
        m_eve = newEntry("Eve Stone", "SMTP", "eve@home");
        m_team = newEntry("Lab Team");
    }
    std::vector<std::uint8_t> m_eve, m_team;
};

TEST_F(ResolveName, TableOfNames)
{
    // Belongs to no entry made here. An entry that already has an id must keep both its name and
    // that id, without being looked up.
    const std::vector<std::uint8_t> kept = { 0, 0, 0, 0, 1, 2, 3 };
    const std::vector<SInput> in = {
        { MAPI_TO, "Ann Smith", {} },
        { MAPI_CC, "ci", {} },
        { MAPI_TO, "Bob Brown", {} },
        { MAPI_TO, "Nobody", {} },
        { MAPI_BCC, "[SMTP:zed@else.example]", {} },
        { MAPI_TO, "[X400:c=GB;a= ;p=Lab;s=Smith]", {} },
        { MAPI_CC, "zed@else.example", {} },
        { MAPI_TO, "Whoever", kept },
        { MAPI_TO, "lab team", {} },
        { MAPI_CC, "  Eve Stone  ", {} },
    };
    LPADRLIST list = MakeList(in);
    // Bob Brown fits two mailboxes and sets the status of the call, yet the names after it are
    // still resolved.
    EXPECT_EQ(m_lpAdrBook->ResolveName(0, 0, "New Entry", list), MAPI_E_AMBIGUOUS_RECIP);
    const std::string ann = BinText(dirId("ann")), cid = BinText(dirId("cid"));
    const std::string team = BinText(m_team), eve = BinText(m_eve);
    // A resolved line reads: recipient type, object type (6 a mail user, 8 a list), entry id,
    // name, address type, address, search key, display type. A list has no address fields and
    // carries its entry id in place of the search key. The typed spelling gives way to the stored
    // one, "lab team" to "Lab Team", and blanks around a name are ignored. The recipient type is
    // kept throughout.
    EXPECT_EQ(Entries(list),
        (std::vector<std::string> {
            "1|6|" + ann + "|Ann Smith|SMTP|ann@po.example|" + Key("SMTP", "ann@po.example") + "|0",
            "2|6|" + cid + "|Cid Jones|SMTP|cid@po.example|" + Key("SMTP", "cid@po.example") + "|0",
            "1|Bob Brown",
            "1|Nobody",
            "3|6|" + OneOff("SMTP", "zed@else.example") + "|zed@else.example|SMTP|zed@else.example|"
                + Key("SMTP", "zed@else.example") + "|0",
            "1|6|" + OneOff("X400", "c=GB;a= ;p=Lab;s=Smith")
                + "|c=GB;a= ;p=Lab;s=Smith|X400|c=GB;a= ;p=Lab;s=Smith|"
                + Key("X400", "c=GB;a= ;p=Lab;s=Smith") + "|0",
            "2|6|" + OneOff("SMTP", "zed@else.example") + "|zed@else.example|SMTP|zed@else.example|"
                + Key("SMTP", "zed@else.example") + "|0",
            "1|Whoever|" + BinText(kept),
            "1|8|" + team + "|Lab Team|" + team + "|1",
            "2|6|" + eve + "|Eve Stone|SMTP|eve@home|" + Key("SMTP", "eve@home") + "|0",
        }));
    FreePadrlist(list);
}

TEST_F(ResolveName, StatusOfTheCall)
{
    // Ambiguity outranks an unknown name whatever their order: in that case the unknown one comes
    // first in the list. A bracketed address without an @ counts as not found, not as a bad call.
    const struct {
        const char* name;
        std::vector<SInput> in;
        HRESULT expected;
    } cases[] = {
        { "all resolved", { { MAPI_TO, "Ann", {} }, { MAPI_TO, "eve@home", {} } }, S_OK },
        { "one unknown", { { MAPI_TO, "Ann", {} }, { MAPI_TO, "Nobody", {} } }, MAPI_E_NOT_FOUND },
        { "malformed address", { { MAPI_TO, "[SMTP:zed]", {} } }, MAPI_E_NOT_FOUND },
        { "ambiguous wins over unknown", { { MAPI_TO, "Nobody", {} }, { MAPI_TO, "Bob", {} } },
            MAPI_E_AMBIGUOUS_RECIP },
        { "empty list", {}, S_OK },
    };
    for (const auto& c : cases) {
        LPADRLIST list = MakeList(c.in);
        EXPECT_EQ(m_lpAdrBook->ResolveName(0, 0, nullptr, list), c.expected) << c.name;
        FreePadrlist(list);
    }
}

TEST_F(ResolveName, DialogChoosesForNamesItCannotResolveAlone)
{
    std::vector<std::string> offered;
    tlv::mapi::AddressBookDialogs dialogs;
    dialogs.resolveName = [&](IAddrBook*, ULONG_PTR, LPCSTR lpszTitle, const ADRENTRY& entry,
                              LPSRowSet lpRows, ULONG* lpcValues, LPSPropValue* lppProps) -> HRESULT {
        // Notes what the hook was given: the title, the entry as it stood and the address of each
        // candidate, so a missing or extra call shows as a changed vector.
        std::string s = std::string(lpszTitle) + ": " + RowText(entry.cValues, entry.rgPropVals) + " ->";
        for (ULONG i = 0; i < lpRows->cRows; ++i) {
            LPSPropValue p
                = PpropFindProp(lpRows->aRow[i].lpProps, lpRows->aRow[i].cValues, PR_EMAIL_ADDRESS);
            s += std::string(" ") + (p ? p->Value.lpszA : "?");
        }
        offered.push_back(s);
        // A name without matches also reaches the hook, with no rows, so picking the last row must
        // be avoided here.
        if (lpRows->cRows == 0)
            return MAPI_E_NOT_FOUND;
        // The user picks the last candidate.
        const SRow& pick = lpRows->aRow[lpRows->cRows - 1];
        // The choice goes back as a newly allocated copy and not as a pointer into the rows.
        EXPECT_EQ(ScDupPropset(static_cast<int>(pick.cValues), pick.lpProps, nullptr, lppProps), S_OK);
        *lpcValues = pick.cValues;
        return S_OK;
    };
    tlv::mapi::SetAddressBookDialogs(dialogs);

    LPADRLIST list
        = MakeList({ { MAPI_TO, "Bob Brown", {} }, { MAPI_CC, "Nobody", {} }, { MAPI_TO, "Ann", {} } });
    // Bob Brown is settled by the pick and no longer counts as ambiguous; Nobody alone decides the
    // status. Ann resolves without help, so the hook is called twice for three names.
    EXPECT_EQ(m_lpAdrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list), MAPI_E_NOT_FOUND);
    EXPECT_EQ(offered,
        (std::vector<std::string> {
            "New Entry: 1|Bob Brown -> bob@po.example bobby@po.example", "New Entry: 2|Nobody ->" }));
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 3u);
    // The chosen row's values go into the entry, while the recipient type it had, 1, stays.
    EXPECT_EQ(entries[0],
        "1|6|" + BinText(dirId("bobby")) + "|Bob Brown|SMTP|bobby@po.example|"
            + Key("SMTP", "bobby@po.example") + "|0");
    EXPECT_EQ(entries[1], "2|Nobody");
    FreePadrlist(list);

    // Without MAPI_DIALOG the dialog is not asked.
    offered.clear();
    list = MakeList({ { MAPI_TO, "Bob Brown", {} } });
    // The hook is still installed, so it is the absence of the flag that keeps it from being
    // called.
    EXPECT_EQ(m_lpAdrBook->ResolveName(0, 0, "New Entry", list), MAPI_E_AMBIGUOUS_RECIP);
    EXPECT_TRUE(offered.empty());
    FreePadrlist(list);

    // Cancelling ends the call.
    dialogs.resolveName = [](IAddrBook*, ULONG_PTR, LPCSTR, const ADRENTRY&, LPSRowSet, ULONG*,
                              LPSPropValue*) { return MAPI_E_USER_CANCEL; };
    tlv::mapi::SetAddressBookDialogs(dialogs);
    list = MakeList({ { MAPI_TO, "Bob Brown", {} }, { MAPI_TO, "Ann", {} } });
    // The cancel code is passed on as the result, instead of the ambiguous status that declining
    // would give.
    EXPECT_EQ(m_lpAdrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list), MAPI_E_USER_CANCEL);
    FreePadrlist(list);
    // Hooks are set by a free function and not on m_lpAdrBook, so this one could otherwise cancel
    // dialogs in later tests.
    tlv::mapi::SetAddressBookDialogs({});
}

TEST_F(ResolveName, ContainersResolveTheirOwnEntries)
{
    IABContainer* lpDir = openEntry<IABContainer>(dirId(nullptr), 0, MAPI_ABCONT);
    LPADRLIST list = MakeList({ { MAPI_TO, "Cid", {} }, { MAPI_TO, "Bob", {} }, { MAPI_TO, "Eve Stone", {} },
        { MAPI_TO, "Ann", {} } });
    SizedSPropTagArray(1, tags) = { 1, { PR_DISPLAY_NAME } };
    // Laid out like a FlagList: the count, 4, then one flag for each name, so the results are read
    // from index 1 on. The last flag starts as resolved to show that such an entry is skipped.
    ULONG flags[5] = { 4, MAPI_UNRESOLVED, MAPI_UNRESOLVED, MAPI_UNRESOLVED, MAPI_RESOLVED };
    auto* lpFlags = reinterpret_cast<LPFlagList>(flags);
    // Returns S_OK although one name is ambiguous and another unknown; here the outcome of each
    // name is in its flag.
    ASSERT_EQ(lpDir->ResolveNames(LPSPROPTAGARRAY_OF(tags), 0, list, lpFlags), S_OK);
    // Eve Stone is in the personal book, which the directory container does not search, so her
    // flag stays unresolved and her entry unchanged.
    EXPECT_EQ((std::vector<ULONG>(flags + 1, flags + 5)),
        (std::vector<ULONG> { MAPI_RESOLVED, MAPI_AMBIGUOUS, MAPI_UNRESOLVED, MAPI_RESOLVED }));
    auto entries = Entries(list);
    EXPECT_EQ(entries[0].substr(0, 4), "1|6|");
    EXPECT_EQ(entries[2], "1|Eve Stone");
    EXPECT_EQ(entries[3], "1|Ann"); // flagged resolved already: left as it is
    FreePadrlist(list);
    lpDir->Release();
}

} // namespace
} // namespace tlv::mapi::abook::test
