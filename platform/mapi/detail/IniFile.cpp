// Strict parsing and writing of the INI text of profiles.ini.
#include "mapi/detail/IniFile.h"

#include <set>

namespace tlv::mapi::detail {
namespace {

// Reads INI text line by line into sections and their entries, and writes such a document back as
// text. ParseIni trims lines, header names, keys and values, and puts each entry under the section
// opened last, so a header must come before the first key. The first bad line ends the parse.
// WriteIni goes the other way and checks nothing.
std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

bool ParseIni(std::string_view text, IniDocument& doc, std::string& error)
{
    doc.sections.clear();
    std::set<std::string> names;
    // The keys of the current section only; cleared at each header, so two sections may use the
    // same key.
    std::set<std::string> keys;
    int lineNo = 0;
    size_t pos = 0;
    // Empties doc on failure, so that a caller is not left with the sections parsed before the bad
    // line.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        doc.sections.clear();
        return false;
    };
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view raw
            = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (raw.find('\0') != std::string_view::npos)
            return fail("contains a NUL byte");
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A lone "[" fails here, so the shortest line that goes on is "[]" and size() - 2
            // below cannot wrap.
            if (line.back() != ']')
                return fail("section header without closing ']'");
            std::string name(Trim(line.substr(1, line.size() - 2)));
            if (name.empty())
                return fail("empty section name");
            if (!names.insert(name).second)
                return fail("section [" + name + "] appears twice");
            doc.sections.push_back({ name, {}, lineNo, {} });
            keys.clear();
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c"; a value may be
        // empty.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail("expected key=value, [section] or a comment");
        if (doc.sections.empty())
            return fail("key outside any section");
        std::string key(Trim(line.substr(0, eq)));
        if (key.empty())
            return fail("empty key");
        if (!keys.insert(key).second)
            return fail("key '" + key + "' appears twice in [" + doc.sections.back().name + "]");
        doc.sections.back().entries.emplace_back(key, std::string(Trim(line.substr(eq + 1))));
        // Kept in step with entries: entryLines[i] is the line of entries[i].
        doc.sections.back().entryLines.push_back(lineNo);
    }
    return true;
}

std::string WriteIni(const IniDocument& doc, std::string_view headerComment)
{
    std::string out;
    if (!headerComment.empty()) {
        out += "; ";
        out += headerComment;
        out += '\n';
    }
    for (const IniSection& s : doc.sections) {
        // Puts a blank line before each section, except at the very top of the text.
        if (!out.empty())
            out += '\n';
        out += '[' + s.name + "]\n";
        for (const auto& [k, v] : s.entries)
            out += k + '=' + v + '\n';
    }
    return out;
}

} // namespace tlv::mapi::detail
