// The JSON writer: string escaping (RFC 8259 section 7) and the layout of nested values.
#include "Json.h"

#include <cstdio>

namespace tlv::admin {
namespace {

// The length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t Utf8Length(std::string_view s, size_t i)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (n == 2 && c < 0xC2)
        return 0;
    if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0)))
        return 0;
    if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(i + 1) >= 0x90)))
        return 0;
    return n;
}

} // namespace

std::string JsonQuote(std::string_view text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        size_t n = Utf8Length(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out + "\"";
}

void JsonWriter::Indent()
{
    m_out += '\n';
    m_out.append(2 * m_levels.size(), ' ');
}

void JsonWriter::BeforeValue()
{
    if (m_fAfterKey) {
        m_fAfterKey = false;
        return;
    }
    if (!m_levels.empty()) {
        if (m_levels.back().cItems++)
            m_out += ',';
        Indent();
    }
}

void JsonWriter::Key(std::string_view key)
{
    if (m_levels.back().cItems++)
        m_out += ',';
    Indent();
    m_out += JsonQuote(key);
    m_out += ": ";
    m_fAfterKey = true;
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    m_out += '{';
    m_levels.push_back({ true, 0 });
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    m_out += '[';
    m_levels.push_back({ false, 0 });
}

void JsonWriter::Close(char c)
{
    bool empty = m_levels.back().cItems == 0;
    m_levels.pop_back();
    if (!empty)
        Indent();
    m_out += c;
    if (m_levels.empty())
        m_out += '\n';
}

void JsonWriter::EndObject()
{
    Close('}');
}
void JsonWriter::EndArray()
{
    Close(']');
}

void JsonWriter::String(std::string_view value)
{
    BeforeValue();
    m_out += JsonQuote(value);
}

void JsonWriter::Number(std::int64_t value)
{
    BeforeValue();
    m_out += std::to_string(value);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    m_out += value ? "true" : "false";
}

void JsonWriter::Null()
{
    BeforeValue();
    m_out += "null";
}

} // namespace tlv::admin
