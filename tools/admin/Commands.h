// The command tables of telvane-admin, one function per command family, each defined in the
// family's own file; main dispatches on them.
#pragma once

#include "Args.h"

#include <vector>

namespace admin {

std::vector<CommandSpec> ProfileCommands(); // profile list|create|delete|show|set
std::vector<CommandSpec> PostOfficeCommands(); // postoffice create|add-mailbox|list
std::vector<CommandSpec> SendCommands(); // send
std::vector<CommandSpec> FetchCommands(); // fetch
std::vector<CommandSpec> ListShowCommands(); // list, show
std::vector<CommandSpec> FolderCommands(); // folders
std::vector<CommandSpec> SeedCommands(); // seed

// --format text|json, shared by the commands that print data.
OptionSpec FormatOption();
// Whether the parsed --format asks for JSON.
bool WantsJson(const ParsedArgs& args);
// Writes text to standard output as it is.
void Print(const std::string& text);

} // namespace admin
