// CRichTextReader: reads an RTF document from a stream one token at a time for printing, turning
// the control words into changes of a small formatting state (indents, bold, font size) and into
// line, tab and page tokens. The state can be taken at any token and restored later, which moves
// the reader back (or forward) to where the state was taken, so pages can be printed again.
#pragma once

#include "message/CHARSTM.h"

#include <memory>

// The bits of the token word GetNext gives back; 0 is the end of the text.
inline constexpr WORD rtfToken = 0x1; // a token is there
inline constexpr WORD rtfFlush = 0x2; // output the text gathered so far before taking this token

// Kinds of token (CRichTextReader::m_nType).
enum : int {
    rtfChar = 0, // m_ch holds a character byte
    rtfSpecial = 1, // m_sp holds a special code
};

// Special codes.
enum : int {
    spPageBreak = 0, // \page: the current page ends here
};

// The formatting that an RTF group saves when it opens and restores when it closes.
struct SRichTextGroupState {
    int m_twFirstIndent;
    int m_twLeftIndent;
    BOOL m_fBold;
    int m_fsSize;
    int m_cUnicodeSkip;
};

// Everything the reader needs to go on from one place of the text; a plain structure, copied whole.
struct SRichTextState {
    int m_twFirstIndent; // first-line indent, twips (\fiN)
    int m_twLeftIndent; // left indent, twips (\liN)
    BOOL m_fBold; // \b, \b0
    int m_fsSize; // font size in half-points (\fsN)
    ULONG m_ulOffset; // bytes taken from the stream so far: where the reader goes on from
    int m_cSaved; // entries of m_astSave in use, 0 to 5
    SRichTextGroupState m_astSave[5]; // the formatting of the enclosing groups
    int m_cUnicodeSkip; // \ucN: fallback characters that follow each \uN (1 unless changed)
    BOOL m_fBoldLast; // the bold and size of the last character given out, so that the next
    int m_fsSizeLast; // character in another font asks for a flush
    int m_cchPending; // bytes of the last character (UTF-8) not yet given out
    char m_achPending[4];
};

class CRichTextReader {
public:
    CRichTextReader();
    ~CRichTextReader();
    CRichTextReader(const CRichTextReader&) = delete;
    CRichTextReader& operator=(const CRichTextReader&) = delete;

    // Reads pstm from its beginning (holding a reference until destroyed or initialised again)
    // with the paragraph defaults (indents 0) and character defaults (bold off, 24 half-points).
    // E_OUTOFMEMORY when the character reader cannot be made.
    HRESULT Initialize(IStream* pstm);

    // The next token: 0 at the end of the text, else rtfToken, with rtfFlush when the consumer
    // should draw what it has gathered first. Then m_nType tells the kind:
    // - rtfChar: m_ch is one byte of the text, which is UTF-8. A character of several bytes comes
    //   as that many tokens in a row, only the first of which may carry rtfFlush. '\n' ends a line
    //   (\par, \line), '\t' is a tab (\tab; always with rtfFlush); no other control character
    //   ever comes. rtfFlush is set on the first character whose bold or size differs from the
    //   character before it.
    // - rtfSpecial: m_sp is a special code (spPageBreak for \page).
    // Braces open and close groups, which save and restore the formatting (to a depth of 5:
    // a deeper group is read, but its closing restores the formatting saved for the fifth).
    // \b, \plain, \pard, \fs, \li, \fi, \uc change the state; \\, \{ and \} are those characters;
    // \uN and \'hh (Windows-1252) are characters, given out as UTF-8; the font, colour and style
    // tables, document information, pictures, headers and footers, and every group marked \*,
    // are skipped; every other control word is dropped. Raw carriage returns and line feeds are
    // not text, as RTF has it; raw bytes that form UTF-8 stay as they are, other raw bytes above
    // 0x7F are read as Windows-1252, and text that is not valid becomes U+FFFD.
    WORD GetNext();

    // out *pState: the whole present state.
    void GetState(SRichTextState* pState) const;
    // Takes the whole state and moves the character reader to its offset, so that the tokens that
    // follow are the ones that followed when the state was taken.
    void SetState(const SRichTextState* pState);
    const SRichTextState& State() const { return m_state; }

    // The last token (valid after GetNext gave back a token).
    int m_nType = rtfChar;
    union {
        char m_ch;
        int m_sp;
    };

protected:
    void PushState();
    void PopState();
    void ResetParaDefaults();
    void ResetCharDefaults();

private:
    // The next byte of the stream, counted in m_ulOffset; 0 at the end.
    char Take();
    // The byte i places ahead without taking it; 0 at the end.
    char Peek(int i = 0);
    // Reads the control word or symbol after a backslash. TRUE when it made a token.
    BOOL ReadControl();
    // A control word with its parameter (fHasParam FALSE: none). TRUE when it made a token.
    BOOL DoControlWord(const char* pszWord, BOOL fHasParam, int nParam);
    // \uN: the code unit, the fallback that follows, and a surrogate pair's second half.
    BOOL DoUnicode(int nParam);
    void SkipUnicodeFallback();
    // Skips to the end of the present group, which then closes.
    void SkipGroup();
    // Reads a letters-and-number control word ahead of the reader; its length in *pcch (out).
    BOOL PeekControlWord(char* pszWord, int cchWord, BOOL* pfHasParam, int* pnParam, int* pcch);
    // Makes the token of code point ulChar (dropped when it is a control character).
    BOOL EmitCodePoint(ULONG ulChar);
    BOOL EmitByte(char ch, BOOL fFlush);

    std::unique_ptr<CStreamReader> m_psr;
    SRichTextState m_state {};
    // Bytes looked at ahead of m_ulOffset; not part of the state (SetState drops them).
    char m_achAhead[16] {};
    int m_cchAhead = 0;
    BOOL m_fFlushToken = FALSE; // the last token asks for a flush
};
