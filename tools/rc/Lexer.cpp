// Reads resource scripts and their included headers into tokens, applying the preprocessor lines
// a resource script uses.
#include "Lexer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace tlv::rc {
namespace {

// The starting script has depth 0 and an #include is refused at depth 16, so a header that
// includes itself ends in an error instead of endless recursion.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxExpansionDepth = 32;

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Binary mode keeps the bytes as they are, so carriage returns reach the scanner, which treats
// them as white space. When the file cannot be opened, out is left alone.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A bare file name has no parent part and gives ".", so Resolve always has a folder to start from.
std::string DirOf(const std::string& path)
{
    std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Splits text into tokens and, when directives are wanted, preprocessor lines. Block comments may span
// lines; a directive is a '#' first on its line, continued by a trailing backslash.
class Scanner {
public:
    using TokenFn = std::function<void(Token)>;
    using DirectiveFn = std::function<void(std::string_view, int line)>;

    // The scanner keeps only a view, so the text must outlive it. The starting line is a parameter
    // because TokenizeLine scans a piece cut from the middle of a file.
    Scanner(std::string_view text, std::shared_ptr<const std::string> file, int line)
        : m_text(text)
        , m_file(std::move(file))
        , m_line(line)
    {
    }

    // activeFn tells whether tokens are wanted here; outside active regions text is skipped unread.
    void Run(const TokenFn& onToken, const DirectiveFn* onDirective, const std::function<bool()>& activeFn)
    {
        // True until something other than white space, a comment or a directive is met on the
        // line. Comments leave it set, so a directive may follow a block comment on its line.
        bool lineStart = true;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
                continue;
            }
            if (c == '/' && Peek(1) == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
                continue;
            }
            if (c == '/' && Peek(1) == '*') {
                SkipBlockComment();
                continue;
            }
            // Directives are handed over even in inactive regions, since the #else or #endif that
            // ends the region must still be seen. Without a directive callback a '#' falls through
            // to ScanToken, which rejects it.
            if (c == '#' && lineStart && onDirective) {
                // Saved first because reading the directive moves m_line on for each continued
                // line; errors then name the line where the directive began.
                int line = m_line;
                std::string directive = ReadDirectiveLine();
                (*onDirective)(directive, line);
                continue;
            }
            lineStart = false;
            // Asked again for each character, as a directive just handled may have switched the
            // region. Skipped text is not made into tokens, so it may hold characters ScanToken
            // would refuse.
            if (!activeFn()) {
                ++m_pos;
                continue;
            }
            onToken(ScanToken());
        }
    }

private:
    char Peek(std::size_t ahead) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }

    Location Here() const { return Location { m_file, m_line }; }

    void SkipBlockComment()
    {
        // Remembers the opening line, because by the time the end of the text shows the comment is
        // unterminated, m_line has moved to the last line.
        Location start = Here();
        m_pos += 2;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == '*' && Peek(1) == '/') {
                m_pos += 2;
                return;
            }
            if (m_text[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
        throw CompileError(start, "unterminated comment");
    }

    // Returns the text after '#' with comments and line continuations each turned into one space,
    // so the words on either side stay apart. The final newline is left unread for Run, which
    // counts it and sets lineStart again.
    std::string ReadDirectiveLine()
    {
        std::string out;
        ++m_pos; // '#'
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
            if (m_text[m_pos] == '\\' && (Peek(1) == '\n' || (Peek(1) == '\r' && Peek(2) == '\n'))) {
                // Steps over the backslash and the line ending: 2 characters for a bare newline, 3
                // when a carriage return comes before it.
                m_pos += Peek(1) == '\n' ? 2 : 3;
                ++m_line;
                out += ' ';
                continue;
            }
            if (m_text[m_pos] == '/' && Peek(1) == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
                break;
            }
            if (m_text[m_pos] == '/' && Peek(1) == '*') {
                SkipBlockComment();
                out += ' ';
                continue;
            }
            out += m_text[m_pos++];
        }
        return out;
    }

    // Must be called at a character that is neither white space nor the start of a comment. It
    // either moves m_pos past one whole token or throws, so the loop in Run always advances.
    Token ScanToken()
    {
        Token t;
        t.loc = Here();
        char c = m_text[m_pos];
        // Tested before identifiers, since L would otherwise be read as a name. The prefix is
        // dropped, so L"OK" and "OK" give the same token.
        if (c == 'L' && Peek(1) == '"') {
            ++m_pos;
            c = '"';
        }
        if (c == '"') {
            t.kind = TokenKind::String;
            t.text = ScanString();
            return t;
        }
        if (IsIdentStart(c)) {
            std::size_t start = m_pos;
            while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos]))
                ++m_pos;
            t.kind = TokenKind::Identifier;
            t.text = std::string(m_text.substr(start, m_pos - start));
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = m_pos;
            // Takes letters as well as digits, which brings in hex digits and suffixes and makes
            // 12abc one bad number instead of a number followed by a name.
            while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos]))
                ++m_pos;
            t.kind = TokenKind::Number;
            t.text = std::string(m_text.substr(start, m_pos - start));
            if (!ParseNumber(t.text, t.value))
                throw CompileError(t.loc, "bad number '" + t.text + "'");
            return t;
        }
        static constexpr std::string_view kTwoChar[] = { "&&", "||", "==", "!=", "<=", ">=", "<<", ">>" };
        t.kind = TokenKind::Punct;
        // Pairs are tried before single characters; otherwise "<=" would come out as '<' and '='.
        // At the last character substr returns just one, which matches no pair.
        for (std::string_view two : kTwoChar) {
            if (m_text.substr(m_pos, 2) == two) {
                t.text = std::string(two);
                m_pos += 2;
                return t;
            }
        }
        if (std::string_view(",|{}()+-~&!=<>*/^").find(c) == std::string_view::npos) {
            std::string shown(1, c);
            throw CompileError(t.loc, "unexpected character '" + shown + "'");
        }
        t.text = std::string(1, c);
        ++m_pos;
        return t;
    }

    // Reads a quoted string with C escapes; "" inside the quotes stands for one quote.
    std::string ScanString()
    {
        Location start = Here();
        std::string out;
        ++m_pos;
        for (;;) {
            // A string cannot run over a line end, so a forgotten closing quote is reported on its
            // own line instead of swallowing the lines below.
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                throw CompileError(start, "unterminated string");
            char c = m_text[m_pos++];
            if (c == '"') {
                // m_pos is already past the first quote here, so Peek(0) looks at the character
                // after it: "a""b" yields a"b, while any other character there ends the string.
                if (Peek(0) == '"') {
                    out += '"';
                    ++m_pos;
                    continue;
                }
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                throw CompileError(start, "unterminated string");
            char e = m_text[m_pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case 'x': {
                int v = 0, n = 0;
                // At most two digits are taken, so \x41B is the character 0x41 followed by a plain
                // B.
                while (n < 2 && std::isxdigit(static_cast<unsigned char>(Peek(0)))) {
                    char h = m_text[m_pos++];
                    v = v * 16
                        + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                       : std::tolower(h) - 'a' + 10);
                    ++n;
                }
                if (n == 0)
                    throw CompileError(Here(), "bad escape '\\x'");
                out += static_cast<char>(v);
                break;
            }
            default:
                // Octal escapes take one to three digits: \101 gives 1 * 64 + 0 * 8 + 1 = 65.
                // Three digits can reach 511, so the value is cut to its low eight bits.
                if (e >= '0' && e <= '7') {
                    int v = e - '0', n = 1;
                    while (n < 3 && Peek(0) >= '0' && Peek(0) <= '7') {
                        v = v * 8 + (m_text[m_pos++] - '0');
                        ++n;
                    }
                    out += static_cast<char>(v & 0xFF);
                    break;
                }
                throw CompileError(Here(), std::string("bad escape '\\") + e + "'");
            }
        }
    }

    std::string_view m_text;
    std::shared_ptr<const std::string> m_file;
    int m_line;
    std::size_t m_pos = 0;
};

} // namespace

// Accepts decimal or 0x digits with L and U suffixes in either case, so 0x10L gives 16. It returns
// false on no digits, a stray character or a value above 32 bits, and sets value only on success.
bool ParseNumber(std::string_view text, std::uint32_t& value)
{
    while (!text.empty()
        && (text.back() == 'L' || text.back() == 'l' || text.back() == 'U' || text.back() == 'u'))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    unsigned base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
        if (text.empty())
            return false;
    }
    std::uint64_t v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            d = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            return false;
        v = v * base + d;
        // Checking after every digit keeps v small enough that the next multiplication cannot
        // overflow 64 bits. 4294967295 passes and 4294967296 fails.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

std::string Lexer::Resolve(const std::string& name, const std::string& fromDir) const
{
    namespace fs = std::filesystem;
    // The error_code overloads make a path that cannot be examined count as not found instead of
    // throwing. Folders do not match either, as only regular files are accepted.
    std::error_code ec;
    if (fs::path(name).is_absolute())
        return fs::is_regular_file(name, ec) ? name : std::string();
    fs::path beside = fs::path(fromDir) / name;
    if (fs::is_regular_file(beside, ec))
        return beside.string();
    for (const std::string& dir : m_includeDirs) {
        fs::path p = fs::path(dir) / name;
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    // An empty string means not found; the #include handler turns it into an error at the
    // directive.
    return {};
}

std::vector<Token> Lexer::Run(const std::string& path)
{
    std::string text;
    if (!ReadFile(path, text))
        throw CompileError(Location { std::make_shared<std::string>(path), 0 }, "cannot open file");
    return RunText(text, path, DirOf(path));
}

std::vector<Token> Lexer::RunText(std::string_view text, const std::string& name, const std::string& dir)
{
    // Tokens and open conditionals start afresh on each run, but m_macros is not cleared, so
    // macros already defined stay in force.
    m_out.clear();
    m_conds.clear();
    m_files.push_back(name);
    auto file = std::make_shared<const std::string>(name);
    Process(text, file, dir, 0);
    // The closing End token lets a reader of the list stop on a kind instead of checking the size.
    // It takes the last token's line, or 1 when there are no tokens.
    Token end;
    end.kind = TokenKind::End;
    end.loc = Location { file, m_out.empty() ? 1 : m_out.back().loc.line };
    m_out.push_back(end);
    return std::move(m_out);
}

// Looking at the innermost conditional is enough, because its active flag is set only when the
// region around it is active too.
bool Lexer::Active() const
{
    return m_conds.empty() || m_conds.back().active;
}

// Scans one file's text and appends to m_out. An #include comes back here through Directive with
// depth + 1, so the included tokens land exactly where the directive stood, and macros are shared
// between the files.
void Lexer::Process(
    std::string_view text, const std::shared_ptr<const std::string>& file, const std::string& dir, int depth)
{
    Scanner scanner(text, file, 1);
    std::size_t condsAtStart = m_conds.size();
    Scanner::DirectiveFn onDirective = [&](std::string_view line, int lineNo) {
        Directive(line, Location { file, lineNo }, dir, depth);
    };
    scanner.Run([&](Token t) { Emit(std::move(t), 0); }, &onDirective, [&] { return Active(); });
    // A count above the starting one means a conditional opened in this text has no #endif. The
    // message points at the innermost one's opening line, not at the end of the file.
    if (m_conds.size() != condsAtStart)
        throw CompileError(m_conds.back().loc, "#" + m_conds.back().directive + " without #endif");
}

// Appends a token to m_out, first replacing a macro name by its body, recursively. Bodies are
// expanded at the point of use, so with A defined as B, a later change of B also changes A. A
// macro with an empty body adds nothing.
void Lexer::Emit(Token token, int depth)
{
    if (token.kind == TokenKind::Identifier) {
        auto it = m_macros.find(token.text);
        if (it != m_macros.end()) {
            // Stops endless recursion: with A defined as A, each level emits A again one deeper
            // until the depth passes 32.
            if (depth > kMaxExpansionDepth)
                throw CompileError(token.loc, "macro '" + token.text + "' expands into itself");
            // Works on copies, since the stored body is needed for the next use. Each copy takes
            // the location of the use, so later errors point there and not at the #define.
            for (Token t : it->second) {
                t.loc = token.loc;
                Emit(std::move(t), depth + 1);
            }
            return;
        }
    }
    m_out.push_back(std::move(token));
}

// Gives the raw tokens with no macro expansion; callers that want expansion go through Emit. A '#'
// in the text is an error, as no directive callback is passed.
std::vector<Token> Lexer::TokenizeLine(std::string_view text, const Location& loc)
{
    std::vector<Token> tokens;
    Scanner scanner(text, loc.file, loc.line);
    scanner.Run([&](Token t) { tokens.push_back(std::move(t)); }, nullptr, [] { return true; });
    return tokens;
}

// The conditional directives come first and run even in skipped regions, to keep m_conds matched
// with the nesting. Everything after the Active check takes effect only in active text, so an
// unknown directive in a skipped region is no error.
void Lexer::Directive(std::string_view line, const Location& loc, const std::string& dir, int depth)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    std::size_t start = i;
    while (i < line.size() && IsIdentChar(line[i]))
        ++i;
    std::string name(line.substr(start, i - start));
    std::string_view rest = line.substr(i);

    if (name == "ifdef" || name == "ifndef") {
        // The name is tested as written, without expansion. In a skipped region the rest of the
        // line is not even tokenized, so nothing there can raise an error.
        auto tokens = Active() ? TokenizeLine(rest, loc) : std::vector<Token> {};
        bool parent = Active();
        bool value = false;
        if (parent) {
            if (tokens.size() != 1 || tokens[0].kind != TokenKind::Identifier)
                throw CompileError(loc, "#" + name + " needs one name");
            value = m_macros.count(tokens[0].text) != 0;
            if (name == "ifndef")
                value = !value;
        }
        // A conditional in a skipped region is still pushed, as inactive, so that its #endif
        // removes this entry and not the outer one.
        m_conds.push_back(Cond { parent && value, parent && value, parent, loc, name });
        return;
    }
    if (name == "if") {
        bool parent = Active();
        // The && keeps the condition from being tokenized or evaluated when the surrounding region
        // is skipped.
        bool value = parent && EvalCondition(TokenizeLine(rest, loc), loc);
        m_conds.push_back(Cond { value, value, parent, loc, name });
        return;
    }
    if (name == "elif") {
        if (m_conds.empty())
            throw CompileError(loc, "#elif without #if");
        Cond& c = m_conds.back();
        // The condition is evaluated only while no earlier branch was taken. For #if 0, #elif 1,
        // #else: the #elif becomes active and sets taken, so the #else stays inactive.
        bool value = c.parentActive && !c.taken && EvalCondition(TokenizeLine(rest, loc), loc);
        c.active = value;
        c.taken = c.taken || value;
        return;
    }
    if (name == "else") {
        if (m_conds.empty())
            throw CompileError(loc, "#else without #if");
        Cond& c = m_conds.back();
        c.active = c.parentActive && !c.taken;
        // Marks the group as used up, so an #elif placed after the #else cannot become active.
        c.taken = true;
        return;
    }
    if (name == "endif") {
        if (m_conds.empty())
            throw CompileError(loc, "#endif without #if");
        m_conds.pop_back();
        return;
    }
    if (!Active())
        return;

    if (name == "define") {
        std::size_t j = 0;
        while (j < rest.size() && (rest[j] == ' ' || rest[j] == '\t'))
            ++j;
        std::size_t ns = j;
        while (j < rest.size() && IsIdentChar(rest[j]))
            ++j;
        std::string macro(rest.substr(ns, j - ns));
        if (macro.empty() || !IsIdentStart(macro[0]))
            throw CompileError(loc, "#define needs a name");
        // Only a parenthesis touching the name makes a function-like macro: "#define A(x)" is
        // refused, while "#define A (1)" is a plain macro whose body is the three tokens ( 1 ).
        if (j < rest.size() && rest[j] == '(')
            throw CompileError(loc, "function-like macro '" + macro + "' is not supported");
        // The body is stored unexpanded and replaces any earlier definition. A bare "#define A"
        // stores an empty list, which still counts as defined for #ifdef.
        m_macros[macro] = TokenizeLine(rest.substr(j), loc);
        return;
    }
    if (name == "undef") {
        auto tokens = TokenizeLine(rest, loc);
        if (tokens.size() != 1 || tokens[0].kind != TokenKind::Identifier)
            throw CompileError(loc, "#undef needs one name");
        m_macros.erase(tokens[0].text);
        return;
    }
    if (name == "include") {
        // The name is cut from the raw text instead of being tokenized, because the scanner
        // refuses a '.' outside quotes and would treat backslashes inside them as escapes. Quotes
        // and angle brackets lead to the same search.
        std::string_view r = rest;
        while (!r.empty() && (r.front() == ' ' || r.front() == '\t'))
            r.remove_prefix(1);
        while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r'))
            r.remove_suffix(1);
        if (r.size() < 2 || !((r.front() == '"' && r.back() == '"') || (r.front() == '<' && r.back() == '>')))
            throw CompileError(loc, "#include needs a quoted file name");
        std::string file(r.substr(1, r.size() - 2));
        if (depth >= kMaxIncludeDepth)
            throw CompileError(loc, "#include nested too deeply");
        std::string path = Resolve(file, dir);
        std::string text;
        if (path.empty() || !ReadFile(path, text))
            throw CompileError(loc, "cannot open include file '" + file + "'");
        // Recorded before the nested scan, so files are listed in the order they are opened. A
        // file included twice appears twice.
        m_files.push_back(path);
        // The included file's own folder becomes the first place searched for the names it
        // includes. The local text stays alive for the whole call, as the nested scanner only
        // views it.
        Process(text, std::make_shared<const std::string>(path), DirOf(path), depth + 1);
        return;
    }
    if (name == "pragma" || name.empty())
        return;
    if (name == "error")
        throw CompileError(loc, "#error" + std::string(rest));
    throw CompileError(loc, "unknown directive '#" + name + "'");
}

// Works in two passes: the first resolves defined and expands macros into a flat token list, the
// second evaluates that list by precedence climbing. An empty condition is an error.
bool Lexer::EvalCondition(const std::vector<Token>& raw, const Location& loc)
{
    // Expand macros except the operand of defined, which becomes 0 or 1 first.
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // This has to happen before expansion. With DBG defined as 0, defined(DBG) must give 1,
        // but expanding first would leave defined(0), with no name to look up.
        if (raw[i].kind == TokenKind::Identifier && raw[i].text == "defined") {
            std::size_t j = i + 1;
            bool paren = j < raw.size() && raw[j].text == "(";
            if (paren)
                ++j;
            if (j >= raw.size() || raw[j].kind != TokenKind::Identifier)
                throw CompileError(loc, "defined needs a name");
            Token t;
            t.kind = TokenKind::Number;
            t.value = m_macros.count(raw[j].text) ? 1 : 0;
            tokens.push_back(t);
            i = j;
            if (paren) {
                if (i + 1 >= raw.size() || raw[i + 1].text != ")")
                    throw CompileError(loc, "expected ')'");
                ++i;
            }
            continue;
        }
        // Emit writes only to m_out, so the script's tokens are set aside while it is borrowed to
        // collect the expansion, then put back.
        std::vector<Token> saved = std::move(m_out);
        m_out.clear();
        Emit(raw[i], 0);
        for (Token& t : m_out)
            tokens.push_back(std::move(t));
        m_out = std::move(saved);
    }

    std::size_t pos = 0;
    // Declared ahead of its body because unary calls it for parentheses and it calls unary for
    // operands.
    std::function<long long(int)> expr;
    std::function<long long()> unary = [&]() -> long long {
        if (pos >= tokens.size())
            throw CompileError(loc, "incomplete #if expression");
        const Token& t = tokens[pos++];
        if (t.text == "!" && t.kind == TokenKind::Punct)
            return !unary();
        if (t.text == "-" && t.kind == TokenKind::Punct)
            return -unary();
        if (t.text == "(" && t.kind == TokenKind::Punct) {
            long long v = expr(0);
            if (pos >= tokens.size() || tokens[pos].text != ")")
                throw CompileError(loc, "expected ')'");
            ++pos;
            return v;
        }
        if (t.kind == TokenKind::Number)
            return t.value;
        // A name still left after expansion is not a macro and counts as 0, as in the C
        // preprocessor.
        if (t.kind == TokenKind::Identifier)
            return 0;
        throw CompileError(loc, "bad #if expression");
    };
    // A larger number binds tighter. Operators the scanner knows but this table lacks, such as
    // "<<", end the expression and are reported as a bad #if expression.
    static const std::pair<std::string_view, int> kOps[] = { { "||", 1 }, { "&&", 2 }, { "==", 3 },
        { "!=", 3 }, { "<", 4 }, { ">", 4 }, { "<=", 4 }, { ">=", 4 }, { "+", 5 }, { "-", 5 } };
    expr = [&](int minPrec) -> long long {
        long long lhs = unary();
        for (;;) {
            if (pos >= tokens.size())
                return lhs;
            int prec = 0;
            std::string_view op = tokens[pos].text;
            for (auto& [name, p] : kOps)
                if (tokens[pos].kind == TokenKind::Punct && name == op)
                    prec = p;
            // Stopping at equal precedence makes operators group from the left: in 5 - 2 - 1 the
            // right side of the first minus is just 2, so the result is (5 - 2) - 1 = 2.
            if (prec == 0 || prec <= minPrec)
                return lhs;
            ++pos;
            // The right side is evaluated even when the left already decides && or ||, because
            // reading it is what moves pos past its tokens.
            long long rhs = expr(prec);
            if (op == "||")
                lhs = lhs || rhs;
            else if (op == "&&")
                lhs = lhs && rhs;
            else if (op == "==")
                lhs = lhs == rhs;
            else if (op == "!=")
                lhs = lhs != rhs;
            else if (op == "<")
                lhs = lhs < rhs;
            else if (op == ">")
                lhs = lhs > rhs;
            else if (op == "<=")
                lhs = lhs <= rhs;
            else if (op == ">=")
                lhs = lhs >= rhs;
            else if (op == "+")
                lhs = lhs + rhs;
            else
                lhs = lhs - rhs;
        }
    };
    long long v = expr(0);
    // Tokens left over mean the line did not form one expression, as in "1 2" or a stray ')'.
    if (pos != tokens.size())
        throw CompileError(loc, "bad #if expression");
    return v != 0;
}

} // namespace tlv::rc
