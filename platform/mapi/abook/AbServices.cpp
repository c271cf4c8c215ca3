// The address-book services' create and logon hooks and the session's address-book factory.
#include "mapi/abook/AbServices.h"

#include "mapi/abook/LdapService.h"
#include "mapi/abook/detail/AbAddrBook.h"
#include "mapi/abook/detail/DirectoryProvider.h"
#include "mapi/abook/detail/PabProvider.h"

#include <cstdio>

namespace tlv::mapi::abook {

namespace {

// Connects the address book to the MAPI layer: hooks that create and log on the directory and
// personal address book services, and a factory that joins their sessions into one address book.
// The create hooks write settings into the service, which the logon hooks later read back to build
// a provider. The mailbox source factory held here is shared by the whole process and consulted at
// each directory logon, so replacing it affects later logons only.
MailboxSourceFactory& Factory()
{
    static MailboxSourceFactory s_factory;
    return s_factory;
}

// FNV-1a over the name, spread over 16 bytes.
Uid DerivedUid(const std::string& name)
{
    Uid uid {};
    std::uint64_t h = 1469598103934665603ULL;
    // The hash runs on from one byte to the next instead of restarting, and the text hashed ends
    // in 'a' for byte 0 through 'p' for byte 15. The prefix and this order are part of the result:
    // changing either gives the same profile name a different identifier, and entry identifiers
    // already stored under the old one no longer match.
    for (std::size_t i = 0; i < 16; ++i) {
        for (char c : "telvane.directory:" + name + static_cast<char>('a' + i)) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        // The top byte is taken because multiplication carries changes upwards, so the high bits
        // are the best mixed.
        uid[i] = static_cast<std::uint8_t>(h >> 56);
    }
    return uid;
}

std::string OwnMailbox(const mapi::ProfileConfig& profile, const mapi::ServiceConfig& service)
{
    // The service's own setting goes before the profile's, which is only the default.
    return service.Get("Mailbox", profile.Get("Mailbox"));
}

HRESULT CreateDirectoryService(const mapi::ProfileConfig& profile, mapi::ServiceConfig& service)
{
    // The identifier stays with the service, so entry identifiers kept in messages stay valid.
    service.settings["Uid"] = UidToHex(mapi::GenerateUid().ab);
    // Without a profile mailbox the setting is left out, so a mailbox given to the profile later
    // is still found by OwnMailbox.
    if (!profile.Get("Mailbox").empty())
        service.settings["Mailbox"] = profile.Get("Mailbox");
    return S_OK;
}

HRESULT LogonDirectory(const mapi::LogonContext& context, std::shared_ptr<mapi::ProviderSession>& session)
{
    std::shared_ptr<IMailboxSource> source;
    if (Factory()) {
        // A failing factory ends the logon with its own error and leaves session unset.
        if (HRESULT hr = Factory()(context.profile, context.service, source); FAILED(hr))
            return hr;
    } else {
        Uid uid {};
        if (!HexToUid(context.service.Get("Uid"), uid)) {
            // A hand-written profile without one still logs on, with an identifier that stays the
            // same for the profile's name.
            mapi::Diagnostic("Address book: the directory service of profile '" + context.profile.name
                + "' has no valid Uid setting; one is derived from the profile name");
            // Replaces all 16 bytes, including those HexToUid may have written before it met a bad
            // digit.
            uid = DerivedUid(context.profile.name);
        }
        auto memory = std::make_shared<CMemoryMailboxSource>(uid,
            context.service.Get("PostOfficeName", "Post Office"), context.service.Get("Domain", "localhost"));
        std::string mailbox = OwnMailbox(context.profile, context.service);
        // With no mailbox configured the directory starts empty; without a DisplayName the mailbox
        // name is shown instead.
        if (!mailbox.empty())
            memory->addMailbox({ mailbox, context.profile.Get("DisplayName", mailbox), "", true });
        source = memory;
    }
    session = std::make_shared<CDirectoryProvider>(source, OwnMailbox(context.profile, context.service));
    return S_OK;
}

HRESULT CreatePabService(const mapi::ProfileConfig& profile, mapi::ServiceConfig& service)
{
    std::string path = mapi::ProfileDataDir(profile.name) + "/addressbook.db";
    std::unique_ptr<CPabDatabase> db;
    PabStatus st = CPabDatabase::Create(path, "Personal Address Book", db);
    if (st == PabStatus::Exists) {
        // A book left by an earlier profile of this name is used as it is, if it is one.
        st = CPabDatabase::Open(path, db);
    }
    if (st != PabStatus::Ok) {
        mapi::Diagnostic("Address book: cannot create " + path + ": " + PabStatusText(st));
        return HrFromPab(st);
    }
    // Recorded only on success, since LogonPab finds the book by this path; the database opened
    // here closes on return.
    service.settings["File"] = path;
    return S_OK;
}

HRESULT LogonPab(const mapi::LogonContext& context, std::shared_ptr<mapi::ProviderSession>& session)
{
    std::string path = context.service.Get("File");
    std::unique_ptr<CPabDatabase> db;
    if (PabStatus st = CPabDatabase::Open(path, db); st != PabStatus::Ok) {
        mapi::SetLastLogonErrorText("the address book " + path + " cannot be opened: " + PabStatusText(st));
        mapi::Diagnostic("Address book: cannot open " + path + ": " + PabStatusText(st));
        return HrFromPab(st);
    }
    auto pab = std::make_shared<CPabProvider>(std::move(db));
    // Until the session's address book exists (a spooler may never open one), list members of
    // other providers are shown through the session.
    pab->SetPeerLookup(SessionLookup(context.lpSession));
    session = pab;
    return S_OK;
}

HRESULT MakeAddressBook(
    IMAPISession*, const std::vector<std::shared_ptr<mapi::ProviderSession>>& services, LPADRBOOK* lppAdrBook)
{
    std::vector<std::shared_ptr<CAbProvider>> providers;
    // Sessions that are not address-book providers are skipped, and the others keep their order.
    for (const auto& s : services)
        if (auto p = std::dynamic_pointer_cast<CAbProvider>(s))
            providers.push_back(std::move(p));
    return CAbAddrBook::Create(std::move(providers), lppAdrBook);
}

} // namespace

void SetMailboxSourceFactory(MailboxSourceFactory factory)
{
    // An empty factory brings back the in-memory directory.
    Factory() = std::move(factory);
}

void RegisterAddressBookService(const char* name, const char* displayName, bool fDefault,
    decltype(mapi::ServiceProvider::createService) createService,
    decltype(mapi::ServiceProvider::logon) logon)
{
    mapi::ServiceProvider p;
    p.name = name;
    p.kind = mapi::ServiceKind::AddressBook;
    p.displayName = displayName;
    p.fDefaultService = fDefault;
    p.createService = std::move(createService);
    p.logon = std::move(logon);
    mapi::RegisterServiceProvider(std::move(p));
}

void RegisterAddressBookProviders()
{
    RegisterAddressBookService(
        kDirectoryProviderName, "Post Office Directory", true, CreateDirectoryService, LogonDirectory);
    RegisterAddressBookService(kPabProviderName, "Personal Address Book", true, CreatePabService, LogonPab);
    RegisterLdapProvider();
    mapi::SetAddressBookFactory(MakeAddressBook);
}

} // namespace tlv::mapi::abook
