// telvane-admin import and export: mail files (mbox, maildir, .eml) into and out of a folder of a
// profile's store, with progress on standard error.
#include "AdminSession.h"
#include "Commands.h"
#include "FolderPath.h"
#include "MailTransfer.h"
#include "Progress.h"
#include "Report.h"

#include <chrono>
#include <cstdio>

namespace tlv::admin {
namespace {

namespace mime = tlv::mapi::mime;

int Import(const ParsedArgs& args)
{
    const std::string path = args.Positional(0);
    mime::MailFormat format {};
    if (HRESULT hr = mime::HrDetectMailFormat(path, format); FAILED(hr))
        return Fail("there is no mail at " + path);
    size_t total = 0;
    mime::HrCountMail(path, format, total);
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    ComPtr<IMAPIFolder> folder;
    if (int rc = OpenFolderOrFail(session, args.Get("folder"), FolderOpen::CreateMissing, folder))
        return rc;
    std::string error;
    Progress progress("messages", total);
    SImportOptions options;
    options.duplicates
        = args.Has("skip-duplicates") ? SImportOptions::Duplicates::Skip : SImportOptions::Duplicates::Import;
    options.progress = [&](size_t done) { progress.Update(done); };
    SImportResult result;
    const auto start = std::chrono::steady_clock::now();
    HRESULT hr = HrImportMail(session.Store(), folder.get(), path, format, options, result, error);
    progress.Finish(result.imported + result.skipped + result.unreadable);
    if (FAILED(hr))
        return FailHr(error + " (" + std::to_string(result.imported) + " imported before it are kept)", hr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[256];
    std::snprintf(line, sizeof line,
        "Imported %zu messages into '%s' (%zu duplicates skipped, %zu unreadable) in %.1f s\n",
        result.imported, args.Get("folder").c_str(), result.skipped, result.unreadable, seconds);
    Print(line);
    return kExitOk;
}

int Export(const ParsedArgs& args)
{
    const std::string fmt = args.Get("format");
    const mime::MailFormat format = fmt == "mbox" ? mime::MailFormat::Mbox
        : fmt == "maildir"                        ? mime::MailFormat::Maildir
                                                  : mime::MailFormat::Eml;
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    ComPtr<IMAPIFolder> folder;
    if (int rc = OpenFolderOrFail(session, args.Get("folder"), FolderOpen::Existing, folder))
        return rc;
    std::string error;
    std::unique_ptr<Progress> progress;
    size_t exported = 0;
    HRESULT hr = HrExportMail(
        folder.get(), args.Positional(0), format,
        [&](size_t done, size_t total) {
            if (!progress)
                progress = std::make_unique<Progress>("messages", total);
            progress->Update(done);
        },
        exported, error);
    if (progress)
        progress->Finish(exported);
    if (FAILED(hr))
        return FailHr(error, hr);
    Print("Exported " + std::to_string(exported) + " messages from '" + args.Get("folder") + "' to "
        + args.Positional(0) + "\n");
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> MailCommands()
{
    return {
        { "import", "Import an mbox file, a maildir or .eml files into a folder.", { "PATH" },
            {
                { "profile", OptKind::Value, "NAME", "the profile whose store receives the mail", true },
                { "folder", OptKind::Value, "PATH", "the folder, made when missing (e.g. Archive/2020)",
                    true },
                { "skip-duplicates", OptKind::Flag, "",
                    "leave out messages whose Message-ID the folder already holds (or the import brought)" },
            },
            Import,
            "PATH is an mbox file, a maildir (a folder with cur/ and new/), a folder of .eml files or one "
            ".eml file. Messages are saved in batches of 2000 per store transaction; progress goes to "
            "standard error." },
        { "export", "Export a folder as an mbox file, a maildir or .eml files.", { "PATH" },
            {
                { "profile", OptKind::Value, "NAME", "the profile whose store is read", true },
                { "folder", OptKind::Value, "PATH", "the folder whose messages are written", true },
                { "format", OptKind::Value, "FORMAT", "mbox, maildir or eml", true,
                    { "mbox", "maildir", "eml" } },
            },
            Export,
            "An mbox file is appended to; a maildir or a folder of .eml files is made when missing. Read "
            "messages are marked read in the maildir and the mbox." },
    };
}

} // namespace tlv::admin
