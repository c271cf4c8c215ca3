// The table-driven parser of telvane-admin's command lines and the --help text made from the tables.
#include "Args.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tlv::admin {

// Checks a command's words against its table of positionals and options, and writes the help text
// from the same table. Parse fills a map that holds a list of values under the name of each option
// given, and Get, GetCount and All read it afterwards. A flag is stored with an empty list, so Has
// finds it while Get returns the fallback. OptionUsage words an option alike for errors and help.
std::string ParsedArgs::Get(const std::string& option, const std::string& fallback) const
{
    auto it = m_values.find(option);
    return it == m_values.end() || it->second.empty() ? fallback : it->second.back();
}

// A given 0 is returned as 0; the fallback is for an option that is absent or whose text does not
// parse.
unsigned long long ParsedArgs::GetCount(const std::string& option, unsigned long long fallback) const
{
    unsigned long long n = 0;
    return Has(option) && ParseCount(Get(option), n) ? n : fallback;
}

std::vector<std::string> ParsedArgs::All(const std::string& option) const
{
    auto it = m_values.find(option);
    return it == m_values.end() ? std::vector<std::string> {} : it->second;
}

bool ParseCount(const std::string& text, unsigned long long& out)
{
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so longer text is
    // refused even when leading zeros make it long. The digit test is needed because strtoull
    // itself accepts spaces and a minus sign. On this refusal out is left untouched.
    if (text.empty() || text.size() > 19
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    errno = 0;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

namespace {

// The result points into cmd.options and is valid only while that vector is unchanged.
const OptionInfo* FindOption(const CommandInfo& cmd, const std::string& name)
{
    for (const OptionInfo& o : cmd.options)
        if (name == o.name)
            return &o;
    return nullptr;
}

std::string Join(const std::vector<std::string>& items, const char* sep)
{
    std::string out;
    for (const std::string& s : items)
        out += (out.empty() ? "" : sep) + s;
    return out;
}

// A flag gives "--name"; an option with choices a and b gives "--name a|b" in place of its value
// name.
std::string OptionUsage(const OptionInfo& o)
{
    std::string s = std::string("--") + o.name;
    if (o.kind != OptKind::Flag) {
        s += ' ';
        s += o.choices.empty() ? std::string(o.valueName) : Join(o.choices, "|");
    }
    return s;
}

} // namespace

// Stops at the first problem, so parsed is complete only when the result is Ok; after Help or
// Usage it may hold part of the words.
ParseResult Parser::Parse(
    const CommandInfo& cmd, const std::vector<std::string>& args, ParsedArgs& parsed, std::string& error)
{
    parsed = ParsedArgs {};
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        // After "--" each word is positional, even "-x". Before it, a lone "-" is still
        // positional, but "-x" is refused, as there are no short options.
        if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            if (!optionsEnded && a.size() > 1 && a[0] == '-') {
                error = "unknown option '" + a + "'";
                return ParseResult::Usage;
            }
            parsed.m_positionals.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        bool hasInline = false;
        // Splits at the first equals sign: "--name=a=b" gives the value "a=b". "--name=" gives an
        // empty value, which hasInline tells apart from no value at all.
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasInline = true;
        }
        // Tested before the table lookup and the checks for missing arguments, so help works on an
        // otherwise incomplete command line.
        if (name == "help")
            return ParseResult::Help;
        const OptionInfo* o = FindOption(cmd, name);
        if (!o) {
            error = "unknown option '--" + name + "'";
            return ParseResult::Usage;
        }
        if (o->kind == OptKind::Flag) {
            if (hasInline) {
                error = "option '--" + name + "' takes no value";
                return ParseResult::Usage;
            }
            // Indexing alone creates the entry with an empty list, and repeating a flag changes
            // nothing.
            parsed.m_values[name];
            continue;
        }
        if (!hasInline) {
            if (i + 1 >= args.size()) {
                error = "option '--" + name + "' needs a value (" + OptionUsage(*o) + ")";
                return ParseResult::Usage;
            }
            // The next word is taken whatever it looks like, even with leading dashes, and
            // advancing i keeps the loop from reading it again.
            value = args[++i];
        }
        if (o->kind == OptKind::Value && parsed.Has(name)) {
            error = "option '--" + name + "' is given more than once";
            return ParseResult::Usage;
        }
        if (!o->choices.empty()
            && std::find(o->choices.begin(), o->choices.end(), value) == o->choices.end()) {
            error = "option '--" + name + "' does not accept '" + value + "' (choose "
                + Join(o->choices, ", ") + ")";
            return ParseResult::Usage;
        }
        // The number is parsed only to check it; the text is what gets stored, and GetCount
        // converts it again.
        unsigned long long n = 0;
        if (o->type == ValueType::Count && !ParseCount(value, n)) {
            error = "option '--" + name + "' needs a whole number, not '" + value + "'";
            return ParseResult::Usage;
        }
        parsed.m_values[name].push_back(value);
    }
    if (parsed.m_positionals.size() < cmd.positionals.size()) {
        // The count of words given is also the index of the first one missing: with one of two
        // given, positionals[1] is named.
        error = std::string("missing ") + cmd.positionals[parsed.m_positionals.size()];
        return ParseResult::Usage;
    }
    if (parsed.m_positionals.size() > cmd.positionals.size()) {
        error = "unexpected argument '" + parsed.m_positionals[cmd.positionals.size()] + "'";
        return ParseResult::Usage;
    }
    for (const OptionInfo& o : cmd.options) {
        if (o.required && !parsed.Has(o.name)) {
            error = "missing option " + OptionUsage(o);
            return ParseResult::Usage;
        }
    }
    return ParseResult::Ok;
}

std::string HelpText(const CommandInfo& cmd)
{
    std::string usage = std::string("Usage: telvane-admin ") + cmd.name;
    for (const char* p : cmd.positionals)
        usage += std::string(" ") + p;
    for (const OptionInfo& o : cmd.options) {
        std::string u = OptionUsage(o);
        if (o.kind == OptKind::List)
            u += "...";
        usage += ' ';
        usage += o.required ? u : '[' + u + ']';
    }
    std::string out = usage + "\n\n" + cmd.summary + "\n";
    if (*cmd.details)
        out += std::string("\n") + cmd.details + "\n";
    // Starting from the length of "--help" and taking the maximum keeps the unsigned padding sums
    // below from wrapping. If the longest usage has 14 characters, "--help" is followed by 10
    // spaces.
    size_t width = 6; // "--help"
    for (const OptionInfo& o : cmd.options)
        width = std::max(width, OptionUsage(o).size());
    out += "\nOptions:\n";
    for (const OptionInfo& o : cmd.options) {
        std::string u = OptionUsage(o);
        out += "  " + u + std::string(width - u.size() + 2, ' ') + o.help + (o.required ? " (required)" : "")
            + "\n";
    }
    out += "  --help" + std::string(width - 6 + 2, ' ') + "show this text\n";
    return out;
}

} // namespace tlv::admin
