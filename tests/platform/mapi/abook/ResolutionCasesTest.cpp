// Names as people type them, resolved by IAddrBook::ResolveName over a small post office and a
// personal address book: surnames, first names, mailbox names, addresses and prefixes of each, in
// any case; what resolves, what the resolution dialog offers (ordered by display name) and what
// stays unknown.
#include "AbTestSupport.h"

namespace tlv::mapi::abook::test {
namespace {

// Resolves one typed name at a time against mailboxes and personal entries whose names overlap on
// purpose, and turns the result into a single string that a table can hold. SetUp fills both
// sources, and resolve installs a dialog hook that notes its candidates and declines, makes a
// one-entry list, calls ResolveName and reads the entry back. The hook is set outside the address
// book object, so resolve takes it away again before it returns.
class ResolutionCases : public AddrBookFixture {
protected:
    void SetUp() override
    {
        // Comes first because the post office, the directory and the address book used below
        // belong to the base fixture.
        AddrBookFixture::SetUp();
        m_po->setMailboxes({
            { "carol", "Carol Tester", "", true },
            { "dave", "Dave Tester", "", true },
            { "erin", "Erin Tester", "", true },
            { "dmiller", "Dave Miller", "", true },
            { "jm", "Jo Marsh", "", true },
            { "qb2", "Quentin Blake", "", true },
        });
        // Follows setMailboxes so that the directory takes up the mailboxes just set.
        m_directory->Refresh();
        newEntry("Adam Tester", "SMTP", "adam.t@home.example");
        newEntry("Jo", "SMTP", "jo@home.example");
        newEntry("Lab Team");
    }

    // Resolves one name with the dialog asked (and declining); the resolved "name <address>" or
    // "list name", or the names the dialog was offered.
    std::string resolve(const char* typed, HRESULT& hr)
    {
        // The hook writes to this local by reference, so it must not stay installed after this
        // call has returned.
        std::vector<std::string> offered;
        mapi::AddressBookDialogs dialogs;
        dialogs.resolveName = [&](IAddrBook*, ULONG_PTR, LPCSTR, const ADRENTRY&, LPSRowSet lpRows, ULONG*,
                                  LPSPropValue*) -> HRESULT {
            // Names are noted in the order of the rows, so the expected strings also check the
            // sorting.
            for (ULONG i = 0; i < lpRows->cRows; ++i) {
                LPSPropValue p
                    = PpropFindProp(lpRows->aRow[i].lpProps, lpRows->aRow[i].cValues, PR_DISPLAY_NAME);
                offered.push_back(p ? p->Value.lpszA : "?");
            }
            // Declining does not hide why the name was open: "Tester" with its four candidates
            // still ends as MAPI_E_AMBIGUOUS_RECIP, and "Zed" with none as MAPI_E_NOT_FOUND.
            return MAPI_E_NOT_FOUND;
        };
        mapi::SetAddressBookDialogs(dialogs);
        LPVOID pv = nullptr;
        EXPECT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), &pv), S_OK);
        auto* list = static_cast<LPADRLIST>(pv);
        list->cEntries = 1;
        SPropValue v {};
        v.ulPropTag = PR_DISPLAY_NAME;
        v.Value.lpszA = const_cast<LPSTR>(typed);
        list->aEntries[0].ulReserved1 = 0;
        list->aEntries[0].cValues = 1;
        // The entry needs an array allocated by MAPI, as FreePadrlist frees it later; v is on the
        // stack and the typed text belongs to the caller.
        EXPECT_EQ(ScDupPropset(1, &v, nullptr, &list->aEntries[0].rgPropVals), S_OK);
        hr = m_lpAdrBook->ResolveName(0, MAPI_DIALOG, "New Entry", list);
        mapi::SetAddressBookDialogs({});
        std::string out;
        const ADRENTRY& e = list->aEntries[0];
        // An entry id is the sign that the name was resolved; an unresolved entry has none, and
        // then the offered names are reported. With no candidates the result is an empty string.
        if (PpropFindProp(e.rgPropVals, e.cValues, PR_ENTRYID)) {
            LPSPropValue name = PpropFindProp(e.rgPropVals, e.cValues, PR_DISPLAY_NAME);
            LPSPropValue address = PpropFindProp(e.rgPropVals, e.cValues, PR_EMAIL_ADDRESS);
            out = name ? name->Value.lpszA : "?";
            // A distribution list has no address, so its result is the bare name, as in "Lab
            // Team".
            if (address)
                out += std::string(" <") + address->Value.lpszA + ">";
        } else {
            for (const std::string& s : offered)
                out += (out.empty() ? "offered: " : ", ") + s;
        }
        // The values read above point into the list, so the text is built before the list is
        // freed.
        FreePadrlist(list);
        return out;
    }
};

TEST_F(ResolutionCases, TableOfTypedNames)
{
    // One of the four comes from the personal book and three from the post office, so candidates
    // of both are merged and sorted together.
    const std::string kTesters = "offered: Adam Tester, Carol Tester, Dave Tester, Erin Tester";
    // Matching starts at the beginning of a word: "Test" finds four people and "ester" none. An
    // exact name wins over prefixes: "Jo" resolves although "Jo Marsh" also begins with it, while
    // "J" is ambiguous between the two. Each typed word has to match, so "Dave M" leaves out Dave
    // Tester.
    const struct {
        const char* name;
        const char* typed;
        std::string outcome;
        HRESULT hr;
    } cases[] = {
        { "surname", "Tester", kTesters, MAPI_E_AMBIGUOUS_RECIP },
        { "prefix of a surname", "Test", kTesters, MAPI_E_AMBIGUOUS_RECIP },
        { "surname of one", "Blake", "Quentin Blake <qb2@po.example>", S_OK },
        { "first name", "Carol", "Carol Tester <carol@po.example>", S_OK },
        { "prefix of a first name", "Car", "Carol Tester <carol@po.example>", S_OK },
        { "a first name two share", "Dave", "offered: Dave Miller, Dave Tester", MAPI_E_AMBIGUOUS_RECIP },
        { "two words", "Dave Tester", "Dave Tester <dave@po.example>", S_OK },
        { "two words, the second a prefix", "Dave M", "Dave Miller <dmiller@po.example>", S_OK },
        { "mailbox", "qb2", "Quentin Blake <qb2@po.example>", S_OK },
        { "prefix of a mailbox", "dmil", "Dave Miller <dmiller@po.example>", S_OK },
        { "address", "erin@po.example", "Erin Tester <erin@po.example>", S_OK },
        { "address of the personal book", "jo@home.example", "Jo <jo@home.example>", S_OK },
        { "address before the @", "adam.t", "Adam Tester <adam.t@home.example>", S_OK },
        { "prefix of an address", "adam.t@", "Adam Tester <adam.t@home.example>", S_OK },
        { "mixed case", "cAROL tESTER", "Carol Tester <carol@po.example>", S_OK },
        { "mixed case prefix", "tEsT", kTesters, MAPI_E_AMBIGUOUS_RECIP },
        { "exact name among prefix matches", "Jo", "Jo <jo@home.example>", S_OK },
        { "prefix of both", "J", "offered: Jo, Jo Marsh", MAPI_E_AMBIGUOUS_RECIP },
        { "distribution list", "Lab", "Lab Team", S_OK },
        { "word of a distribution list", "team", "Lab Team", S_OK },
        { "no match", "Zed", "", MAPI_E_NOT_FOUND },
        { "inside a word", "ester", "", MAPI_E_NOT_FOUND },
        { "domain of an address", "po.example", "", MAPI_E_NOT_FOUND },
        { "longer than the name", "Carol Testers", "", MAPI_E_NOT_FOUND },
    };
    for (const auto& c : cases) {
        HRESULT hr = S_OK;
        // resolve sets hr as it runs, so the status is checked in a statement of its own
        // afterwards.
        EXPECT_EQ(resolve(c.typed, hr), c.outcome) << c.name;
        EXPECT_EQ(hr, c.hr) << c.name;
    }
}

} // namespace
} // namespace tlv::mapi::abook::test
