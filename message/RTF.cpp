// CRichTextReader: the tokenizer over the character reader, the control words it understands,
// the group state stack, and the decoding of \uN, \'hh and raw bytes into UTF-8.
#include "message/RTF.h"

#include "afx/Afx.h"

#include <cstring>
#include <new>

namespace {

constexpr int cMaxSaved = 5;
constexpr int fsDefault = 24;
constexpr int cchMaxControlWord = 32; // RTF's own limit; longer words are unknown
constexpr ULONG chReplacement = 0xFFFD;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Windows-1252, the code page of \ansi documents, for the bytes 0x80 to 0x9F; 0 where the code page
// has no character. The bytes from 0xA0 on are Latin-1.
constexpr unsigned short s_awCp1252[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

ULONG Cp1252ToUnicode(unsigned char b)
{
    if (b < 0x80 || b >= 0xA0)
        return b;
    ULONG ul = s_awCp1252[b - 0x80];
    return ul ? ul : chReplacement;
}

// Destinations whose text is not part of the document's text.
constexpr const char* s_aszSkipped[] = { "fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
    "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
    "listtable", "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl", "xmlnstbl", "themedata",
    "colorschememapping", "datastore", "latentstyles", "fldinst", "bkmkstart", "bkmkend", "pgdsctbl" };

// Control words that stand for one character.
struct SNamedChar {
    const char* psz;
    ULONG ulChar;
};
constexpr SNamedChar s_ancNamed[] = { { "emdash", 0x2014 }, { "endash", 0x2013 }, { "lquote", 0x2018 },
    { "rquote", 0x2019 }, { "ldblquote", 0x201C }, { "rdblquote", 0x201D }, { "bullet", 0x2022 },
    { "emspace", ' ' }, { "enspace", ' ' }, { "qmspace", ' ' } };

// Accumulates a parameter's digits, held within a range where no arithmetic overflows.
int AddDigit(int n, char c)
{
    constexpr int nMax = 1 << 30;
    return n >= nMax / 10 ? nMax : n * 10 + (c - '0');
}

} // namespace

CRichTextReader::CRichTextReader()
    : m_sp(0)
{
}

CRichTextReader::~CRichTextReader() = default;

HRESULT CRichTextReader::Initialize(IStream* pstm)
{
    m_psr.reset();
    m_cchAhead = 0;
    m_psr.reset(new (std::nothrow) CStreamReader(pstm));
    if (!m_psr)
        return E_OUTOFMEMORY;
    m_state = SRichTextState {};
    m_state.m_cSaved = 0;
    m_state.m_ulOffset = 0;
    m_state.m_cUnicodeSkip = 1;
    ResetParaDefaults();
    ResetCharDefaults();
    m_state.m_fBoldLast = m_state.m_fBold;
    m_state.m_fsSizeLast = m_state.m_fsSize;
    m_nType = rtfChar;
    m_sp = 0;
    return S_OK;
}

void CRichTextReader::GetState(SRichTextState* pState) const
{
    *pState = m_state;
}

void CRichTextReader::SetState(const SRichTextState* pState)
{
    m_state = *pState;
    m_cchAhead = 0;
    if (m_psr)
        m_psr->SeekTo(m_state.m_ulOffset);
}

void CRichTextReader::PushState()
{
    if (m_state.m_cSaved >= cMaxSaved) {
        TRACE("Warning: RTF state stack overflow\n");
        return;
    }
    SRichTextGroupState& saved = m_state.m_astSave[m_state.m_cSaved++];
    saved.m_twFirstIndent = m_state.m_twFirstIndent;
    saved.m_twLeftIndent = m_state.m_twLeftIndent;
    saved.m_fBold = m_state.m_fBold;
    saved.m_fsSize = m_state.m_fsSize;
    saved.m_cUnicodeSkip = m_state.m_cUnicodeSkip;
}

void CRichTextReader::PopState()
{
    if (m_state.m_cSaved <= 0) {
        TRACE("Warning: RTF state stack underflow\n");
        return;
    }
    const SRichTextGroupState& saved = m_state.m_astSave[--m_state.m_cSaved];
    m_state.m_twFirstIndent = saved.m_twFirstIndent;
    m_state.m_twLeftIndent = saved.m_twLeftIndent;
    m_state.m_fBold = saved.m_fBold;
    m_state.m_fsSize = saved.m_fsSize;
    m_state.m_cUnicodeSkip = saved.m_cUnicodeSkip;
}

void CRichTextReader::ResetParaDefaults()
{
    m_state.m_twFirstIndent = 0;
    m_state.m_twLeftIndent = 0;
}

void CRichTextReader::ResetCharDefaults()
{
    m_state.m_fBold = FALSE;
    m_state.m_fsSize = fsDefault;
}

char CRichTextReader::Take()
{
    char c = 0;
    if (m_cchAhead > 0) {
        c = m_achAhead[0];
        std::memmove(m_achAhead, m_achAhead + 1, static_cast<size_t>(--m_cchAhead));
    } else if (m_psr) {
        c = m_psr->GetNext();
    }
    if (c != 0)
        ++m_state.m_ulOffset;
    return c;
}

char CRichTextReader::Peek(int i)
{
    if (i < 0 || i >= static_cast<int>(sizeof(m_achAhead)))
        return 0;
    while (m_cchAhead <= i) {
        char c = m_psr ? m_psr->GetNext() : 0;
        if (c == 0)
            return 0;
        m_achAhead[m_cchAhead++] = c;
    }
    return m_achAhead[i];
}

WORD CRichTextReader::GetNext()
{
    if (m_state.m_cchPending > 0) {
        char ch = m_state.m_achPending[0];
        --m_state.m_cchPending;
        std::memmove(
            m_state.m_achPending, m_state.m_achPending + 1, static_cast<size_t>(m_state.m_cchPending));
        EmitByte(ch, FALSE);
        return rtfToken;
    }
    for (;;) {
        char c = Take();
        switch (c) {
        case 0:
            return 0;
        case '{':
            PushState();
            continue;
        case '}':
            PopState();
            continue;
        case '\\':
            if (ReadControl())
                break;
            continue;
        case '\r':
        case '\n':
            continue; // line breaks of the RTF text itself are not text
        default: {
            auto b = static_cast<unsigned char>(c);
            ULONG ulChar = b;
            if (b >= 0x80) {
                // A raw byte: the UTF-8 sequence it starts, when it is one, else Windows-1252.
                int cchMore = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
                if (b >= 0xF5)
                    cchMore = -1;
                ULONG ul = b & (cchMore == 1 ? 0x1F : cchMore == 2 ? 0x0F : 0x07);
                bool fValid = cchMore > 0;
                for (int i = 0; fValid && i < cchMore; ++i) {
                    auto bNext = static_cast<unsigned char>(Peek(i));
                    fValid = (bNext & 0xC0) == 0x80;
                    ul = (ul << 6) | (bNext & 0x3F);
                }
                // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
                if (fValid
                    && ((cchMore == 2 && ul < 0x800) || (cchMore == 3 && ul < 0x10000) || ul > 0x10FFFF
                        || (ul >= 0xD800 && ul <= 0xDFFF)))
                    fValid = false;
                if (fValid) {
                    for (int i = 0; i < cchMore; ++i)
                        Take();
                    ulChar = ul;
                } else {
                    ulChar = Cp1252ToUnicode(b);
                }
            }
            if (EmitCodePoint(ulChar))
                break;
            continue;
        }
        }
        return rtfToken | (m_fFlushToken ? rtfFlush : 0);
    }
}

BOOL CRichTextReader::ReadControl()
{
    char c = Peek();
    if (c == 0)
        return FALSE;
    if (IsLetter(c)) {
        char szWord[cchMaxControlWord + 1] = {};
        int cch = 0;
        BOOL fTooLong = FALSE;
        while (IsLetter(Peek())) {
            char cLetter = Take();
            if (cch < cchMaxControlWord)
                szWord[cch++] = cLetter;
            else
                fTooLong = TRUE;
        }
        BOOL fHasParam = FALSE;
        BOOL fNegative = FALSE;
        int nParam = 0;
        if (Peek() == '-' && IsDigit(Peek(1))) {
            Take();
            fNegative = TRUE;
        }
        while (IsDigit(Peek())) {
            nParam = AddDigit(nParam, Take());
            fHasParam = TRUE;
        }
        if (fNegative)
            nParam = -nParam;
        if (Peek() == ' ')
            Take();
        return fTooLong ? FALSE : DoControlWord(szWord, fHasParam, nParam);
    }

    Take();
    switch (c) {
    case '\\':
    case '{':
    case '}':
        return EmitCodePoint(static_cast<unsigned char>(c));
    case '\'': {
        int nHigh = HexValue(Peek());
        int nLow = nHigh < 0 ? -1 : HexValue(Peek(1));
        if (nLow < 0)
            return FALSE; // not a character: dropped
        Take();
        Take();
        return EmitCodePoint(Cp1252ToUnicode(static_cast<unsigned char>(nHigh * 16 + nLow)));
    }
    case '~':
        return EmitCodePoint(0xA0);
    case '_':
        return EmitCodePoint('-');
    case '*':
        SkipGroup();
        return FALSE;
    case '\r':
    case '\n':
        return EmitCodePoint('\n'); // a backslash before a line break is \par
    default:
        return FALSE; // \- (optional hyphen) and every other control symbol
    }
}

BOOL CRichTextReader::DoControlWord(const char* pszWord, BOOL fHasParam, int nParam)
{
    auto is = [pszWord](const char* psz) { return std::strcmp(pszWord, psz) == 0; };
    if (is("par") || is("line"))
        return EmitCodePoint('\n');
    if (is("tab"))
        return EmitCodePoint('\t');
    if (is("page")) {
        m_nType = rtfSpecial;
        m_sp = spPageBreak;
        m_fFlushToken = FALSE;
        return TRUE;
    }
    if (is("b")) {
        m_state.m_fBold = fHasParam ? nParam != 0 : TRUE;
    } else if (is("plain")) {
        ResetCharDefaults();
    } else if (is("pard")) {
        ResetParaDefaults();
    } else if (is("fs")) {
        m_state.m_fsSize = fHasParam && nParam > 0 ? nParam : fsDefault;
    } else if (is("li")) {
        m_state.m_twLeftIndent = fHasParam ? nParam : 0;
    } else if (is("fi")) {
        m_state.m_twFirstIndent = fHasParam ? nParam : 0;
    } else if (is("uc")) {
        m_state.m_cUnicodeSkip = fHasParam && nParam > 0 ? (nParam > 255 ? 255 : nParam) : 0;
    } else if (is("u")) {
        return fHasParam ? DoUnicode(nParam) : FALSE;
    } else if (is("bin")) {
        // Binary data of the given length follows; it is never text.
        for (int i = fHasParam ? nParam : 0; i > 0 && Take() != 0; --i) { }
    } else {
        for (const char* psz : s_aszSkipped)
            if (is(psz)) {
                SkipGroup();
                return FALSE;
            }
        for (const SNamedChar& nc : s_ancNamed)
            if (is(nc.psz))
                return EmitCodePoint(nc.ulChar);
    }
    return FALSE;
}

void CRichTextReader::SkipUnicodeFallback()
{
    // The fallback is what an older reader shows in place of \uN: plain characters or \'hh.
    // A brace or any other control ends it early.
    for (int i = m_state.m_cUnicodeSkip; i > 0; --i) {
        char c = Peek();
        if (c == 0 || c == '{' || c == '}')
            return;
        if (c == '\\') {
            if (Peek(1) != '\'' || HexValue(Peek(2)) < 0 || HexValue(Peek(3)) < 0)
                return;
            Take();
            Take();
            Take();
            Take();
        } else if (c == '\r' || c == '\n') {
            Take();
            ++i; // not a character
        } else {
            Take();
        }
    }
}

BOOL CRichTextReader::DoUnicode(int nParam)
{
    // The parameter is a signed 16-bit code unit; values outside that are not characters.
    ULONG ulUnit = nParam < -32768 || nParam > 65535 ? chReplacement
        : nParam < 0                                 ? static_cast<ULONG>(nParam + 65536)
                                                     : static_cast<ULONG>(nParam);
    SkipUnicodeFallback();
    if (ulUnit >= 0xDC00 && ulUnit <= 0xDFFF)
        return EmitCodePoint(chReplacement); // a second half without a first
    if (ulUnit < 0xD800 || ulUnit > 0xDBFF)
        return EmitCodePoint(ulUnit);

    // The first half of a surrogate pair: the second must follow as the next \uN.
    char szWord[3] = {};
    BOOL fHasParam = FALSE;
    int nLow = 0;
    int cch = 0;
    if (PeekControlWord(szWord, 2, &fHasParam, &nLow, &cch) && std::strcmp(szWord, "u") == 0 && fHasParam) {
        ULONG ulLow = nLow < 0 ? static_cast<ULONG>(nLow + 65536) : static_cast<ULONG>(nLow);
        if (nLow >= -32768 && nLow <= 65535 && ulLow >= 0xDC00 && ulLow <= 0xDFFF) {
            for (int i = 0; i < cch; ++i)
                Take();
            SkipUnicodeFallback();
            return EmitCodePoint(0x10000 + ((ulUnit - 0xD800) << 10) + (ulLow - 0xDC00));
        }
    }
    return EmitCodePoint(chReplacement);
}

BOOL CRichTextReader::PeekControlWord(char* pszWord, int cchWord, BOOL* pfHasParam, int* pnParam, int* pcch)
{
    *pfHasParam = FALSE;
    *pnParam = 0;
    int i = 0;
    if (Peek(i++) != '\\')
        return FALSE;
    int cchLetters = 0;
    while (IsLetter(Peek(i))) {
        if (cchLetters >= cchWord)
            return FALSE;
        pszWord[cchLetters++] = Peek(i++);
    }
    pszWord[cchLetters] = 0;
    if (cchLetters == 0)
        return FALSE;
    BOOL fNegative = FALSE;
    if (Peek(i) == '-' && IsDigit(Peek(i + 1))) {
        fNegative = TRUE;
        ++i;
    }
    int cDigits = 0;
    while (IsDigit(Peek(i))) {
        if (++cDigits > 6)
            return FALSE; // longer than any code unit
        *pnParam = *pnParam * 10 + (Peek(i++) - '0');
        *pfHasParam = TRUE;
    }
    if (fNegative)
        *pnParam = -*pnParam;
    if (Peek(i) == ' ')
        ++i;
    *pcch = i;
    return TRUE;
}

void CRichTextReader::SkipGroup()
{
    long long cDepth = 1;
    for (;;) {
        char c = Take();
        switch (c) {
        case 0:
            return;
        case '{':
            ++cDepth;
            break;
        case '}':
            if (--cDepth == 0) {
                PopState();
                return;
            }
            break;
        case '\\': {
            if (!IsLetter(Peek())) {
                Take(); // a control symbol, escaped braces and backslashes among them
                break;
            }
            char szWord[4] = {};
            int cch = 0;
            while (IsLetter(Peek())) {
                char cLetter = Take();
                szWord[cch < 3 ? cch : 3] = cch < 3 ? cLetter : 0;
                ++cch;
            }
            BOOL fNegative = Peek() == '-' && IsDigit(Peek(1));
            if (fNegative)
                Take();
            int nParam = 0;
            while (IsDigit(Peek()))
                nParam = AddDigit(nParam, Take());
            if (Peek() == ' ')
                Take();
            // Binary data may hold braces of its own.
            if (cch == 3 && std::strcmp(szWord, "bin") == 0 && !fNegative)
                for (int i = nParam; i > 0 && Take() != 0; --i) { }
            break;
        }
        default:
            break;
        }
    }
}

BOOL CRichTextReader::EmitCodePoint(ULONG ulChar)
{
    // Control characters never reach the page; lines and tabs are tokens of their own.
    if ((ulChar < 0x20 && ulChar != '\t' && ulChar != '\n') || (ulChar >= 0x7F && ulChar < 0xA0))
        return FALSE;
    if ((ulChar >= 0xD800 && ulChar <= 0xDFFF) || ulChar > 0x10FFFF)
        ulChar = chReplacement;

    char ach[4];
    int cch = 0;
    if (ulChar < 0x80) {
        ach[cch++] = static_cast<char>(ulChar);
    } else if (ulChar < 0x800) {
        ach[cch++] = static_cast<char>(0xC0 | (ulChar >> 6));
        ach[cch++] = static_cast<char>(0x80 | (ulChar & 0x3F));
    } else if (ulChar < 0x10000) {
        ach[cch++] = static_cast<char>(0xE0 | (ulChar >> 12));
        ach[cch++] = static_cast<char>(0x80 | ((ulChar >> 6) & 0x3F));
        ach[cch++] = static_cast<char>(0x80 | (ulChar & 0x3F));
    } else {
        ach[cch++] = static_cast<char>(0xF0 | (ulChar >> 18));
        ach[cch++] = static_cast<char>(0x80 | ((ulChar >> 12) & 0x3F));
        ach[cch++] = static_cast<char>(0x80 | ((ulChar >> 6) & 0x3F));
        ach[cch++] = static_cast<char>(0x80 | (ulChar & 0x3F));
    }
    std::memcpy(m_state.m_achPending, ach + 1, static_cast<size_t>(cch - 1));
    m_state.m_cchPending = cch - 1;

    // A tab moves the drawing position, so what was gathered before it must be drawn first.
    BOOL fFlush = ulChar == '\t' || m_state.m_fBold != m_state.m_fBoldLast
        || m_state.m_fsSize != m_state.m_fsSizeLast;
    m_state.m_fBoldLast = m_state.m_fBold;
    m_state.m_fsSizeLast = m_state.m_fsSize;
    return EmitByte(ach[0], fFlush);
}

BOOL CRichTextReader::EmitByte(char ch, BOOL fFlush)
{
    m_nType = rtfChar;
    m_ch = ch;
    m_fFlushToken = fFlush;
    return TRUE;
}
