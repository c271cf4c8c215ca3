// The command-line parser of telvane-admin: each command is a table of its positional arguments
// and options, from which the parser checks the arguments and prints the command's --help.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tlv::admin {

// The exit statuses every command keeps.
enum ExitStatus : int { kExitOk = 0, kExitError = 1, kExitUsage = 2 };

enum class OptKind {
    Flag, // --name
    Value, // --name VALUE (once)
    List, // --name VALUE, repeatable
};

enum class ValueType {
    Text,
    Count, // a whole number from 0 up
};

struct OptionInfo {
    OptionInfo(const char* name_, OptKind kind_, const char* valueName_, const char* help_,
        bool required_ = false, std::vector<std::string> choices_ = {}, ValueType type_ = ValueType::Text)
        : name(name_)
        , kind(kind_)
        , valueName(valueName_)
        , help(help_)
        , required(required_)
        , choices(std::move(choices_))
        , type(type_)
    {
    }

    const char* name; // without the dashes
    OptKind kind = OptKind::Flag;
    const char* valueName = ""; // shown in the help: --name VALUE
    const char* help = "";
    bool required = false;
    std::vector<std::string> choices; // when not empty, the only values accepted
    ValueType type = ValueType::Text;
};

class ParsedArgs;
using CommandFn = int (*)(const ParsedArgs& args);

struct CommandInfo {
    const char* name; // as typed: "profile create"
    const char* summary;
    std::vector<const char*> positionals; // each one required, in order
    std::vector<OptionInfo> options;
    CommandFn run = nullptr;
    const char* details = ""; // more text for --help
};

class ParsedArgs {
public:
    const std::vector<std::string>& Positionals() const { return m_positionals; }
    const std::string& Positional(size_t i) const { return m_positionals.at(i); }
    bool Has(const std::string& option) const { return m_values.count(option) != 0; }
    // The value of a Value option, or fallback when it was not given.
    std::string Get(const std::string& option, const std::string& fallback = {}) const;
    // A Count option's value (already checked by the parser), or fallback.
    unsigned long long GetCount(const std::string& option, unsigned long long fallback) const;
    // Every value of a List option in the order given (empty when not given).
    std::vector<std::string> All(const std::string& option) const;

private:
    friend class Parser;
    std::vector<std::string> m_positionals;
    std::map<std::string, std::vector<std::string>> m_values;
};

enum class ParseResult { Ok, Help, Usage };

class Parser {
public:
    // Parses args (the words after the command's name) against cmd. out parsed; out *error: for
    // Usage, what was wrong with the arguments.
    static ParseResult Parse(
        const CommandInfo& cmd, const std::vector<std::string>& args, ParsedArgs& parsed, std::string& error);
};

// The --help text of a command.
std::string HelpText(const CommandInfo& cmd);

// Parses a whole number from 0 up, refusing signs, spaces, trailing text and overflow.
bool ParseCount(const std::string& text, unsigned long long& out);

} // namespace tlv::admin
