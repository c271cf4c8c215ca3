// The layer's INI reader and writer: a private profile file held as its lines, so that editing
// one value keeps every other line (comments, unknown lines, order) exactly as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::win::detail {

// Format: "[section]" lines, then "key=value" lines. Names match case-insensitively (ASCII) and
// lose the blanks around them. A value loses the blanks around it and then one pair of enclosing
// quotes (' or "), as Windows reads it; Set quotes exactly the values that this would change, so
// Get gives back what Set stored. Lines that are none of these are kept and ignored; a line that
// starts with '[' but has no ']' opens a section nobody can name, so its keys are not read.
class IniDocument {
public:
    // Never fails: any bytes give a document (unreadable parts are ignored).
    static IniDocument Parse(std::string_view text);
    std::string Serialize() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    // A name may not be empty, hold a line break, or (for a key) '=' or start with '[' or ';';
    // a section may not hold ']'; a value may not hold a line break. Invalid input changes
    // nothing and gives false.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Give back whether anything was removed.
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    static bool ValidSection(std::string_view section);
    static bool ValidKey(std::string_view key);
    static bool ValidValue(std::string_view value);

private:
    struct Line {
        enum class Kind { Other, Section, BrokenSection, Entry } kind = Kind::Other;
        std::string text; // the line as read or written, without its line end
        std::string name; // section or key name, trimmed
        std::string value; // entry value as Get gives it
    };
    // Index of the first header line of the section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // One past the last line of the section that starts at header.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, std::string_view key) const;

    std::vector<Line> m_lines;
    bool m_bom = false; // the file began with a UTF-8 byte-order mark, which is written back
};

} // namespace tlv::win::detail
