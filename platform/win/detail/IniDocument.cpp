// Parsing, lookup and editing of private profile files as lines.
#include "win/detail/IniDocument.h"

#include <algorithm>

namespace tlv::win::detail {
namespace {

// Holds an INI file as a vector of classified lines; lookups scan it and edits change it in place.
// Parse fills the vector once, storing for a header or entry the raw text next to the parsed name
// and value, and Serialize writes only the raw text back. Lookups go from FindSection to a header
// index, then through FindKey within the range that SectionEnd bounds. Such indexes hold only
// until lines before them are inserted or erased.
constexpr std::size_t npos = std::string::npos;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, whatever the locale; bytes of multi-byte UTF-8 characters must match
// exactly.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

bool Enclosed(std::string_view s)
{
    // Two characters at least, so that a lone quote does not count as its own closing quote.
    return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back();
}

// What Get gives back for the text after '='.
std::string Unquote(std::string_view raw)
{
    // Blanks go before quotes, so blanks inside the quotes survive, and just one pair is taken
    // off: ""x"" gives "x".
    std::string_view v = Trim(raw);
    if (Enclosed(v))
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// The text after '=' that makes Unquote give back value exactly.
std::string Quote(std::string_view value)
{
    // A value such as 'a' is written as "'a'", because Unquote would otherwise strip its own
    // quotes. The emptiness test comes first since front() and back() need a character.
    bool needs = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || Enclosed(value));
    return needs ? "\"" + std::string(value) + "\"" : std::string(value);
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != npos;
}

} // namespace

IniDocument IniDocument::Parse(std::string_view text)
{
    IniDocument doc;
    if (text.substr(0, 3) == kBom) {
        doc.m_bom = true;
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Without a final '\n' end is npos, and end + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == npos ? text.size() : end + 1);
        while (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1); // all of them, so that writing the line out and reading it again agree
        Line line;
        line.text = std::string(raw);
        std::string_view t = Trim(raw);
        if (!t.empty() && t.front() == '[') {
            std::size_t close = t.find(']');
            if (close == npos) {
                line.kind = Line::Kind::BrokenSection;
            } else {
                line.kind = Line::Kind::Section;
                // t[0] is '[', so the name has close - 1 characters: in "[abc]" close is 4 and the
                // name takes 3. Text after the ']' stays in line.text but is not part of the name.
                line.name = std::string(Trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            std::size_t eq = t.find('=');
            // The first '=' splits the line, so "a=b=c" is key a with value b=c. A line with
            // nothing before the '=' stays Other.
            if (eq != npos && !Trim(t.substr(0, eq)).empty()) {
                line.kind = Line::Kind::Entry;
                line.name = std::string(Trim(t.substr(0, eq)));
                line.value = Unquote(t.substr(eq + 1));
            }
        }
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::Serialize() const
{
    std::string out = m_bom ? std::string(kBom) : std::string();
    for (const Line& line : m_lines) {
        // The stored text has no line end, so each line gets a plain '\n', including a last line
        // that was read without one.
        out += line.text;
        out += '\n';
    }
    return out;
}

std::size_t IniDocument::FindSection(std::string_view section) const
{
    // The first matching header wins; Get and Keys do not see entries under a later header of the
    // same name.
    std::string_view name = Trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].name, name))
            return i;
    return npos;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const
{
    // header must be a real index: npos + 1 would wrap to 0, which is why callers test for npos
    // first.
    std::size_t i = header + 1;
    // A broken header ends the section too, so the entries below it are not credited to the
    // section above.
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section
        && m_lines[i].kind != Line::Kind::BrokenSection)
        ++i;
    return i;
}

std::size_t IniDocument::FindKey(std::size_t header, std::string_view key) const
{
    std::string_view name = Trim(key);
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry && SameName(m_lines[i].name, name))
            return i;
    return npos;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const
{
    std::size_t header = FindSection(section);
    if (header == npos)
        return std::nullopt;
    std::size_t at = FindKey(header, key);
    if (at == npos)
        return std::nullopt;
    // An entry with nothing after '=' gives an empty string, which differs from the nullopt of a
    // missing key.
    return m_lines[at].value;
}

std::vector<std::string> IniDocument::Sections() const
{
    std::vector<std::string> names;
    // Names that differ only in case are listed once, in the spelling met first.
    for (const Line& line : m_lines)
        if (line.kind == Line::Kind::Section
            && std::none_of(
                names.begin(), names.end(), [&](const std::string& n) { return SameName(n, line.name); }))
            names.push_back(line.name);
    return names;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const
{
    std::vector<std::string> names;
    std::size_t header = FindSection(section);
    // An unknown section and one without entries both give an empty list.
    if (header == npos)
        return names;
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry
            && std::none_of(names.begin(), names.end(),
                [&](const std::string& n) { return SameName(n, m_lines[i].name); }))
            names.push_back(m_lines[i].name);
    return names;
}

bool IniDocument::ValidSection(std::string_view section)
{
    std::string_view t = Trim(section);
    // A ']' inside the name would end it early when read back: "[a]b]" is section a.
    return !t.empty() && !HasLineBreak(t) && t.find(']') == npos;
}

bool IniDocument::ValidKey(std::string_view key)
{
    std::string_view t = Trim(key);
    // Each of these would make Parse read the written line differently: '=' splits the name early,
    // a leading '[' starts a header, and ';' or '#' makes a comment.
    return !t.empty() && !HasLineBreak(t) && t.find('=') == npos && t.front() != '[' && t.front() != ';'
        && t.front() != '#';
}

bool IniDocument::ValidValue(std::string_view value)
{
    // Quotes would not help here, since Parse splits at '\n' before it looks at them.
    return !HasLineBreak(value);
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    // All checks run before the first change, so a refused call leaves the document as it was.
    if (!ValidSection(section) || !ValidKey(key) || !ValidValue(value))
        return false;
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.name = std::string(Trim(key));
    entry.value = std::string(value);
    entry.text = entry.name + "=" + Quote(value);

    std::size_t header = FindSection(section);
    if (header == npos) {
        // Puts one blank line before the new section unless the document is empty or already ends
        // with one.
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
            m_lines.push_back(Line {});
        Line head;
        head.kind = Line::Kind::Section;
        head.name = std::string(Trim(section));
        head.text = "[" + head.name + "]";
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(entry));
        return true;
    }
    if (std::size_t at = FindKey(header, key); at != npos) {
        // Replaces the whole line, including any spacing the old one had around '='. Later
        // duplicates stay, but FindKey returns the first.
        m_lines[at] = std::move(entry);
        return true;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    std::size_t insert = SectionEnd(header);
    // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, insert goes from
    // 3 to 2. The bound keeps it below the header when the section holds only blanks.
    while (insert > header + 1 && Trim(m_lines[insert - 1].text).empty())
        --insert;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insert), std::move(entry));
    return true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key)
{
    std::size_t header = FindSection(section);
    if (header == npos)
        return false;
    bool removed = false;
    // Removes duplicates as well; otherwise Get would bring up the next one. The header index
    // stays valid because the erased lines come after it.
    for (std::size_t at = FindKey(header, key); at != npos; at = FindKey(header, key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
        removed = true;
    }
    return removed;
}

bool IniDocument::RemoveSection(std::string_view section)
{
    bool removed = false;
    // Searches again after each erase, since the indexes have shifted, until no section of that
    // name is left. Comments inside the range go with it.
    for (std::size_t header = FindSection(section); header != npos; header = FindSection(section)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
            m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
        removed = true;
    }
    return removed;
}

} // namespace tlv::win::detail
