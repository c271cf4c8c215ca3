// telvane-admin: sets up profiles and post offices, sends, fetches and lists mail, and makes demo
// data, all through the messaging subsystem. This file finds the command a command line names and
// runs it: exit status 0 on success, 1 on a reported error, 2 on bad usage.
#include "Commands.h"
#include "Names.h"
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tlv::admin;

// Joins the command lists of the families into one table, which drives the whole program. Run
// matches the first one or two words of the command line against it, parses the words that remain
// by the matched entry, and calls that entry's run function, whose result becomes the exit status.
// The usage text is built from the same table, so a command added to a family is found and listed
// without a change here, in the order of the families.
std::vector<CommandInfo> AllCommands()
{
    std::vector<CommandInfo> all;
    for (auto family : { ProfileCommands, PostOfficeCommands, SendCommands, FetchCommands, ListShowCommands,
             FolderCommands, SeedCommands, CheckCommands, MailCommands })
        for (CommandInfo& c : family())
            all.push_back(std::move(c));
    return all;
}

// The overview, or the commands whose names start with prefix.
std::string Overview(const std::vector<CommandInfo>& all, const std::string& prefix)
{
    std::string out = prefix.empty()
        ? "Usage: telvane-admin COMMAND [ARGUMENTS] [--help]\n\nTelvane's administration tool: profiles, "
          "post "
          "offices, mail from the command line and demo data.\n\nCommands:\n"
        : "Usage: telvane-admin " + prefix + " COMMAND [ARGUMENTS] [--help]\n\nCommands:\n";
    // The width is measured over the whole table, even when a prefix filters it, so width -
    // name.size() below cannot wrap below zero.
    size_t width = 0;
    for (const CommandInfo& c : all)
        width = std::max(width, std::string(c.name).size());
    for (const CommandInfo& c : all) {
        std::string name = c.name;
        // The space after the prefix keeps a family from matching a longer word that merely begins
        // with the same letters.
        if (!prefix.empty() && name.rfind(prefix + " ", 0) != 0)
            continue;
        out += "  " + name + std::string(width - name.size() + 2, ' ') + c.summary + "\n";
    }
    out += "\nEach command explains itself with --help.\n";
    return out;
}

int Run(const std::vector<std::string>& words)
{
    std::vector<CommandInfo> all = AllCommands();
    if (words.empty())
        return UsageError("", "no command given");
    if (words[0] == "--help" || words[0] == "help") {
        Print(Overview(all, ""));
        return kExitOk;
    }
    const CommandInfo* cmd = nullptr;
    size_t used = 0;
    // A name with a space needs both words to match, any other name just the first; used counts
    // the words that belong to the name and not to its arguments.
    for (const CommandInfo& c : all) {
        std::string name = c.name;
        if (size_t space = name.find(' '); space != std::string::npos) {
            if (words.size() >= 2 && name == words[0] + " " + words[1])
                cmd = &c, used = 2;
        } else if (name == words[0]) {
            cmd = &c, used = 1;
        }
    }
    if (!cmd) {
        bool family = false;
        for (const CommandInfo& c : all)
            family = family || std::string(c.name).rfind(words[0] + " ", 0) == 0;
        // The tests of words[1] below rely on this return: past it, a known family has at least
        // two words.
        if (family && words.size() == 1) {
            std::fprintf(stderr, "telvane-admin %s: no command given\n\n%s", Printable(words[0]).c_str(),
                Overview(all, words[0]).c_str());
            return kExitUsage;
        }
        if (family && words[1] == "--help") {
            Print(Overview(all, words[0]));
            return kExitOk;
        }
        if (family)
            return UsageError(words[0], "unknown command '" + words[0] + " " + words[1] + "'");
        std::fprintf(stderr, "telvane-admin: unknown command %s\nTry 'telvane-admin --help'.\n",
            Quoted(words[0]).c_str());
        return kExitUsage;
    }
    std::vector<std::string> rest(words.begin() + static_cast<long>(used), words.end());
    ParsedArgs args;
    std::string error;
    switch (Parser::Parse(*cmd, rest, args, error)) {
    case ParseResult::Help:
        Print(HelpText(*cmd));
        return kExitOk;
    case ParseResult::Usage:
        return UsageError(cmd->name, error);
    case ParseResult::Ok:
        break;
    }
    // Reached once the arguments have parsed, so help and usage errors return before it.
    CaptureDiagnostics();
    return cmd->run(args);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    int status = Run(words);
    std::fflush(stdout);
    return status;
}
