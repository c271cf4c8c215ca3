// The command tables of telvane-admin, one function per command family, each defined in the
// family's own file; main dispatches on them.
#pragma once

#include "Args.h"

#include <vector>

namespace tlv::admin {

std::vector<CommandInfo> ProfileCommands(); // profile list|create|delete|show|set
std::vector<CommandInfo> PostOfficeCommands(); // postoffice create|add-mailbox|list
std::vector<CommandInfo> SendCommands(); // send
std::vector<CommandInfo> FetchCommands(); // fetch
std::vector<CommandInfo> ListShowCommands(); // list, show
std::vector<CommandInfo> FolderCommands(); // folders
std::vector<CommandInfo> SeedCommands(); // seed
std::vector<CommandInfo> CheckCommands(); // check
std::vector<CommandInfo> MailCommands(); // import, export

// --format text|json, shared by the commands that print data.
OptionInfo FormatOption();
// Whether the parsed --format asks for JSON.
bool WantsJson(const ParsedArgs& args);
// Writes text to standard output as it is.
void Print(const std::string& text);

} // namespace tlv::admin
