// libFuzzer target for the INI reader: any bytes must parse, and the round-trip and edit
// invariants the profile functions rely on must hold for every input.
#include "win/detail/IniDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using tlv::win::detail::IniDocument;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::Parse(text);

    // Writing out and reading back changes nothing more.
    std::string once = doc.Serialize();
    Check(IniDocument::Parse(once).Serialize() == once);

    for (const std::string& section : doc.Sections())
        for (const std::string& key : doc.Keys(section))
            Check(doc.Get(section, key).has_value());

    // The input's first line, used as a value, reads back exactly after a write, and the edit
    // survives a round trip through the file text.
    std::string_view value = text.substr(0, text.find_first_of("\r\n"));
    if (IniDocument::ValidValue(value)) {
        Check(doc.Set("Fuzz", "Value", value));
        Check(doc.Get("fuzz", "VALUE") == std::string(value));
        Check(IniDocument::Parse(doc.Serialize()).Get("Fuzz", "Value") == std::string(value));
        Check(doc.RemoveKey("Fuzz", "Value"));
        Check(!doc.Get("Fuzz", "Value").has_value());
    }
    return 0;
}
