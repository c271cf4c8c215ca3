// The resource compiler's parser and writers: turns the token stream of a script into resources in the
// windowing layer's binary forms (see win/ResourceFormat.h).
#include "Compiler.h"

#include "Image.h"
#include "Lexer.h"
#include "Symbols.h"
#include "win/ResourceFormat.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace tlv::rc {

namespace fmt = tlv::win::resfmt;

namespace {

// Little-endian byte writer.
struct Bytes {
    // The bytes written so far. Each resource is built in a Bytes of its own, so offsets, and the
    // padding of AlignDword, count from the start of that resource.
    std::vector<std::uint8_t> v;
    // Writes the low 16 bits, low byte first, and drops the rest. A coordinate of -5, cast to
    // 0xFFFB, goes out as FB FF.
    void Word(std::uint32_t w)
    {
        v.push_back(static_cast<std::uint8_t>(w));
        v.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    // The low half goes first, which makes the four bytes little-endian as a whole: 0x12345678 is
    // written 78 56 34 12.
    void Dword(std::uint32_t d)
    {
        Word(d & 0xFFFF);
        Word(d >> 16);
    }
    // A dialog string: one 16-bit unit per UTF-8 byte, ended by 0x0000.
    void WideString(const std::string& s)
    {
        // The loop variable must be unsigned. Where char is signed, the byte 0xC3 would be
        // sign-extended and written as 0xFFC3 instead of 0x00C3.
        for (unsigned char c : s)
            Word(c);
        Word(0);
    }
    // Menu texts use this form: the bytes as they stand and a single zero byte, where dialog texts
    // take two bytes per unit.
    void Utf8String(const std::string& s)
    {
        v.insert(v.end(), s.begin(), s.end());
        v.push_back(0);
    }
    void AlignDword()
    {
        while (v.size() % 4)
            v.push_back(0);
    }
};

// Puts a text in quotes for listings and error messages, escaped so that it stays on one line.
// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable, while a control byte
// such as 0x1B becomes \x1B.
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789ABCDEF";
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Gives a fixed width of eight digits. The result is 10 characters and a terminator, which fits
// the buffer of 16.
std::string Hex(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Window style bits that the parser itself adds as defaults; styles written in a script get their
// values through BuiltinSymbol instead.
constexpr std::uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                        WS_GROUP = 0x00020000, WS_BORDER = 0x00800000, WS_POPUP = 0x80000000,
                        WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000;

// What a short control keyword stands for: the window class, the style it starts with, and whether
// its statement begins with a text. Control looks the keyword up and fills in what the script
// leaves out.
struct ControlDef {
    std::string keyword;
    // When false, the statement starts directly with the id, and a string there is an error.
    bool hasText;
    std::uint16_t classOrdinal;
    std::uint32_t defaultStyle; // besides WS_CHILD | WS_VISIBLE
};

// The low style bits have a meaning only together with the class: 0x0001 centres a static text,
// makes a button the default one, and means something else again for a list box. A new row needs
// the bits that belong to its own class.
const ControlDef kControls[] = {
    { "LTEXT", true, fmt::kClassStatic, 0x0000 | WS_GROUP },
    { "RTEXT", true, fmt::kClassStatic, 0x0002 | WS_GROUP },
    { "CTEXT", true, fmt::kClassStatic, 0x0001 | WS_GROUP },
    { "EDITTEXT", false, fmt::kClassEdit, WS_BORDER | WS_TABSTOP },
    { "PUSHBUTTON", true, fmt::kClassButton, 0x0000 | WS_TABSTOP },
    { "DEFPUSHBUTTON", true, fmt::kClassButton, 0x0001 | WS_TABSTOP },
    { "CHECKBOX", true, fmt::kClassButton, 0x0002 | WS_TABSTOP },
    { "AUTOCHECKBOX", true, fmt::kClassButton, 0x0003 | WS_TABSTOP },
    { "RADIOBUTTON", true, fmt::kClassButton, 0x0004 },
    { "AUTORADIOBUTTON", true, fmt::kClassButton, 0x0009 },
    { "STATE3", true, fmt::kClassButton, 0x0005 | WS_TABSTOP },
    { "AUTO3STATE", true, fmt::kClassButton, 0x0006 | WS_TABSTOP },
    { "GROUPBOX", true, fmt::kClassButton, 0x0007 },
    { "LISTBOX", false, fmt::kClassListBox, 0x0001 | WS_BORDER },
    { "COMBOBOX", false, fmt::kClassComboBox, 0x0001 | WS_TABSTOP },
    { "SCROLLBAR", false, fmt::kClassScrollBar, 0x0000 },
};

// Words accepted after a resource type and then dropped; they change nothing in the output. The
// views point at string literals, so they stay valid for the whole run.
const std::set<std::string_view> kMemoryOptions = { "DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE",
    "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED" };

// A recursive descent parser over a finished token list. The statement methods read their part,
// build the binary data together with a readable listing, and hand both to Add. Errors leave
// through Fail as a CompileError, so no method returns a failure. Many methods keep a reference to
// a token while they read on, to place a later error; this works because m_tokens is not changed
// after construction.
class Parser {
public:
    Parser(std::vector<Token> tokens, Lexer& lexer, std::string baseDir)
        : m_tokens(std::move(tokens))
        , m_lexer(lexer)
        , m_baseDir(std::move(baseDir))
    {
    }

    // Reads statements until the End token. Statement either consumes tokens or throws, so the
    // loop ends. The result is moved out of the parser, which makes this a call for once per
    // object.
    std::vector<Resource> Run()
    {
        while (Cur().kind != TokenKind::End)
            Statement();
        return std::move(m_resources);
    }

    // Resolved paths of the image files the script uses, added by ImagePath. Compile reads them
    // after Run to complete the dependencies.
    std::vector<std::string> images;

private:
    const Token& Cur() const { return m_tokens[m_pos]; }
    const Token& Next() const { return m_tokens[std::min(m_pos + 1, m_tokens.size() - 1)]; }
    // Returns the current token and steps on, but stays on the last one. The list must therefore
    // not be empty and must finish with an End token: reading past the end then gives End again
    // and not an index out of range.
    const Token& Take() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }

    [[noreturn]] void Fail(const Token& t, const std::string& message) const
    {
        throw CompileError(t.loc, message);
    }

    static std::string Describe(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::End:
            return "end of file";
        case TokenKind::String:
            return "string " + Quote(t.text);
        default:
            return "'" + t.text + "'";
        }
    }

    bool IsPunct(const char* p) const { return Cur().kind == TokenKind::Punct && Cur().text == p; }
    bool IsWord(std::string_view w) const { return Cur().kind == TokenKind::Identifier && Cur().text == w; }

    void Expect(const char* p)
    {
        if (!IsPunct(p))
            Fail(Cur(), std::string("expected '") + p + "' but found " + Describe(Cur()));
        Take();
    }

    bool Accept(const char* p)
    {
        if (!IsPunct(p))
            return false;
        Take();
        return true;
    }

    // BEGIN and { are interchangeable, and AtEnd treats END and } alike, so a block may even open
    // with one form and close with the other.
    void ExpectBegin()
    {
        if (IsWord("BEGIN") || IsPunct("{")) {
            Take();
            return;
        }
        Fail(Cur(), "expected BEGIN but found " + Describe(Cur()));
    }

    // Tests for the end of a block without consuming it, so callers take the closing token after
    // their loop. Running out of tokens throws here, which keeps those loops from spinning on the
    // End token.
    bool AtEnd()
    {
        if (Cur().kind == TokenKind::End)
            Fail(Cur(), "unexpected end of file: missing END");
        return IsWord("END") || IsPunct("}");
    }

    std::string String()
    {
        if (Cur().kind != TokenKind::String)
            Fail(Cur(), "expected a string but found " + Describe(Cur()));
        return Take().text;
    }

    // Expressions: numbers and names combined with | & + - ~ and parentheses.
    std::uint32_t Primary()
    {
        // The reference stays good through the recursive calls below, as they move only the
        // position in the token list.
        const Token& t = Take();
        if (t.kind == TokenKind::Number)
            return t.value;
        if (t.kind == TokenKind::Punct && t.text == "(") {
            std::uint32_t v = Expr();
            Expect(")");
            return v;
        }
        // Negation goes through 64 bits and wraps back to 32, so -5 becomes 0xFFFFFFFB. Coordinate
        // and Id16 later read such values as signed again.
        if (t.kind == TokenKind::Punct && t.text == "-")
            return static_cast<std::uint32_t>(-static_cast<std::int64_t>(Primary()));
        if (t.kind == TokenKind::Punct && t.text == "~")
            return ~Primary();
        if (t.kind == TokenKind::Identifier) {
            if (auto v = BuiltinSymbol(t.text))
                return *v;
            Fail(t, "undefined symbol '" + t.text + "'");
        }
        Fail(t, "expected a number but found " + Describe(t));
    }

    // The operators +, - and & share one rank here and are applied from left to right, unlike in
    // C. For 6 & 3 + 1 this gives (6 & 3) + 1 = 3, where C would give 6 & 4 = 4. Results wrap at
    // 32 bits.
    std::uint32_t Additive()
    {
        std::uint32_t v = Primary();
        for (;;) {
            if (Accept("+"))
                v += Primary();
            else if (Accept("-"))
                v -= Primary();
            else if (Accept("&"))
                v &= Primary();
            else
                return v;
        }
    }

    // Since | binds loosest, its operands are complete Additive terms: 1 | 2 + 4 is 1 | 6, which
    // is 7.
    std::uint32_t Expr()
    {
        std::uint32_t v = Additive();
        while (Accept("|"))
            v |= Additive();
        return v;
    }

    // A style: terms joined by |, a term prefixed by NOT clears its bits from what is there so far.
    std::uint32_t Style(std::uint32_t base)
    {
        std::uint32_t v = base;
        do {
            if (IsWord("NOT")) {
                Take();
                // NOT covers one term up to the next |. Starting from 0x50000000, "NOT 0x10000000
                // | 0x00800000" first clears to 0x40000000 and then gives 0x40800000. Order
                // matters, because a later term can set again what NOT cleared.
                v &= ~Additive();
            } else {
                v |= Additive();
            }
        } while (Accept("|"));
        return v;
    }

    // Reads an expression as a signed 16-bit value. Since Expr yields unsigned bits, the cast
    // turns 0xFFFFFFFF back into -1, which passes, while 40000 is refused. The first token is
    // remembered so that the error points at the start of the expression.
    int Coordinate()
    {
        const Token& at = Cur();
        auto v = static_cast<std::int32_t>(Expr());
        if (v < -32768 || v > 32767)
            Fail(at, "number " + std::to_string(v) + " does not fit in 16 bits");
        return v;
    }

    // "x, y, cx, cy": where a dialog or a control stands and its size, in dialog units.
    void Placement(int& x, int& y, int& cx, int& cy)
    {
        x = Coordinate();
        Expect(",");
        y = Coordinate();
        Expect(",");
        cx = Coordinate();
        Expect(",");
        cy = Coordinate();
    }

    std::uint16_t Id16()
    {
        const Token& at = Cur();
        std::uint32_t v = Expr();
        auto s = static_cast<std::int32_t>(v);
        // Accepts 0 to 65535 and also -32768 to -1, which arrive as large unsigned values. An id
        // of -1 is 0xFFFFFFFF here and is stored as 0xFFFF; 65536 matches neither range and fails.
        if (v > 0xFFFF && (s < -32768 || s > -1))
            Fail(at, "id " + std::to_string(v) + " does not fit in 16 bits");
        return static_cast<std::uint16_t>(v);
    }

    void SkipMemoryOptions()
    {
        while (Cur().kind == TokenKind::Identifier && kMemoryOptions.count(Cur().text))
            Take();
    }

    // Takes a finished resource into the result. Ids must be unique within a type, but a menu and
    // a dialog may share one. The error is placed at the token of the second definition.
    void Add(Resource r, const Token& at, const char* typeName)
    {
        auto key = std::make_pair(r.type, r.id);
        if (!m_seen.insert(key).second)
            Fail(at, std::string("duplicate ") + typeName + " id " + std::to_string(r.id));
        m_resources.push_back(std::move(r));
    }

    void Statement()
    {
        const Token& first = Cur();
        if (IsWord("STRINGTABLE")) {
            Take();
            StringTable();
            return;
        }
        // A language statement is checked for its form and its two values are dropped.
        if (IsWord("LANGUAGE")) {
            Take();
            Expr();
            Expect(",");
            Expr();
            return;
        }
        // An unknown name in the place of an id gets one of two messages. If a resource type
        // follows, as in "FOO DIALOG", the name was meant as an id and is called an undefined
        // symbol; otherwise it is called an unknown keyword.
        if (first.kind == TokenKind::Identifier && !BuiltinSymbol(first.text)) {
            if (Next().kind == TokenKind::Identifier && IsTypeKeyword(Next().text))
                Fail(first, "undefined symbol '" + first.text + "'");
            Fail(first, "unknown keyword '" + first.text + "'");
        }
        // The id may be a whole expression, so the type is whatever token follows it: in "100 + 1
        // MENU" the id is 101. Its first token is kept for the duplicate error raised by Add.
        const Token& idToken = Cur();
        std::uint16_t id = Id16();
        const Token& type = Cur();
        if (type.kind != TokenKind::Identifier)
            Fail(type, "expected a resource type but found " + Describe(type));
        Take();
        if (type.text == "DIALOG" || type.text == "DIALOGEX")
            Dialog(id, idToken, type.text == "DIALOGEX");
        else if (type.text == "MENU")
            Menu(id, idToken);
        else if (type.text == "ACCELERATORS")
            Accelerators(id, idToken);
        else if (type.text == "BITMAP")
            Bitmap(id, idToken);
        else if (type.text == "CURSOR")
            Cursor(id, idToken);
        else
            Fail(type, "unknown keyword '" + type.text + "'");
    }

    static bool IsTypeKeyword(std::string_view w)
    {
        return w == "DIALOG" || w == "DIALOGEX" || w == "MENU" || w == "ACCELERATORS" || w == "BITMAP"
            || w == "CURSOR";
    }

    // Makes every string a resource of its own, so a repeated id is caught by Add even across two
    // tables. The data is the bare text with no terminator.
    void StringTable()
    {
        SkipMemoryOptions();
        ExpectBegin();
        while (!AtEnd()) {
            const Token& at = Cur();
            std::uint16_t id = Id16();
            Accept(",");
            std::string text = String();
            // Neighbouring strings join into one, as in C: "ab" "cd" is stored as abcd. The next
            // entry starts with an id, which is not a string, so the joining stops there.
            while (Cur().kind == TokenKind::String)
                text += Take().text;
            Resource r;
            r.type = fmt::kTypeString;
            r.id = id;
            r.data.assign(text.begin(), text.end());
            r.listing.push_back("STRING " + std::to_string(id) + " " + Quote(text));
            Add(std::move(r), at, "string");
        }
        Take();
    }

    // Reads the whole dialog before writing a byte, because the header holds the number of
    // controls and a style that depends on which options were present. The extended form accepts
    // some more fields, but both forms are written in the same layout.
    void Dialog(std::uint16_t id, const Token& at, bool ex)
    {
        SkipMemoryOptions();
        int x = 0, y = 0, cx = 0, cy = 0;
        Placement(x, y, cx, cy);
        if (ex && Accept(","))
            Expr(); // help id
        // The style when no STYLE option is given, 0x80880000. STYLE replaces it completely, as
        // Style starts from 0 there.
        std::uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU, exStyle = 0;
        bool haveFont = false, haveCaption = false, haveMenu = false;
        std::string caption, face, className;
        std::uint16_t pointSize = 0, menuId = 0;
        // Options may come in any order, and a repeated one overrides the earlier. The loop stops
        // at the opening of the block; any token that is not a word, the end of the file included,
        // is an error.
        while (!(IsWord("BEGIN") || IsPunct("{"))) {
            const Token& opt = Cur();
            if (opt.kind != TokenKind::Identifier)
                Fail(opt, "expected BEGIN but found " + Describe(opt));
            Take();
            if (opt.text == "STYLE") {
                style = Style(0);
            } else if (opt.text == "EXSTYLE") {
                exStyle = Style(0);
            } else if (opt.text == "CAPTION") {
                caption = String();
                haveCaption = true;
            } else if (opt.text == "FONT") {
                pointSize = static_cast<std::uint16_t>(Coordinate());
                Expect(",");
                face = String();
                if (ex) {
                    for (int i = 0; i < 3 && Accept(","); ++i)
                        Expr(); // weight, italic, character set: not part of the template
                }
                haveFont = true;
            } else if (opt.text == "CLASS") {
                className = String();
            } else if (opt.text == "MENU") {
                menuId = Id16();
                haveMenu = true;
            } else if (opt.text == "LANGUAGE") {
                Expr();
                Expect(",");
                Expr();
            } else if (opt.text == "CHARACTERISTICS" || opt.text == "VERSION") {
                Expr();
            } else {
                Fail(opt, "unknown keyword '" + opt.text + "'");
            }
        }
        // Applied after all options are read, so that a STYLE following CAPTION or FONT cannot
        // remove these bits. The default style with a caption becomes 0x80C80000.
        if (haveCaption)
            style |= WS_CAPTION;
        if (haveFont)
            style |= fmt::kDsSetFont;
        Take(); // BEGIN

        std::vector<ControlInfo> controls;
        // Runs parallel to controls: entry i is the class ordinal of control i, or 0 when the
        // class goes out by name.
        std::vector<std::uint16_t> ordinals;
        while (!AtEnd())
            Control(controls, ordinals, ex);
        Take();

        Bytes b;
        b.Dword(style);
        b.Dword(exStyle);
        b.Word(static_cast<std::uint16_t>(controls.size()));
        b.Word(static_cast<std::uint16_t>(x));
        b.Word(static_cast<std::uint16_t>(y));
        b.Word(static_cast<std::uint16_t>(cx));
        b.Word(static_cast<std::uint16_t>(cy));
        // A menu reference is a marker word and the id. Without one, a single zero word keeps the
        // place, so the fields after it are still found.
        if (haveMenu) {
            b.Word(fmt::kOrdinalMarker);
            b.Word(menuId);
        } else {
            b.Word(0);
        }
        if (className.empty())
            b.Word(0);
        else
            b.WideString(className);
        b.WideString(caption);
        // Tests the style and not haveFont, because a script may set this bit itself in STYLE. The
        // font fields are then still written, as size 0 and an empty name, and the data agrees
        // with the flag.
        if (style & fmt::kDsSetFont) {
            b.Word(pointSize);
            b.WideString(face);
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const ControlInfo& c = controls[i];
            // Every item starts on a multiple of four. With the caption "Hello" and no menu, class
            // or font, the header takes 18 + 2 + 2 + 12 = 34 bytes, so the first item starts at
            // 36.
            b.AlignDword();
            b.Dword(c.style);
            b.Dword(0);
            b.Word(static_cast<std::uint16_t>(c.x));
            b.Word(static_cast<std::uint16_t>(c.y));
            b.Word(static_cast<std::uint16_t>(c.cx));
            b.Word(static_cast<std::uint16_t>(c.cy));
            b.Word(c.id);
            // A predefined class takes two words, the marker and the ordinal; any other is written
            // out as a string.
            if (ordinals[i]) {
                b.Word(fmt::kOrdinalMarker);
                b.Word(ordinals[i]);
            } else {
                b.WideString(c.className);
            }
            b.WideString(c.text);
            b.Word(0); // no creation data
        }

        Resource r;
        r.type = fmt::kTypeDialog;
        r.id = id;
        r.data = std::move(b.v);
        r.listing.push_back("DIALOG " + std::to_string(id) + " " + Quote(caption) + " at " + std::to_string(x)
            + "," + std::to_string(y) + " size " + std::to_string(cx) + "x" + std::to_string(cy) + " style "
            + Hex(style) + (haveFont ? " font " + std::to_string(pointSize) + " " + Quote(face) : "")
            + (className.empty() ? "" : " class " + Quote(className)));
        // Ids are shown as signed here, so a control stored with 0xFFFF is listed as -1.
        for (const ControlInfo& c : controls)
            r.listing.push_back("  " + std::to_string(static_cast<std::int16_t>(c.id)) + " " + c.className
                + " " + Quote(c.text) + " at " + std::to_string(c.x) + "," + std::to_string(c.y) + " size "
                + std::to_string(c.cx) + "x" + std::to_string(c.cy) + " style " + Hex(c.style));
        Add(std::move(r), at, "DIALOG");
    }

    // Reads one control and appends to both vectors together; Dialog pairs their entries by index,
    // so neither may grow alone. The general CONTROL form gives class and style before the
    // placement, while the short keywords take the class from kControls and allow a style after
    // the placement.
    void Control(std::vector<ControlInfo>& controls, std::vector<std::uint16_t>& ordinals, bool ex)
    {
        const Token& kw = Cur();
        if (kw.kind != TokenKind::Identifier)
            Fail(kw, "expected a control but found " + Describe(kw));
        Take();
        ControlInfo c;
        std::uint16_t ordinal = 0;
        if (kw.text == "CONTROL") {
            c.text = String();
            Expect(",");
            c.id = Id16();
            Expect(",");
            if (Cur().kind == TokenKind::String) {
                c.className = Take().text;
                // A quoted name that matches a predefined class is turned into its ordinal too.
                // Other names keep ordinal 0 and are written as text.
                if (auto o = PredefinedClass(c.className))
                    ordinal = *o;
            } else if (Cur().kind == TokenKind::Identifier && PredefinedClass(Cur().text)) {
                ordinal = *PredefinedClass(Take().text);
            } else {
                Fail(Cur(), "expected a class name but found " + Describe(Cur()));
            }
            Expect(",");
            // Child and visible are the starting point, so a script can take either away with NOT.
            c.style = Style(WS_CHILD | WS_VISIBLE);
            Expect(",");
            Placement(c.x, c.y, c.cx, c.cy);
            if (Accept(","))
                Style(0); // extended style: the template's items carry none
            if (ex && Accept(","))
                Expr();
        } else {
            const ControlDef* def = nullptr;
            for (const ControlDef& d : kControls)
                if (kw.text == d.keyword)
                    def = &d;
            if (!def)
                Fail(kw, "unknown keyword '" + kw.text + "'");
            ordinal = def->classOrdinal;
            if (def->hasText) {
                c.text = String();
                Expect(",");
            }
            c.id = Id16();
            Expect(",");
            Placement(c.x, c.y, c.cx, c.cy);
            // The defaults go in before the script's own style is read, which lets NOT remove
            // them. A PUSHBUTTON starts as 0x50010000, and NOT with the tab stop bit leaves
            // 0x50000000.
            c.style = WS_CHILD | WS_VISIBLE | def->defaultStyle;
            if (Accept(",")) {
                c.style = Style(c.style);
                if (Accept(","))
                    Style(0);
                if (ex && Accept(","))
                    Expr();
            }
        }
        // Replaces the script's spelling by the name kept for the ordinal, so the listing is the
        // same whether the class came from a keyword, a word or a string.
        if (ordinal)
            c.className = std::string(PredefinedClassName(ordinal));
        controls.push_back(std::move(c));
        ordinals.push_back(ordinal);
    }

    // A menu entry held in memory until its whole level is known, since the last entry of a level
    // is marked when written. The id stays 0 for popups and separators, and children are filled
    // for popups.
    struct MenuNode {
        std::string text;
        std::uint16_t id = 0;
        std::uint16_t flags = 0;
        std::vector<MenuNode> children;
    };

    // Collects option words until one appears that is not an option. Commas between them may be
    // left out, but once a comma is read an option must follow.
    std::uint16_t MenuOptions()
    {
        std::uint16_t flags = 0;
        for (;;) {
            std::size_t save = m_pos;
            bool comma = Accept(",");
            if (IsWord("GRAYED"))
                flags |= fmt::kMenuGrayed;
            else if (IsWord("INACTIVE"))
                flags |= fmt::kMenuDisabled;
            else if (IsWord("CHECKED"))
                flags |= fmt::kMenuChecked;
            else if (IsWord("MENUBREAK"))
                flags |= fmt::kMenuBreak;
            else if (IsWord("MENUBARBREAK"))
                flags |= fmt::kMenuBarBreak;
            else if (IsWord("HELP"))
                flags |= fmt::kMenuHelp;
            else {
                if (comma)
                    Fail(Cur(), "expected a menu option but found " + Describe(Cur()));
                m_pos = save;
                return flags;
            }
            Take();
        }
    }

    // Reads one block of entries and calls itself for each POPUP, so the nesting of the blocks
    // becomes the tree of nodes. A popup's options stand before its block and must be read first.
    void MenuItems(std::vector<MenuNode>& items)
    {
        ExpectBegin();
        while (!AtEnd()) {
            const Token& kw = Take();
            MenuNode n;
            if (kw.kind == TokenKind::Identifier && kw.text == "POPUP") {
                n.text = String();
                n.flags = MenuOptions() | fmt::kMenuPopup;
                MenuItems(n.children);
            } else if (kw.kind == TokenKind::Identifier && kw.text == "MENUITEM") {
                if (IsWord("SEPARATOR")) {
                    Take();
                    n.flags = fmt::kMenuSeparator;
                } else {
                    n.text = String();
                    Expect(",");
                    n.id = Id16();
                    n.flags = MenuOptions();
                }
            } else if (kw.kind == TokenKind::Identifier) {
                Fail(kw, "unknown keyword '" + kw.text + "'");
            } else {
                Fail(kw, "expected POPUP or MENUITEM but found " + Describe(kw));
            }
            items.push_back(std::move(n));
        }
        Take();
    }

    // Writes one level depth first. A popup is its flags and text with its children directly
    // behind, and has no id; an item is flags, id and text. The reader finds the end of a level by
    // the end flag alone. The depth serves just the indent of the listing.
    static void WriteMenu(
        Bytes& b, const std::vector<MenuNode>& items, std::vector<std::string>& listing, int depth)
    {
        // A level without entries has nothing that could carry the end flag, so one separator is
        // written to close it. It is left out of the listing.
        if (items.empty()) {
            b.Word(fmt::kMenuSeparator | fmt::kMenuEnd);
            b.Word(0);
            b.Utf8String("");
            return;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MenuNode& n = items[i];
            std::uint16_t flags = n.flags | (i + 1 == items.size() ? fmt::kMenuEnd : 0);
            b.Word(flags);
            std::string indent(2 * depth, ' ');
            if (n.flags & fmt::kMenuPopup) {
                b.Utf8String(n.text);
                listing.push_back(indent + "POPUP " + Quote(n.text));
                WriteMenu(b, n.children, listing, depth + 1);
            } else {
                b.Word(n.id);
                b.Utf8String(n.text);
                listing.push_back(indent
                    + ((n.flags & fmt::kMenuSeparator) ? std::string("SEPARATOR")
                                                       : std::to_string(n.id) + " " + Quote(n.text)));
            }
        }
    }

    void Menu(std::uint16_t id, const Token& at)
    {
        SkipMemoryOptions();
        std::vector<MenuNode> items;
        MenuItems(items);
        Resource r;
        r.type = fmt::kTypeMenu;
        r.id = id;
        r.listing.push_back("MENU " + std::to_string(id));
        Bytes b;
        // The menu starts with two zero words. A popup "A" holding one item "B" then gives 4 + 2 +
        // 2 + 2 + 2 + 2 = 14 bytes in all.
        b.Word(0);
        b.Word(0);
        WriteMenu(b, items, r.listing, 1);
        r.data = std::move(b.v);
        Add(std::move(r), at, "MENU");
    }

    // Reads key, command and options for each entry. The meaning of a key string depends on
    // options that come after it, so it is kept as text and converted once the options are known.
    void Accelerators(std::uint16_t id, const Token& at)
    {
        SkipMemoryOptions();
        ExpectBegin();
        struct Entry {
            std::uint16_t flags, key, cmd;
        };
        std::vector<Entry> entries;
        Resource r;
        r.type = fmt::kTypeAccelerator;
        r.id = id;
        r.listing.push_back("ACCELERATORS " + std::to_string(id));
        while (!AtEnd()) {
            const Token& keyTok = Cur();
            std::string keyString;
            bool isString = keyTok.kind == TokenKind::String;
            std::uint32_t key = 0;
            if (isString) {
                keyString = Take().text;
                // The size counts bytes, so a character outside ASCII, which takes two or more in
                // UTF-8, is refused as well.
                if (keyString.empty() || keyString.size() > 2
                    || (keyString.size() == 2 && keyString[0] != '^'))
                    Fail(keyTok,
                        "accelerator key " + Quote(keyString) + " must be one character or ^ and a letter");
            } else {
                key = Expr();
            }
            Expect(",");
            std::uint16_t cmd = Id16();
            std::uint16_t flags = 0;
            // Kept just to detect the clash with VIRTKEY. ASCII has no flag of its own in the
            // data: an entry without the VIRTKEY flag is an ASCII one.
            bool ascii = false;
            while (Accept(",")) {
                const Token& opt = Take();
                if (opt.kind != TokenKind::Identifier)
                    Fail(opt, "expected an accelerator option but found " + Describe(opt));
                if (opt.text == "VIRTKEY")
                    flags |= fmt::kAccelVirtKey;
                else if (opt.text == "ASCII")
                    ascii = true;
                else if (opt.text == "NOINVERT")
                    flags |= fmt::kAccelNoInvert;
                else if (opt.text == "SHIFT")
                    flags |= fmt::kAccelShift;
                else if (opt.text == "CONTROL")
                    flags |= fmt::kAccelControl;
                else if (opt.text == "ALT")
                    flags |= fmt::kAccelAlt;
                else
                    Fail(opt, "unknown keyword '" + opt.text + "'");
            }
            bool virt = flags & fmt::kAccelVirtKey;
            if (virt && ascii)
                Fail(keyTok, "an accelerator cannot be both VIRTKEY and ASCII");
            if (!virt && (flags & (fmt::kAccelShift | fmt::kAccelControl | fmt::kAccelAlt)))
                Fail(keyTok, "SHIFT, CONTROL and ALT need VIRTKEY");
            if (isString) {
                if (keyString.size() == 2) {
                    if (virt)
                        Fail(keyTok, "a ^ accelerator cannot be VIRTKEY");
                    // Maps ^ and a character to its control code, in either case: "^c" becomes
                    // 'C', 67, less '@', 64, which is 3. The range '@' to '_' gives the codes 0 to
                    // 31.
                    int c = std::toupper(static_cast<unsigned char>(keyString[1]));
                    if (c < '@' || c > '_')
                        Fail(keyTok, "accelerator key " + Quote(keyString) + " is not a control character");
                    key = c - '@';
                } else {
                    key = static_cast<unsigned char>(keyString[0]);
                    // Virtual key codes for letters are those of the capitals, so "a" with VIRTKEY
                    // is stored as 65 and without it as 97.
                    if (virt)
                        key = std::toupper(static_cast<int>(key));
                }
            }
            // This concerns keys written as numbers, since those from strings fit already. A
            // negative number arrives as a large unsigned value and is refused too.
            if (key > 0xFFFF)
                Fail(keyTok, "accelerator key " + std::to_string(key) + " does not fit in 16 bits");
            entries.push_back({ flags, static_cast<std::uint16_t>(key), cmd });
            std::string desc
                = "  " + std::to_string(cmd) + (virt ? " VIRTKEY " : " ASCII ") + std::to_string(key);
            if (flags & fmt::kAccelControl)
                desc += " CONTROL";
            if (flags & fmt::kAccelShift)
                desc += " SHIFT";
            if (flags & fmt::kAccelAlt)
                desc += " ALT";
            r.listing.push_back(desc);
        }
        Take();
        Bytes b;
        // An entry takes four words, the last of them zero. The final entry carries a flag that
        // ends the table, which is why writing waits until all entries are read.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            b.Word(entries[i].flags | (i + 1 == entries.size() ? fmt::kAccelLast : 0));
            b.Word(entries[i].key);
            b.Word(entries[i].cmd);
            b.Word(0);
        }
        r.data = std::move(b.v);
        Add(std::move(r), at, "ACCELERATORS");
    }

    // Finds an image through the lexer's search, starting from the script's directory; an empty
    // result means it was not found. The path is recorded before the image is decoded.
    std::string ImagePath(const Token& fileTok)
    {
        std::string path = m_lexer.Resolve(fileTok.text, m_baseDir);
        if (path.empty())
            Fail(fileTok, "cannot open image file '" + fileTok.text + "'");
        images.push_back(path);
        return path;
    }

    void Bitmap(std::uint16_t id, const Token& at)
    {
        SkipMemoryOptions();
        const Token& fileTok = Cur();
        // Called for its check and its step forward; the text is taken from fileTok, which also
        // places the errors of the search and of the encoder.
        String();
        std::string path = ImagePath(fileTok);
        EncodedImage img;
        std::string error;
        if (!EncodeBitmap(path, img, error))
            Fail(fileTok, error);
        Resource r;
        r.type = fmt::kTypeBitmap;
        r.id = id;
        r.data = std::move(img.data);
        // The listing shows the name as the script has it and not the resolved path, so it does
        // not depend on where the sources lie.
        r.listing.push_back("BITMAP " + std::to_string(id) + " " + Quote(fileTok.text) + " "
            + std::to_string(img.width) + "x" + std::to_string(img.height) + " "
            + std::to_string(img.bitsPerPixel) + "-bit");
        Add(std::move(r), at, "BITMAP");
    }

    void Cursor(std::uint16_t id, const Token& at)
    {
        SkipMemoryOptions();
        const Token& fileTok = Cur();
        String();
        int hotX = 0, hotY = 0;
        // The hot spot may be left out and is then 0,0, but a comma after the file name makes it
        // required. It has to begin with a number or a parenthesis.
        bool comma = Accept(",");
        if (Cur().kind == TokenKind::Number || IsPunct("(")) {
            hotX = Coordinate();
            Accept(",");
            hotY = Coordinate();
        } else if (comma) {
            Fail(Cur(), "expected the hot spot but found " + Describe(Cur()));
        }
        std::string path = ImagePath(fileTok);
        EncodedImage img;
        std::string error;
        if (!EncodeCursor(path, hotX, hotY, img, error))
            Fail(fileTok, error);
        Resource r;
        r.type = fmt::kTypeCursor;
        r.id = id;
        r.data = std::move(img.data);
        r.listing.push_back("CURSOR " + std::to_string(id) + " " + Quote(fileTok.text) + " "
            + std::to_string(img.width) + "x" + std::to_string(img.height) + " hot spot "
            + std::to_string(hotX) + "," + std::to_string(hotY));
        Add(std::move(r), at, "CURSOR");
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    Lexer& m_lexer;
    std::string m_baseDir;
    std::vector<Resource> m_resources;
    // The type and id pairs taken so far, which Add uses to find duplicates.
    std::set<std::pair<std::uint16_t, std::uint16_t>> m_seen;
};

// Runs lexer and parser and turns a CompileError from either into a result. Lexing is passed in as
// a function so that it happens inside the try block; a token list made by the caller would let
// lexer errors escape.
CompileResult Compile(
    Lexer& lexer, const std::function<std::vector<Token>()>& lex, const std::string& baseDir)
{
    CompileResult result;
    try {
        Parser parser(lex(), lexer, baseDir);
        result.resources = parser.Run();
        // The lexer's file list is asked for after lexing, when it has seen the script, and the
        // images are added after Run has collected them.
        result.dependencies = lexer.Files();
        result.dependencies.insert(result.dependencies.end(), parser.images.begin(), parser.images.end());
    } catch (const CompileError& e) {
        // A failed compile gives no resources. Its dependencies are those known to the lexer,
        // without images, as the parser is already gone at this point.
        result.resources.clear();
        result.error = e.location().str() + ": " + e.what();
        result.dependencies = lexer.Files();
    }
    return result;
}

} // namespace

CompileResult CompileFile(const std::string& path, const CompileOptions& options)
{
    Lexer lexer(options.includeDirs);
    std::filesystem::path p(path);
    // A bare file name has an empty parent path, so "." stands in for it; for "res/app.rc" the
    // directory is "res". Images are looked up from there.
    std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    return Compile(
        lexer, [&] { return lexer.Run(path); }, dir);
}

// Compiles a script held in memory. As there is no path to take a directory from, the caller gives
// baseDir, which serves both the lexer and the image lookup.
CompileResult CompileText(
    std::string_view text, const std::string& name, const std::string& baseDir, const CompileOptions& options)
{
    Lexer lexer(options.includeDirs);
    return Compile(
        lexer, [&] { return lexer.RunText(text, name, baseDir); }, baseDir);
}

// Joins the listing lines made during parsing, in the order of the script; the binary data is not
// decoded again.
std::string ListResources(const std::vector<Resource>& resources)
{
    std::string out;
    for (const Resource& r : resources)
        for (const std::string& line : r.listing)
            out += line + "\n";
    return out;
}

} // namespace tlv::rc
