// Moving mail between a store folder and mail files: import reads an mbox, a maildir or .eml files
// through the MIME codec into new messages of a folder (a batch of messages per store transaction,
// duplicates by Message-ID skipped on request); export writes a folder's messages out in one of
// those forms.
#pragma once

#include "mapi/Mapi.h"
#include "mapi/mime/MailFiles.h"

#include <functional>
#include <string>

namespace tlv::admin {

struct SImportOptions {
    enum class Duplicates { Import, Skip } duplicates = Duplicates::Import;
    // Called after each message read, with the count read so far.
    std::function<void(size_t done)> progress;
};

struct SImportResult {
    size_t imported = 0; // messages made (a report read as two counts twice)
    size_t skipped = 0; // duplicates left out
    size_t unreadable = 0; // files that held no message
};

// Imports into lpFolder of lpMDB. out result; out error: why it stopped, on failure (the batches
// committed before stay).
HRESULT HrImportMail(IMsgStore* lpMDB, IMAPIFolder* lpFolder, const std::string& path,
    tlv::mapi::mime::MailFormat format, const SImportOptions& options, SImportResult& result,
    std::string& error);

// Exports every message of lpFolder in the folder's order. out exported: how many were written;
// out error on failure.
HRESULT HrExportMail(IMAPIFolder* lpFolder, const std::string& path, tlv::mapi::mime::MailFormat format,
    const std::function<void(size_t done, size_t total)>& progress, size_t& exported, std::string& error);

} // namespace tlv::admin
