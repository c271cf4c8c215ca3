// A small JSON writer for telvane-admin's --format json output: objects, arrays, strings (escaped,
// with invalid UTF-8 replaced so the output always parses), numbers and booleans. Keys come out in
// the order they are written, so scripts and tests can rely on a stable layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::admin {

// The text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);

class JsonWriter {
public:
    // Two-space indentation, one member per line.
    explicit JsonWriter(std::string& out)
        : m_out(out)
    {
    }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(std::string_view key);

    void String(std::string_view value);
    void Number(std::int64_t value);
    void Bool(bool value);
    void Null();

    // Key and value in one call.
    void Field(std::string_view key, std::string_view value) { Key(key), String(value); }
    void Field(std::string_view key, const char* value) { Key(key), String(value); }
    void Field(std::string_view key, std::int64_t value) { Key(key), Number(value); }
    void Field(std::string_view key, int value) { Key(key), Number(value); }
    void Field(std::string_view key, bool value) { Key(key), Bool(value); }

private:
    void BeforeValue();
    void Close(char c);
    void Indent();

    std::string& m_out;
    struct Level {
        bool fObject = false;
        size_t cItems = 0;
    };
    std::vector<Level> m_levels;
    bool m_fAfterKey = false;
};

} // namespace tlv::admin
