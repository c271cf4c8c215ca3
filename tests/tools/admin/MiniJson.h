// A tiny JSON reader for the tests: parses telvane-admin's output into values, so that tests check
// fields rather than layout and catch output that is not valid JSON.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tlv::admin::test {

// Turns JSON text into a tree of JValue nodes by recursive descent. JsonReader::Parse makes a
// reader that moves one position forward through the text; Value picks the kind from the next
// character and calls itself for nested items, while Str, Hex4 and Utf8 decode strings. Failure is
// a false return passed up to Parse, and the tree may then be partly filled. Tests walk the result
// with the index operators, which give a Null value for what is absent.
struct JMember;

// Only the field that belongs to kind is meaningful; the others keep their defaults. A test that
// reads the wrong field thus sees false, 0 or an empty string.
struct JValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<JValue> items;
    // A vector and not a map, so that tests can check key order and duplicate keys are kept.
    std::vector<JMember> members; // in document order

    const JValue& operator[](const std::string& key) const;
    const JValue& operator[](size_t i) const;
    size_t size() const;
    bool has(const std::string& key) const;
};

// An object's member; a struct of its own (not a std::pair) because JValue is still incomplete
// inside its own definition.
struct JMember {
    std::string first;
    JValue second;
};

// Gives the first member of that name. An absent key, or a value that is not an object, gives a
// shared Null value, so lookups can be chained without a check at each step.
inline const JValue& JValue::operator[](const std::string& key) const
{
    static const JValue missing;
    for (const auto& [k, v] : members)
        if (k == key)
            return v;
    return missing;
}

// Looks at array items only: an index past the end, or an index into an object, gives the shared
// Null value.
inline const JValue& JValue::operator[](size_t i) const
{
    static const JValue missing;
    return i < items.size() ? items[i] : missing;
}

// Counts items for an array and members for an object. Other kinds have no members, so they give
// 0.
inline size_t JValue::size() const
{
    return kind == Array ? items.size() : members.size();
}

// Tells an absent key from one whose value is null, which the index operator cannot do.
inline bool JValue::has(const std::string& key) const
{
    for (const auto& m : members)
        if (m.first == key)
            return true;
    return false;
}

class JsonReader {
public:
    // out v; false when text is not exactly one JSON value (surrounding white space allowed).
    static bool Parse(const std::string& text, JValue& v)
    {
        // v should be a fresh JValue, as strings, items and members are appended to what it holds.
        JsonReader r(text);
        r.Space();
        if (!r.Value(v, 0))
            return false;
        r.Space();
        // Text left over after the value is a failure: "{} x" stops at the x and is refused.
        return r.m_pos == text.size();
    }

private:
    explicit JsonReader(const std::string& t)
        : m_t(t)
    {
    }
    void Space()
    {
        while (m_pos < m_t.size()
            && (m_t[m_pos] == ' ' || m_t[m_pos] == '\n' || m_t[m_pos] == '\r' || m_t[m_pos] == '\t'))
            ++m_pos;
    }
    // Steps over word if the text has it here, and otherwise leaves the position alone, so callers
    // can try one word after another. compare stops at the end of the text, so a cut-off "tru"
    // simply does not match.
    bool Lit(const char* word)
    {
        size_t n = std::char_traits<char>::length(word);
        if (m_t.compare(m_pos, n, word) != 0)
            return false;
        m_pos += n;
        return true;
    }
    // Appends a code point as one to four UTF-8 bytes, six bits in each byte after the first. For
    // example 0x20AC takes the third branch and gives E2 82 AC.
    static void Utf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool Hex4(unsigned& cp)
    {
        // Checks for all four digits at once, so the loop can read without testing for the end.
        if (m_pos + 4 > m_t.size())
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_t[m_pos++];
            // Each digit shifts the earlier ones up by four bits: "00e9" ends as 0xE9.
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= c - '0';
            else if (c >= 'a' && c <= 'f')
                cp |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                cp |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }
    bool Str(std::string& out)
    {
        // The caller must have checked that a character is left.
        if (m_t[m_pos] != '"')
            return false;
        ++m_pos;
        while (m_pos < m_t.size()) {
            unsigned char c = static_cast<unsigned char>(m_t[m_pos++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false; // control characters must be escaped
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (m_pos >= m_t.size())
                return false;
            char e = m_t[m_pos++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = 0;
                if (!Hex4(cp))
                    return false;
                // A high surrogate is half of a character and must be followed by an escaped low
                // one. D83D with DCE7 gives 0x10000 + (0x3D << 10) + 0xE7 = 0x1F4E7.
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned lo = 0;
                    if (!Lit("\\u") || !Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                Utf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    bool Value(JValue& v, int depth)
    {
        // The depth limit bounds the recursion, so deeply nested text fails instead of using up
        // the stack.
        if (depth > 100 || m_pos >= m_t.size())
            return false;
        char c = m_t[m_pos];
        if (c == '{') {
            v.kind = JValue::Object;
            ++m_pos;
            Space();
            // The empty object is handled here because the loop below demands a member. That is
            // also why a comma before the closing brace is refused.
            if (m_pos < m_t.size() && m_t[m_pos] == '}')
                return ++m_pos, true;
            for (;;) {
                Space();
                std::string key;
                if (m_pos >= m_t.size() || !Str(key))
                    return false;
                Space();
                if (!Lit(":"))
                    return false;
                Space();
                JValue item;
                if (!Value(item, depth + 1))
                    return false;
                v.members.push_back(JMember { std::move(key), std::move(item) });
                Space();
                if (Lit(","))
                    continue;
                return Lit("}");
            }
        }
        if (c == '[') {
            v.kind = JValue::Array;
            ++m_pos;
            Space();
            if (m_pos < m_t.size() && m_t[m_pos] == ']')
                return ++m_pos, true;
            for (;;) {
                Space();
                JValue item;
                if (!Value(item, depth + 1))
                    return false;
                v.items.push_back(std::move(item));
                Space();
                if (Lit(","))
                    continue;
                // Neither a comma nor a closing bracket after an item means a malformed array.
                return Lit("]");
            }
        }
        if (c == '"') {
            v.kind = JValue::String;
            return Str(v.s);
        }
        if (Lit("true"))
            return v.kind = JValue::Bool, v.b = true, true;
        if (Lit("false"))
            return v.kind = JValue::Bool, v.b = false, true;
        if (Lit("null"))
            return v.kind = JValue::Null, true;
        size_t start = m_pos;
        if (m_pos < m_t.size() && m_t[m_pos] == '-')
            ++m_pos;
        while (m_pos < m_t.size()
            && ((m_t[m_pos] >= '0' && m_t[m_pos] <= '9') || m_t[m_pos] == '.' || m_t[m_pos] == 'e'
                || m_t[m_pos] == 'E' || m_t[m_pos] == '+'))
            ++m_pos;
        // Nothing was consumed, so no value starts here. This refuses unknown words, and also the
        // "]" met after a trailing comma in an array.
        if (m_pos == start)
            return false;
        v.kind = JValue::Number;
        v.n = std::stod(m_t.substr(start, m_pos - start));
        return true;
    }

    // A reference, not a copy: the text must outlive the reader, which holds as the reader lives
    // only inside Parse.
    const std::string& m_t;
    size_t m_pos = 0;
};

} // namespace tlv::admin::test
