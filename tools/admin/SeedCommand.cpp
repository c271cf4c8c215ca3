// telvane-admin seed: fills a folder with generated messages through the store's own interfaces
// (CreateMessage, SetProps, ModifyRecipients, CreateAttach, SaveChanges), a batch of messages per
// store transaction, with progress on standard error.
#include "AdminSession.h"
#include "Commands.h"
#include "FolderPath.h"
#include "Progress.h"
#include "PropCheck.h"
#include "Report.h"
#include "SeedGenerator.h"

#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/Transport.h"
#include "mapi/store/StoreBatch.h"

#include <chrono>
#include <cstring>

namespace tlv::admin {
namespace {

namespace po = tlv::mapi::postoffice;
namespace store = tlv::mapi::store;

// Messages per store transaction: large enough that commits cost little, small enough that other
// processes wait for the store only briefly.
constexpr std::uint64_t kBatchSize = 2000;

FILETIME ToFileTime(std::int64_t unixSeconds)
{
    // FILETIME counts 100-nanosecond ticks from 1601, hence ten million per second plus the
    // distance from 1601 to 1970. Unix time 1 becomes 116444736010000000, which is then split into
    // its low and high 32 bits.
    std::uint64_t ticks = static_cast<std::uint64_t>(unixSeconds) * 10000000ULL + 116444736000000000ULL;
    return { static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32) };
}

struct SOwner {
    std::string name, address;
};

// The profile's own user, the To recipient of every seeded message.
SOwner OwnerOf(AdminSession& session)
{
    // The sources run from weakest to strongest, each overwriting the one before: the profile
    // name, then the post office mailbox, then the address book identity. A source that fails
    // leaves the earlier values standing, so the function itself reports no error.
    SOwner owner { session.ProfileName(), "" };
    // Without an identity in the address book, the post office's record of the profile's mailbox.
    mapi::ProfileFile file;
    if (SUCCEEDED(file.Load()))
        if (const mapi::ProfileConfig* p = file.Find(session.ProfileName()))
            for (const mapi::ServiceConfig& s : p->services) {
                std::unique_ptr<po::CPostOffice> office;
                po::SMailboxInfo box;
                // The three tests run in order: only a post office service is opened, and only an
                // opened office is searched. If several services match, the last one wins.
                if (s.provider == po::kPostOfficeProviderName
                    && po::CPostOffice::Open(s.Get(po::kFolderSetting), office)
                    && office->FindMailbox(s.Get(po::kMailboxSetting), box))
                    owner = { box.displayName, box.address };
            }
    ULONG cb = 0;
    MapiBuffer<ENTRYID> eid;
    IAddrBook* book = nullptr;
    // The book is fetched only once an identity is known. If either is missing, the owner found so
    // far is kept.
    if (SUCCEEDED(session.Session()->QueryIdentity(&cb, eid.put())) && (book = session.AddressBook())) {
        ULONG type = 0;
        ComPtr<IMAPIProp> user;
        if (SUCCEEDED(book->OpenEntry(cb, eid.get(), nullptr, 0, &type, user.putUnknown()))) {
            SizedSPropTagArray(2, tags) = { 2, { PR_DISPLAY_NAME, PR_EMAIL_ADDRESS } };
            ULONG c = 0;
            MapiBuffer<SPropValue> v;
            // GetProps can succeed with a warning and put an error-typed tag in the place of a
            // property it lacks. Each tag is therefore checked before its string is read, and the
            // name may come from here while the address stays that of the mailbox.
            if (SUCCEEDED(user->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, v.put())) && c == 2) {
                if (v[0].ulPropTag == PR_DISPLAY_NAME)
                    owner.name = v[0].Value.lpszA;
                if (v[1].ulPropTag == PR_EMAIL_ADDRESS)
                    owner.address = v[1].Value.lpszA;
            }
        }
    }
    return owner;
}

// One recipient entry of a static address list: values point into strings the caller keeps.
struct SRecipientValues {
    SPropValue v[4] {};
};

// Stores pointers and copies no text, so both strings must live until ModifyRecipients has
// returned. The const_casts are there because lpszA is not a pointer to const.
void FillRecipient(SRecipientValues& r, LONG type, const std::string& name, const std::string& address)
{
    r.v[0].ulPropTag = PR_RECIPIENT_TYPE;
    r.v[0].Value.l = type;
    r.v[1].ulPropTag = PR_DISPLAY_NAME;
    r.v[1].Value.lpszA = const_cast<char*>(name.c_str());
    r.v[2].ulPropTag = PR_ADDRTYPE;
    r.v[2].Value.lpszA = const_cast<char*>("SMTP");
    r.v[3].ulPropTag = PR_EMAIL_ADDRESS;
    r.v[3].Value.lpszA = const_cast<char*>(address.c_str());
}

// Builds one message in the order properties, recipients, attachments, save. On failure it fills
// error with the text Seed prints and returns a failing code; the message is then released without
// having been saved.
HRESULT SaveOne(IMAPIFolder* folder, const SSeedMessage& m, const SOwner& owner, std::string& error)
{
    ComPtr<IMessage> msg;
    HRESULT hr = folder->CreateMessage(nullptr, 0, msg.put());
    if (FAILED(hr)) {
        error = "a message cannot be made in the folder";
        return hr;
    }
    // The block below fills 17 of these 18 slots. The set helper does not check the bound, so the
    // array must grow with any properties added beyond the one spare slot.
    SPropValue v[18] {};
    ULONG c = 0;
    // Returns the slot it has just tagged, so that each line can write the union member that fits
    // the tag's type. The strings are borrowed from m and owner, which outlive the call that sets
    // them.
    auto set = [&](ULONG tag) -> SPropValue& {
        v[c].ulPropTag = tag;
        return v[c++];
    };
    set(PR_MESSAGE_CLASS).Value.lpszA = const_cast<char*>("IPM.Note");
    set(PR_SUBJECT).Value.lpszA = const_cast<char*>(m.subject.c_str());
    set(PR_BODY).Value.lpszA = const_cast<char*>(m.body.c_str());
    set(PR_SENDER_NAME).Value.lpszA = const_cast<char*>(m.senderName.c_str());
    set(PR_SENDER_EMAIL_ADDRESS).Value.lpszA = const_cast<char*>(m.senderAddress.c_str());
    set(PR_SENDER_ADDRTYPE).Value.lpszA = const_cast<char*>("SMTP");
    set(PR_SENT_REPRESENTING_NAME).Value.lpszA = const_cast<char*>(m.senderName.c_str());
    set(PR_SENT_REPRESENTING_EMAIL_ADDRESS).Value.lpszA = const_cast<char*>(m.senderAddress.c_str());
    set(PR_MESSAGE_DELIVERY_TIME).Value.ft = ToFileTime(m.deliveryTime);
    set(PR_CLIENT_SUBMIT_TIME).Value.ft = ToFileTime(m.submitTime);
    set(PR_PRIORITY).Value.l = m.priority;
    set(PR_IMPORTANCE).Value.l = m.importance;
    set(PR_SENSITIVITY).Value.l = m.sensitivity;
    set(PR_MESSAGE_FLAGS).Value.l = m.read ? MSGFLAG_READ : 0;
    set(PR_RECEIVED_BY_NAME).Value.lpszA = const_cast<char*>(owner.name.c_str());
    set(PR_RECEIVED_BY_EMAIL_ADDRESS).Value.lpszA = const_cast<char*>(owner.address.c_str());
    set(PR_MESSAGE_TO_ME).Value.b = TRUE;
    std::string problem;
    if (FAILED(hr = HrSetPropsChecked(msg.get(), c, v, problem))) {
        error
            = "the message's properties cannot be set" + (problem.empty() ? "" : ": not stored: " + problem);
        return hr;
    }

    // The owner is the one To recipient and takes index 0, so m.cc[i] goes to values[i + 1]. Three
    // copy recipients make four entries.
    const ULONG cRecips = 1 + static_cast<ULONG>(m.cc.size());
    std::vector<SRecipientValues> values(cRecips);
    // The list lives in a plain byte vector sized for its entries, and its values sit in the other
    // vector. Both are released by their destructors, so this list must not go to FreePadrlist.
    std::vector<BYTE> listBytes(CbNewADRLIST(cRecips));
    auto* list = reinterpret_cast<LPADRLIST>(listBytes.data());
    list->cEntries = cRecips;
    FillRecipient(values[0], MAPI_TO, owner.name, owner.address);
    for (size_t i = 0; i < m.cc.size(); ++i)
        FillRecipient(values[i + 1], MAPI_CC, m.cc[i].first, m.cc[i].second);
    for (ULONG i = 0; i < cRecips; ++i)
        list->aEntries[i] = { 0, 4, values[i].v };
    // A warning also counts as failure here, since it can mean that some recipients were not
    // taken. It is turned into MAPI_E_CALL_FAILED because Seed tests the result with FAILED, which
    // a warning would pass.
    if ((hr = msg->ModifyRecipients(0, list)) != S_OK) {
        error = "the message's recipients cannot be set";
        return FAILED(hr) ? hr : MAPI_E_CALL_FAILED;
    }

    for (const SSeedAttachment& a : m.attachments) {
        ULONG num = 0;
        ComPtr<IAttach> attach;
        if (FAILED(hr = msg->CreateAttach(nullptr, 0, &num, attach.put()))) {
            error = "an attachment cannot be made";
            return hr;
        }
        SPropValue av[5] {};
        av[0].ulPropTag = PR_ATTACH_METHOD;
        av[0].Value.l = ATTACH_BY_VALUE;
        av[1].ulPropTag = PR_ATTACH_LONG_FILENAME;
        av[1].Value.lpszA = const_cast<char*>(a.filename.c_str());
        av[2].ulPropTag = PR_DISPLAY_NAME;
        av[2].Value.lpszA = const_cast<char*>(a.filename.c_str());
        av[3].ulPropTag = PR_RENDERING_POSITION;
        // A position of -1 marks the attachment as having no place in the message text.
        av[3].Value.l = -1;
        av[4].ulPropTag = PR_ATTACH_DATA_BIN;
        // The length is passed explicitly, so the data does not depend on a terminating NUL. The
        // bytes still belong to a.data.
        av[4].Value.bin = { static_cast<ULONG>(a.data.size()),
            reinterpret_cast<LPBYTE>(const_cast<char*>(a.data.data())) };
        // SaveChanges on the attachment runs only when its properties were set. It commits the
        // attachment into the open message; the message's own SaveChanges at the end makes it
        // lasting, so that call has to come last.
        if (FAILED(hr = HrSetPropsChecked(attach.get(), 5, av, problem))
            || FAILED(hr = attach->SaveChanges(0))) {
            error = "an attachment cannot be saved" + (problem.empty() ? "" : ": not stored: " + problem);
            return hr;
        }
    }
    if (FAILED(hr = msg->SaveChanges(0)))
        error = "a message cannot be saved";
    return hr;
}

int Seed(const ParsedArgs& args)
{
    const std::uint64_t count = args.GetCount("count", 0);
    const std::uint64_t seed = args.GetCount("seed", 1);
    // The runtime is declared before the session, so it is destroyed after it: the session and its
    // interfaces are released while the messaging subsystem is still running.
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    ComPtr<IMAPIFolder> folder;
    if (int rc = OpenFolderOrFail(session, args.Get("folder"), FolderOpen::CreateMissing, folder))
        return rc;
    HRESULT hr = S_OK;
    std::string error;
    const SOwner owner = OwnerOf(session);

    // The constructor builds the whole text corpus, which is why it stands outside the loop and
    // ahead of the clock. The one message object is reused, as Next resets it each time.
    SeedGenerator generator(seed);
    SSeedMessage message;
    Progress progress("messages", count);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t done = 0;
    while (done < count) {
        // Each pass opens one batch and must close it, with true to commit or false to give it up.
        // A count of 0 skips the loop, though the folder has already been opened or made.
        if (FAILED(hr = store::HrBeginStoreBatch(session.Store())))
            return FailHr("the store cannot start a batch after " + std::to_string(done) + " messages", hr);
        // The last batch may be shorter: a count of 4500 gives batches ending at 2000, 4000 and
        // 4500.
        const std::uint64_t end = std::min(count, done + kBatchSize);
        for (; done < end; ++done) {
            generator.Next(message);
            if (FAILED(hr = SaveOne(folder.get(), message, owner, error))) {
                // Ends the batch without committing, so the messages already saved in it are
                // dropped with the failed one.
                store::HrEndStoreBatch(session.Store(), false);
                // Here done is the zero-based index of the failed message. With done at 4100, the
                // text names message 4101 and says that 4100 - 100 = 4000 are kept, which is where
                // its batch began.
                return FailHr(error + " (message " + std::to_string(done + 1) + "; the "
                        + std::to_string(done - done % kBatchSize) + " before its batch are kept)",
                    hr);
            }
            progress.Update(done + 1);
        }
        // By now done equals end, and the failure text works back to the first message of the
        // batch. For an end of 4500, 4499 % 2000 is 499, so it reports messages 4001 to 4500; for
        // 4000 it reports 2001 to 4000.
        if (FAILED(hr = store::HrEndStoreBatch(session.Store(), true)))
            return FailHr("the store cannot commit messages " + std::to_string(done - (end - 1) % kBatchSize)
                    + " to " + std::to_string(end),
                hr);
        // Other sessions' changes and notifications wait for the pump.
        PumpOnce();
    }
    progress.Finish(done);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[200];
    // The casts match %llu whatever type std::uint64_t is on the platform. The test on seconds
    // avoids a division by zero when the clock shows no time passed.
    std::snprintf(line, sizeof line, "Added %llu messages to '%s' in %.1f s (%.0f messages/s)\n",
        static_cast<unsigned long long>(done), args.Get("folder").c_str(), seconds,
        seconds > 0 ? done / seconds : 0.0);
    Print(line);
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> SeedCommands()
{
    // The option names are the keys Seed looks up. The help text repeats values held elsewhere:
    // the default seed of 1, the batch size in kBatchSize, and the years set by kFirstTime and
    // kLastTime. Change them together.
    return { { "seed", "Fill a folder with realistic generated messages.", {},
        {
            { "profile", OptKind::Value, "NAME", "the profile whose store is filled", true },
            { "folder", OptKind::Value, "PATH", "the folder, made when missing (e.g. Projects/2026)", true },
            { "count", OptKind::Value, "N", "how many messages to add", true, {}, ValueType::Count },
            { "seed", OptKind::Value, "S",
                "the seed of the generator (default 1): the same seed gives the same messages", false, {},
                ValueType::Count },
        },
        Seed,
        "Messages come from varied senders over the years 2018 to 2026, with bodies of realistic sizes; "
        "some carry attachments and some are unread. They are saved in batches of 2000 per store "
        "transaction; progress goes to standard error." } };
}

} // namespace tlv::admin
