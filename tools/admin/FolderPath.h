// Folder paths of telvane-admin: slash-separated display names under the IPM subtree ("Inbox",
// "Sent Mail", "Projects/2026"), matched without regard to ASCII case as the store names folders.
#pragma once

#include "AdminSession.h"

#include <string>
#include <vector>

namespace tlv::admin {

// The names of a path; false (with *error) for an empty path or an empty name ("a//b", "/a").
bool SplitFolderPath(const std::string& path, std::vector<std::string>& names, std::string& error);

enum class FolderOpen { Existing, CreateMissing };

// Opens the folder a path names. Existing: MAPI_E_NOT_FOUND when a name on the way is missing,
// with *error naming it. CreateMissing: makes the missing ones.
HRESULT HrOpenFolderPath(const AdminSession& session, const std::string& path, FolderOpen mode,
    ComPtr<IMAPIFolder>& folder, std::string& error);
// The same for a command: kExitOk, or the exit status after saying why the folder cannot be opened.
int OpenFolderOrFail(
    const AdminSession& session, const std::string& path, FolderOpen mode, ComPtr<IMAPIFolder>& folder);

} // namespace tlv::admin
