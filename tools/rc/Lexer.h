// The resource compiler's front end: reads a script and the files it includes, applies #define,
// #undef, #ifdef/#ifndef/#if/#else/#endif and #include, and turns the text into tokens.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::rc {

// Where a token came from, for "file:line: message".
struct Location {
    std::shared_ptr<const std::string> file;
    int line = 0;
    // "file:line", or just "file" for an error about the file as a whole (line 0).
    std::string str() const
    {
        std::string name = file ? *file : std::string("?");
        return line > 0 ? name + ":" + std::to_string(line) : name;
    }
};

// A compile error; its what() is the message without the location.
class CompileError : public std::runtime_error {
public:
    CompileError(Location loc, const std::string& message)
        : std::runtime_error(message)
        , m_loc(std::move(loc))
    {
    }
    const Location& location() const { return m_loc; }

private:
    Location m_loc;
};

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // identifier, punctuation, the decoded bytes of a string, a number's spelling
    std::uint32_t value = 0; // a number's value
    Location loc;
};

class Lexer {
public:
    explicit Lexer(std::vector<std::string> includeDirs)
        : m_includeDirs(std::move(includeDirs))
    {
    }

    // Reads the whole file (or the given text as that file) and returns its tokens, ended by one End token.
    // Throws CompileError.
    std::vector<Token> Run(const std::string& path);
    std::vector<Token> RunText(std::string_view text, const std::string& name, const std::string& dir);

    // Every file read, in order.
    const std::vector<std::string>& Files() const { return m_files; }

    // Finds a file named by the script: beside the naming file, then in the include folders. Empty if absent.
    std::string Resolve(const std::string& name, const std::string& fromDir) const;

private:
    void Process(std::string_view text, const std::shared_ptr<const std::string>& file,
        const std::string& dir, int depth);
    void Directive(std::string_view line, const Location& loc, const std::string& dir, int depth);
    void Emit(Token token, int depth);
    std::vector<Token> TokenizeLine(std::string_view text, const Location& loc);
    bool Active() const;
    bool EvalCondition(const std::vector<Token>& tokens, const Location& loc);

    struct Cond {
        bool active; // this branch is taken
        bool taken; // some branch of this #if has been taken
        bool parentActive;
        Location loc; // the opening #if, for the error when it is never closed
        std::string directive;
    };

    std::vector<std::string> m_includeDirs;
    std::vector<std::string> m_files;
    std::map<std::string, std::vector<Token>, std::less<>> m_macros;
    std::vector<Cond> m_conds;
    std::vector<Token> m_out;
};

// Decodes a numeric literal (decimal, 0x hex, optional U/L suffixes). Returns false when malformed or
// larger than 32 bits.
bool ParseNumber(std::string_view text, std::uint32_t& value);

} // namespace tlv::rc
