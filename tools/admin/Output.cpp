// What the printing commands share: the --format option and writing to standard output.
#include "Commands.h"

#include <cstdio>

namespace tlv::admin {

OptionInfo FormatOption()
{
    return { "format", OptKind::Value, "FORMAT", "output as text (the default) or json", false,
        { "text", "json" } };
}

bool WantsJson(const ParsedArgs& args)
{
    return args.Get("format", "text") == "json";
}

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace tlv::admin
