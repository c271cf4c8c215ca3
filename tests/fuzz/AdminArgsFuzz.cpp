// libFuzzer target for telvane-admin's command-line parser and JSON strings: any words must parse
// or be refused with a message, a parse that succeeds holds every required value, and every
// string comes out as JSON that reads back to itself once invalid UTF-8 is replaced.
#include "Args.h"
#include "Json.h"
#include "MiniJson.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tlv::admin;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

const CommandInfo& Command()
{
    static const CommandInfo cmd { "send", "Sends.", { "DIR" },
        {
            { "profile", OptKind::Value, "NAME", "", true },
            { "to", OptKind::List, "NAMES", "", true },
            { "priority", OptKind::Value, "LEVEL", "", false, { "low", "normal", "high" } },
            { "limit", OptKind::Value, "N", "", false, {}, ValueType::Count },
            { "save-copy", OptKind::Flag, "", "" },
        },
        nullptr };
    return cmd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Words are separated by NUL bytes, as argv would hold them.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    ParsedArgs args;
    std::string error;
    switch (Parser::Parse(Command(), words, args, error)) {
    case ParseResult::Ok: {
        Check(error.empty() && args.Positionals().size() == 1 && args.Has("profile")
            && !args.All("to").empty());
        const std::string p = args.Get("priority", "normal");
        Check(p == "low" || p == "normal" || p == "high");
        unsigned long long n = 0;
        Check(!args.Has("limit") || ParseCount(args.Get("limit"), n));
        break;
    }
    case ParseResult::Usage:
        Check(!error.empty());
        break;
    case ParseResult::Help:
        break;
    }

    for (const std::string& w : words) {
        std::string quoted = JsonQuote(w);
        tlv::admin::test::JValue first, second;
        Check(tlv::admin::test::JsonReader::Parse(quoted, first)
            && first.kind == tlv::admin::test::JValue::String);
        // Valid text comes back as it was; replaced bytes stay replaced.
        Check(quoted.find("\\ufffd") != std::string::npos || first.s == w);
        Check(tlv::admin::test::JsonReader::Parse(JsonQuote(first.s), second) && second.s == first.s);
    }
    return 0;
}
