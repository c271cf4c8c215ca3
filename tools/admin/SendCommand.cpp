// telvane-admin send: composes a message as the program's form does (recipients checked against
// the address book, options and report requests, attachments by value), submits it and runs the
// spooler until the message has left the Outbox.
#include "AdminSession.h"
#include "Commands.h"
#include "InputFile.h"
#include "Names.h"
#include "PropCheck.h"
#include "Report.h"
#include "Resolve.h"

#include "mapi/postoffice/Transport.h"

#include <chrono>
#include <filesystem>

namespace tlv::admin {
namespace {

namespace fs = std::filesystem;

// The values the program's Options dialog writes: the index of the chosen button.
LONG LevelIndex(const std::string& level)
{
    // Any other text, "normal" included, gives 1. The option table restricts what can be typed, so
    // a level added there needs a case here or it would be sent as normal.
    return level == "low" ? 0 : level == "high" ? 2 : 1;
}
LONG SensitivityIndex(const std::string& s)
{
    // The numbers follow the order of the choices in the option table, and anything unmatched
    // gives 0, which is normal.
    return s == "personal" ? 1 : s == "private" ? 2 : s == "confidential" ? 3 : 0;
}

// The message text of --body-file: a regular file without NUL bytes (the store keeps text up to
// its first NUL, so one would cut the message short without a word).
int ReadBodyFile(const std::string& path, std::string& body)
{
    CInputFile file;
    std::string why;
    // Reading is tried only after a successful open, and both calls share why, so the message
    // carries the reason of the step that failed.
    if (!file.Open(path, why) || !file.ReadAll(body, why))
        return Fail("the body file " + Quoted(path) + " cannot be read: " + why);
    if (size_t nul = body.find('\0'); nul != std::string::npos)
        return Fail("the body file " + Quoted(path) + " holds a NUL byte (at byte " + std::to_string(nul)
            + "); a message text cannot contain one");
    return kExitOk;
}

HRESULT AddAttachment(IMessage* lpMessage, const std::string& path, std::string& error)
{
    CInputFile in;
    std::string why;
    // The file is opened before CreateAttach, so an unreadable path adds no attachment to the
    // message.
    if (!in.Open(path, why)) {
        error = "the attachment " + Quoted(path) + " is not a readable file: " + why;
        return MAPI_E_NOT_FOUND;
    }
    ULONG num = 0;
    ComPtr<IAttach> attach;
    HRESULT hr = lpMessage->CreateAttach(nullptr, 0, &num, attach.put());
    if (FAILED(hr)) {
        error = "an attachment cannot be made";
        return hr;
    }
    // Only the last part of the path goes into the message: "/home/ann/plan.pdf" is attached as
    // "plan.pdf". The string must stay alive until the properties are set, as v points into it.
    const std::string name = fs::path(path).filename().string();
    SPropValue v[5] {};
    v[0].ulPropTag = PR_ATTACH_METHOD;
    v[0].Value.l = ATTACH_BY_VALUE;
    v[1].ulPropTag = PR_ATTACH_FILENAME;
    v[1].Value.lpszA = const_cast<char*>(name.c_str());
    v[2].ulPropTag = PR_ATTACH_LONG_FILENAME;
    v[2].Value.lpszA = const_cast<char*>(name.c_str());
    v[3].ulPropTag = PR_DISPLAY_NAME;
    v[3].Value.lpszA = const_cast<char*>(name.c_str());
    v[4].ulPropTag = PR_RENDERING_POSITION;
    v[4].Value.l = -1;
    std::string problem;
    if (FAILED(hr = HrSetPropsChecked(attach.get(), 5, v, problem))) {
        error = "the attachment " + Quoted(name) + " cannot be described"
            + (problem.empty() ? "" : ": not stored: " + problem);
        return hr;
    }
    ComPtr<IStream> stream;
    // The data is written through a stream, so a large file is never held in memory whole. If the
    // stream cannot be opened, hr carries the failure past the loop, Commit and SaveChanges to the
    // error text at the end.
    hr = attach->OpenProperty(
        PR_ATTACH_DATA_BIN, &IID_IStream, STGM_WRITE, MAPI_CREATE | MAPI_MODIFY, stream.putUnknown());
    std::vector<char> buf(64 * 1024);
    while (SUCCEEDED(hr)) {
        long n = in.Read(buf.data(), buf.size());
        // A negative count is a read error and zero is the end of the file. Both leave the loop,
        // but only the first sets hr, so a file that breaks off midway is not saved as if it were
        // complete. An empty file ends at once with success.
        if (n < 0)
            hr = MAPI_E_DISK_ERROR;
        if (n <= 0)
            break;
        ULONG written = 0;
        hr = stream->Write(buf.data(), static_cast<ULONG>(n), &written);
        // A write that succeeds but takes fewer bytes than given is treated as a failure, since
        // the rest of the block would otherwise be lost.
        if (SUCCEEDED(hr) && written != static_cast<ULONG>(n))
            hr = MAPI_E_DISK_ERROR;
    }
    if (SUCCEEDED(hr))
        hr = stream->Commit(0);
    // The stream is released after its commit and before the attachment is saved, so that no open
    // stream on the data remains when SaveChanges runs.
    stream.reset();
    if (SUCCEEDED(hr))
        hr = attach->SaveChanges(0);
    if (FAILED(hr))
        error = "the file " + Quoted(path) + " cannot be attached";
    return hr;
}

// Whether the Outbox still holds the message.
bool InOutbox(const AdminSession& session, const std::vector<BYTE>& eid)
{
    ComPtr<IMAPIFolder> outbox;
    ComPtr<IMAPITable> table;
    RowSet rows;
    SizedSPropTagArray(1, cols) = { 1, { PR_ENTRYID } };
    // If the Outbox cannot be read, the answer is true. Send takes false as proof that the message
    // has left, so an error here must not look like a departure; the next poll simply tries again.
    if (FAILED(session.OpenFolder(session.Folders().outbox, outbox))
        || FAILED(outbox->GetContentsTable(0, table.put()))
        || FAILED(HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, rows.put())))
        return true;
    for (ULONG i = 0; i < rows.size(); ++i) {
        // One column was asked for, so it is at index 0. The tag is checked because a row without
        // the property carries an error value there.
        const SPropValue& p = rows[i].lpProps[0];
        ULONG same = FALSE;
        if (p.ulPropTag == PR_ENTRYID
            && SUCCEEDED(session.Store()->CompareEntryIDs(p.Value.bin.cb,
                reinterpret_cast<LPENTRYID>(p.Value.bin.lpb), static_cast<ULONG>(eid.size()),
                reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(eid.data())), 0, &same))
            && same)
            return true;
    }
    return false;
}

std::string RecipientLine(const ADRENTRY& e)
{
    std::string name, address;
    LONG type = MAPI_TO;
    for (ULONG i = 0; i < e.cValues; ++i) {
        const SPropValue& p = e.rgPropVals[i];
        if (p.ulPropTag == PR_DISPLAY_NAME)
            name = p.Value.lpszA;
        else if (p.ulPropTag == PR_EMAIL_ADDRESS)
            address = p.Value.lpszA;
        else if (p.ulPropTag == PR_RECIPIENT_TYPE)
            type = p.Value.l;
    }
    // An entry without a recipient type, or with an unknown one, is shown as To.
    const char* kind = type == MAPI_CC ? "Cc" : type == MAPI_BCC ? "Bcc" : "To";
    return std::string("  ") + kind + ": " + name
        + (address.empty() || address == name ? "" : " <" + address + ">") + "\n";
}

int Send(const ParsedArgs& args)
{
    // The checks from here to the attachment loop need no messaging subsystem, so a wrong command
    // line or file stops the command before a session or a message exists.
    if (args.Has("body") && args.Has("body-file"))
        return UsageError("send", "give --body or --body-file, not both");
    std::vector<STypedRecipient> typed;
    for (const auto& [option, type] : { std::pair { "to", MAPI_TO }, { "cc", MAPI_CC }, { "bcc", MAPI_BCC } })
        for (const std::string& list : args.All(option))
            for (const std::string& name : SplitRecipientList(list))
                typed.push_back({ name, type });
    // An option can be present and still name nobody, as with --to ",", because SplitRecipientList
    // drops empty items.
    if (typed.empty())
        return UsageError("send", "no recipient: --to names none");
    std::string body = args.Get("body");
    if (args.Has("body-file"))
        if (int rc = ReadBodyFile(args.Get("body-file"), body))
            return rc;
    // A trial open of each file, so that a bad path is reported before anything is created.
    // AddAttachment opens the files again later and can still fail if one has changed in between.
    for (const std::string& path : args.All("attach")) {
        CInputFile file;
        std::string why;
        if (!file.Open(path, why))
            return Fail("the attachment " + Quoted(path) + " is not a readable file: " + why);
    }

    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    IAddrBook* book = session.AddressBook();
    if (!book)
        return kExitError;

    LPADRLIST lpList = nullptr;
    std::vector<SUnresolved> unresolved;
    HRESULT hr = HrResolveRecipients(book, typed, &lpList, unresolved);
    if (FAILED(hr)) {
        // An empty list means that the failure did not come from a name the dialog was asked
        // about, so the status code is reported instead of a list of names.
        if (unresolved.empty())
            return FailHr("the recipients cannot be checked", hr);
        std::string msg = "the recipients cannot all be resolved:";
        for (const SUnresolved& u : unresolved) {
            msg += "\n  " + Quoted(u.text) + " is "
                + (u.candidates.empty() ? "unknown" : "ambiguous; it matches:");
            for (const std::string& c : u.candidates)
                msg += "\n    " + c;
        }
        return Fail(msg);
    }
    // From here the list is freed on every return path. It stays in use to the end, for
    // ModifyRecipients and then for the lines printed about each recipient.
    std::unique_ptr<ADRLIST, void (*)(LPADRLIST)> list(lpList, FreePadrlist);

    ComPtr<IMAPIFolder> outbox;
    ComPtr<IMessage> message;
    if (FAILED(hr = session.OpenFolder(session.Folders().outbox, outbox))
        || FAILED(hr = outbox->CreateMessage(nullptr, 0, message.put())))
        return FailHr("a message cannot be made in the Outbox", hr);

    const std::string subject = args.Get("subject");
    const bool saveCopy = args.Has("save-copy");
    // Holds the bytes that PR_SENTMAIL_ENTRYID points to, so it must live until the properties are
    // set. Without --save-copy it is empty and the property is written with a length of 0.
    std::vector<BYTE> sent = saveCopy ? session.Folders().sentMail : std::vector<BYTE> {};
    std::vector<SPropValue> v;
    // The reference returned is good only until the next call, because push_back may move the
    // elements. Each line below therefore writes its value at once and keeps no reference.
    auto add = [&v](ULONG tag) -> SPropValue& {
        v.push_back(SPropValue {});
        v.back().ulPropTag = tag;
        return v.back();
    };
    add(PR_MESSAGE_CLASS).Value.lpszA = const_cast<char*>("IPM.Note");
    add(PR_SUBJECT).Value.lpszA = const_cast<char*>(subject.c_str());
    add(PR_BODY).Value.lpszA = const_cast<char*>(body.c_str());
    add(PR_PRIORITY).Value.l = LevelIndex(args.Get("priority", "normal"));
    add(PR_IMPORTANCE).Value.l = LevelIndex(args.Get("importance", "normal"));
    add(PR_SENSITIVITY).Value.l = SensitivityIndex(args.Get("sensitivity", "normal"));
    add(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED).Value.b = args.Has("delivery-report");
    // This option is phrased as a refusal, so its presence is inverted: a non-delivery report is
    // requested unless the user declines it.
    add(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED).Value.b = !args.Has("no-non-delivery-report");
    add(PR_READ_RECEIPT_REQUESTED).Value.b = args.Has("read-receipt");
    add(PR_NON_RECEIPT_NOTIFICATION_REQUESTED).Value.b = args.Has("non-receipt");
    add(PR_CONTENT_RETURN_REQUESTED).Value.b = args.Has("return-content");
    add(PR_SENTMAIL_ENTRYID).Value.bin = { static_cast<ULONG>(sent.size()), sent.data() };
    // With no copy wanted, the message is marked for deletion once it has been submitted.
    if (!saveCopy)
        add(PR_DELETE_AFTER_SUBMIT).Value.b = TRUE;
    std::string problem;
    if (FAILED(hr = HrSetPropsChecked(message.get(), static_cast<ULONG>(v.size()), v.data(), problem)))
        return FailHr("the message's properties cannot be set"
                + (problem.empty() ? std::string() : ": not stored: " + problem),
            hr);
    // Anything but S_OK stops the command, warnings included, so that a message is not submitted
    // with only some of its recipients. A warning is reported as MAPI_E_CALL_FAILED.
    if ((hr = message->ModifyRecipients(0, list.get())) != S_OK)
        return FailHr("the message's recipients cannot be set", FAILED(hr) ? hr : MAPI_E_CALL_FAILED);
    for (const std::string& path : args.All("attach")) {
        std::string error;
        if (FAILED(hr = AddAttachment(message.get(), path, error)))
            return FailHr(error, hr);
    }
    // Saved and submitted in one step: a command killed before it leaves no draft behind.
    if (FAILED(hr = message->SubmitMessage(0)))
        return FailHr("the message cannot be submitted", hr);
    // The identifier is copied before the message is released, since the Outbox polling and the
    // withdrawal below both need it afterwards.
    std::vector<BYTE> eid = BinaryProp(message.get(), PR_ENTRYID);
    message.reset();

    // The spooler hands the message to the post office from the session pump.
    bool left = session.PumpUntil([&] { return !InOutbox(session, eid); }, std::chrono::seconds(10));
    std::string note;
    if (!left) {
        // A failure reported must stay one: the message is taken back, or it was delivered.
        hr = tlv::mapi::postoffice::HrWithdrawSubmission(
            session.Store(), static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()));
        // A successful withdrawal means the message is out of the queue, so the command can report
        // a failure without the message going out later.
        if (SUCCEEDED(hr))
            return Fail("the message " + Quoted(subject) + " was not sent: the post office did not take it");
        // MAPI_E_UNABLE_TO_ABORT means it is too late to take the message back, so the command
        // goes on to report it as sent, with a note. Any other code leaves the outcome open, and
        // the text says so.
        if (hr != MAPI_E_UNABLE_TO_ABORT)
            return FailHr("the message " + Quoted(subject)
                    + " could not be sent and could not be taken back from the Outbox; it may be sent later",
                hr);
        note = "  (still in the Outbox until the spooler can put it away)\n";
    }
    std::string out = "Sent " + Quoted(subject) + "\n" + note;
    // Prints the resolved entries and not the typed text, so the user sees whom each name was
    // matched to.
    for (ULONG i = 0; i < list->cEntries; ++i)
        out += RecipientLine(list->aEntries[i]);
    Print(out);
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> SendCommands()
{
    // Shared by priority and importance. These strings must match those LevelIndex compares, and
    // the option names below are the keys Send looks up.
    const std::vector<std::string> levels { "low", "normal", "high" };
    return { {
        "send",
        "Send a message from a profile through its post office.",
        {},
        {
            { "profile", OptKind::Value, "NAME", "the sending profile", true },
            { "to", OptKind::List, "NAMES", "recipients: names or addresses, comma-separated", true },
            { "cc", OptKind::List, "NAMES", "copy recipients" },
            { "bcc", OptKind::List, "NAMES", "blind copy recipients" },
            { "subject", OptKind::Value, "TEXT", "the subject", true },
            { "body", OptKind::Value, "TEXT", "the message text" },
            { "body-file", OptKind::Value, "FILE", "read the message text from a file" },
            { "attach", OptKind::List, "FILE", "attach a file (repeatable)" },
            { "priority", OptKind::Value, "LEVEL", "priority (default normal)", false, levels },
            { "importance", OptKind::Value, "LEVEL", "importance (default normal)", false, levels },
            { "sensitivity", OptKind::Value, "LEVEL", "sensitivity (default normal)", false,
                { "normal", "personal", "private", "confidential" } },
            { "delivery-report", OptKind::Flag, "", "ask for a delivery report" },
            { "no-non-delivery-report", OptKind::Flag, "", "ask for no non-delivery report" },
            { "read-receipt", OptKind::Flag, "", "ask for a receipt when the message is read" },
            { "non-receipt", OptKind::Flag, "", "ask for a report when it is deleted unread" },
            { "return-content", OptKind::Flag, "", "return the message with a non-delivery report" },
            { "save-copy", OptKind::Flag, "", "keep a copy in Sent Mail" },
        },
        Send,
        "Names are resolved against the address book as Check Names does; a name that is ambiguous "
        "or unknown is an error listing its candidates. The command returns once the spooler has "
        "handed the message to the post office.",
    } };
}

} // namespace tlv::admin
