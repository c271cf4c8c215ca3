// Query text to FTS5: terms AND-ed, each a quoted string with a prefix star, or a quoted phrase,
// optionally filtered to the column its field names.
#include "mapi/store/detail/SearchQuery.h"

#include <cctype>
#include <vector>

namespace tlv::mapi::store {

namespace {

// The index tokenizes on letters and digits (every non-ASCII character counts as one); a term
// without any would make an empty FTS5 string, which is an error, so it is left out.
bool HasTokenChar(std::string_view s)
{
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || std::isalnum(c))
            return true;
    }
    return false;
}

std::string Quoted(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The column a field prefix names ("from:" and so on), or null; *pLen its length.
const char* FieldColumn(std::string_view at, size_t* pLen)
{
    static constexpr struct {
        std::string_view prefix;
        const char* column;
    } kFields[] = { { "from:", "sender" }, { "to:", "recipients" }, { "subject:", "subj" } };
    for (const auto& f : kFields) {
        if (at.size() < f.prefix.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < f.prefix.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(at[i])) == f.prefix[i];
        if (same) {
            *pLen = f.prefix.size();
            return f.column;
        }
    }
    return nullptr;
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::string SearchMatchExpression(std::string_view q)
{
    std::vector<std::string> terms;
    size_t i = 0;
    while (i < q.size()) {
        if (IsSpace(q[i])) {
            ++i;
            continue;
        }
        size_t fieldLen = 0;
        const char* column = FieldColumn(q.substr(i), &fieldLen);
        // A field applies to the word or phrase right after it; alone it is a word of its own.
        if (column && (i + fieldLen >= q.size() || IsSpace(q[i + fieldLen])))
            column = nullptr;
        if (column)
            i += fieldLen;
        std::string_view text;
        bool prefix = true;
        if (q[i] == '"') {
            size_t end = q.find('"', i + 1);
            if (end == std::string_view::npos) {
                text = q.substr(i + 1);
                i = q.size();
            } else {
                text = q.substr(i + 1, end - i - 1);
                i = end + 1;
                prefix = false;
            }
        } else {
            size_t end = i;
            while (end < q.size() && !IsSpace(q[end]) && q[end] != '"')
                ++end;
            text = q.substr(i, end - i);
            i = end;
            while (!text.empty() && text.back() == '*')
                text.remove_suffix(1);
        }
        if (!HasTokenChar(text))
            continue;
        std::string term;
        if (column)
            term = std::string("{") + column + "} : ";
        term += Quoted(text);
        // A word of one letter is that word only: as a prefix it would match nearly everything
        // and read the whole index.
        if (prefix && (text.size() > 1 || (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x80)))
            term += " *";
        terms.push_back(std::move(term));
    }
    std::string out;
    for (const std::string& t : terms) {
        if (!out.empty())
            out += " AND ";
        out += t;
    }
    return out;
}

} // namespace tlv::mapi::store
