// The subsystem's own INI reader and writer for profiles.ini: sections of key=value lines, with
// ';' and '#' comments. Parsing is strict: any line that is not one of these is an error with its
// line number, so a damaged file is reported rather than half-read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlv::mapi::detail {

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries; // in file order, keys unique
    int line = 0; // of the header, for messages
    std::vector<int> entryLines;
};

struct IniDocument {
    std::vector<IniSection> sections; // names unique
};

// false with error "line N: <what>" for a malformed text.
bool ParseIni(std::string_view text, IniDocument& doc, std::string& error);
std::string WriteIni(const IniDocument& doc, std::string_view headerComment);

} // namespace tlv::mapi::detail
