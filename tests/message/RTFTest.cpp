// The RTF reader over real files: the tokens and state changes of the control words, the group
// stack's limits, the state after Initialize, the reads a stream takes, and SetState moving the
// reader back and forth as print preview does.
#include "message/RTF.h"
#include "streams/STREAM.h"
#include "win/Win32.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A stream that counts the reads it passes on to a real one, and can be made to fail them.
class CCountingStream final : public IStream {
public:
    // Takes over the caller's reference without an AddRef; the destructor releases it.
    explicit CCountingStream(IStream* pInner)
        : m_pInner(pInner)
    {
    }
    ~CCountingStream() { m_pInner->Release(); }
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    // Only counts. The object lives on a test's stack, so reaching zero must not delete it.
    STDMETHODIMP_(ULONG) Release() override { return --m_cRef; }
    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcb) override
    {
        // Failed reads count as well. While m_fFail is set the inner stream is not touched, so its
        // position stays where it was.
        ++m_cReads;
        return m_fFail ? STG_E_READFAULT : m_pInner->Read(pv, cb, pcb);
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcb) override { return m_pInner->Write(pv, cb, pcb); }
    STDMETHODIMP Seek(LARGE_INTEGER l, DWORD o, ULARGE_INTEGER* p) override
    {
        return m_pInner->Seek(l, o, p);
    }
    // From here on nothing is passed to the inner stream; reading needs only Read and Seek.
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    IStream* m_pInner;
    ULONG m_cRef = 1;
    int m_cReads = 0;
    bool m_fFail = false;
};

// Gives each test its own directory of real files and collects the debug output, so that warnings
// can be counted.
class RichTextReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(std::getenv("HOME")) / "rtf-tests" / info->name();
        // Files left by an earlier run of the same test are removed, so the numbered names start
        // fresh.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The lambda holds this fixture's address, so TearDown has to put the previous sink back
        // before the fixture is destroyed.
        m_previousSink = tlv::win::SetDebugSink([this](std::string_view text) { m_strDebug += text; });
    }
    void TearDown() override
    {
        if (m_pstm)
            m_pstm->Release();
        tlv::win::SetDebugSink(m_previousSink);
    }

    // A real file holding text, open as a stream (kept until the test ends).
    IStream* StreamOf(const std::string& text)
    {
        // Every call gets a new file name, so a file that is still open is not overwritten.
        std::string path = (m_dir / ("doc" + std::to_string(++m_cFiles) + ".rtf")).string();
        // The temporary ofstream is closed at the end of this statement, so the bytes are in the
        // file before it is opened below. Binary mode keeps line breaks and zero bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        // The fixture's reference to the previous stream ends here. A test that has handed that
        // reference on sets m_pstm to null first, or it would be released twice.
        if (m_pstm)
            m_pstm->Release();
        m_pstm = nullptr;
        EXPECT_EQ(OpenFileStream(path.c_str(), 0, &m_pstm), S_OK);
        return m_pstm;
    }

    // The tokens up to the end: text bytes as they are, "|" before a token that asks for a flush,
    // "<page>" for a page break, "<sN>" for any other special code.
    static std::string Tokens(CRichTextReader& rtf, std::vector<SRichTextState>* pStates = nullptr)
    {
        std::string out;
        // The bound ends the loop if a reader never reports its end; the texts used here give far
        // fewer tokens.
        for (int n = 0; n < 100000; ++n) {
            // Taken before the token is read, so the last state stored is the one at the end and
            // there is one more state than tokens.
            if (pStates) {
                pStates->emplace_back();
                rtf.GetState(&pStates->back());
            }
            // Zero means the end. Otherwise the word carries only flags, and the token itself is
            // in m_nType with m_ch or m_sp.
            WORD w = rtf.GetNext();
            if (w == 0)
                break;
            EXPECT_EQ(w & ~(rtfToken | rtfFlush), 0);
            if (w & rtfFlush)
                out += '|';
            // A text token is a single byte, so a character outside ASCII arrives as several
            // tokens and is put together again in out.
            if (rtf.m_nType == rtfSpecial)
                out += rtf.m_sp == spPageBreak ? "<page>" : "<s" + std::to_string(rtf.m_sp) + ">";
            else
                out += rtf.m_ch;
        }
        return out;
    }

    // Counts occurrences in the whole collected text. Callers include the closing line break in
    // what they look for.
    int CountTrace(const std::string& line) const
    {
        int c = 0;
        for (size_t pos = m_strDebug.find(line); pos != std::string::npos;
             pos = m_strDebug.find(line, pos + 1))
            ++c;
        return c;
    }

    fs::path m_dir;
    int m_cFiles = 0;
    IStream* m_pstm = nullptr;
    std::string m_strDebug;
    tlv::win::DebugSink m_previousSink;
};

TEST_F(RichTextReaderTest, ControlWordsGiveTokensAndStateChanges)
{
    struct Case {
        const char* name;
        // A std::string, so that a case can hold a zero byte; such a case has to pass its length,
        // as the last one does.
        std::string rtf;
        // A bar appears where bold or size differs from the text before, judged when the next text
        // arrives: \fs40\fs0 x gives no bar because the size is back at 24 by then. Indents cause
        // none, and a tab gives one even without a change.
        std::string tokens;
        BOOL fBold; // the state at the end
        // In half-points, as RTF counts, so the default 24 is 12 point. The indents below are in
        // twips, 1440 to the inch.
        int fsSize;
        int twLeft;
        int twFirst;
    };
    const Case cases[] = {
        { "par ends a line", "a\\par b", "a\nb", FALSE, 24, 0, 0 },
        { "line ends a line", "a\\line b", "a\nb", FALSE, 24, 0, 0 },
        { "backslash before a line break is par", "a\\\nb", "a\nb", FALSE, 24, 0, 0 },
        { "page is the page-break token", "a\\page b", "a<page>b", FALSE, 24, 0, 0 },
        { "tab, always with a flush", "a\\tab b", "a|\tb", FALSE, 24, 0, 0 },
        { "b and b0 switch bold", "a\\b b\\b0 c", "a|b|c", FALSE, 24, 0, 0 },
        { "b1 is bold too", "\\b1 x", "|x", TRUE, 24, 0, 0 },
        { "fs sets the size", "\\fs40 ab", "|ab", FALSE, 40, 0, 0 },
        { "fs0 is the default size", "\\fs40\\fs0 x", "x", FALSE, 24, 0, 0 },
        { "plain resets bold and size", "\\b\\fs32 x\\plain y", "|x|y", FALSE, 24, 0, 0 },
        { "li and fi set the indents", "\\li720\\fi-360 x", "x", FALSE, 24, 720, -360 },
        { "pard resets the indents", "\\li720\\fi-360\\b x\\pard y", "|xy", TRUE, 24, 0, 0 },
        { "a group restores what it changed", "{\\b\\li100 x}y", "|x|y", FALSE, 24, 0, 0 },
        { "escaped backslash and braces", "\\\\ \\{ \\}", "\\ { }", FALSE, 24, 0, 0 },
        { "the font table is skipped", "{\\fonttbl{\\f0\\fnil Arial;}}x", "x", FALSE, 24, 0, 0 },
        { "the colour table is skipped", "{\\colortbl;\\red0\\green0\\blue0;}x", "x", FALSE, 24, 0, 0 },
        { "a group marked with a star is skipped", "{\\*\\generator Foo {x} \\} 1.0;}y", "y", FALSE, 24, 0,
            0 },
        { "unknown control words are dropped", "\\rtf1\\ansi\\deff0\\f0 x\\qc\\foo12 y\\-z", "xyz", FALSE, 24,
            0, 0 },
        { "a word's delimiting blank is taken, others stay", "\\qc  x\\qc1;y", " x;y", FALSE, 24, 0, 0 },
        { "u gives UTF-8 and skips the fallback", "caf\\u233?s", "caf\xC3\xA9s", FALSE, 24, 0, 0 },
        { "u with a negative code unit", "\\u-255?", "\xEF\xBC\x81", FALSE, 24, 0, 0 },
        { "u surrogate pair", "\\u-10179?\\u-8704?!", "\xF0\x9F\x98\x80!", FALSE, 24, 0, 0 },
        { "u lone second half", "\\u-8704?x", "\xEF\xBF\xBDx", FALSE, 24, 0, 0 },
        { "u with a fallback written as hex", "\\u233\\'e9x", "\xC3\xA9x", FALSE, 24, 0, 0 },
        { "uc2 skips two, in its group only", "{\\uc2\\u8364EUx}\\u233?y", "\xE2\x82\xACx\xC3\xA9y", FALSE,
            24, 0, 0 },
        { "hex is Windows-1252", "\\'e9\\'80\\'41",
            "\xC3\xA9\xE2\x82\xAC"
            "A",
            FALSE, 24, 0, 0 },
        { "hex without digits is dropped", "\\'zx", "zx", FALSE, 24, 0, 0 },
        { "named characters", "\\emdash\\lquote x\\rquote", "\xE2\x80\x94\xE2\x80\x98x\xE2\x80\x99", FALSE,
            24, 0, 0 },
        { "non-breaking space and hyphen", "a\\~b\\_c",
            "a\xC2\xA0"
            "b-c",
            FALSE, 24, 0, 0 },
        { "raw UTF-8 stays", "caf\xC3\xA9", "caf\xC3\xA9", FALSE, 24, 0, 0 },
        { "other raw bytes are Windows-1252", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9", FALSE, 24, 0, 0 },
        { "raw line breaks are not text", "a\r\nb\nc", "abc", FALSE, 24, 0, 0 },
        { "control characters are dropped",
            "a\x01\x7F"
            "b\\u7?c",
            "abc", FALSE, 24, 0, 0 },
        { "bin data is skipped whole", "\\bin3 {}}x", "x", FALSE, 24, 0, 0 },
        { "a zero byte ends the text", std::string("ab\0cd", 5), "ab", FALSE, 24, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRichTextReader rtf;
        ASSERT_EQ(rtf.Initialize(StreamOf(c.rtf)), S_OK);
        // The text is read to its end first, because the state checked below is the one left
        // there.
        EXPECT_EQ(Tokens(rtf), c.tokens);
        SRichTextState st {};
        rtf.GetState(&st);
        EXPECT_EQ(st.m_fBold, c.fBold);
        EXPECT_EQ(st.m_fsSize, c.fsSize);
        EXPECT_EQ(st.m_twLeftIndent, c.twLeft);
        EXPECT_EQ(st.m_twFirstIndent, c.twFirst);
    }
}

TEST_F(RichTextReaderTest, TheMessageRenderingReadsAsHeadingLines)
{
    // A heading block, a blank line and a body. \plain after each label ends the bold, and it also
    // drops \fs20, so the text after the first label has the default size.
    const std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\r\n"
                             "{\\colortbl;\\red0\\green0\\blue0;}\r\n\\pard\\plain\\f0\\fs20 "
                             "\\b From:\\plain \\tab Ann Smith\\par "
                             "\\b To:\\plain \\tab Ann; Bob\\par "
                             "\\b Cc:\\plain \\tab \\par "
                             "\\b Subject:\\plain \\tab a \\{brace\\} and \\\\ backslash\\par \\par "
                             "Line one\\par Line two\\tab x}\r\n";
    CRichTextReader rtf;
    ASSERT_EQ(rtf.Initialize(StreamOf(text)), S_OK);
    // Each label has a bar before it for bold coming on. The tab after it has just one, although
    // both the end of bold and the tab itself ask for a flush.
    EXPECT_EQ(Tokens(rtf),
        "|From:|\tAnn Smith\n|To:|\tAnn; Bob\n|Cc:|\t\n|Subject:|\ta {brace} and \\ backslash\n\n"
        "Line one\nLine two|\tx");
    SRichTextState st {};
    rtf.GetState(&st);
    // Every group was closed, the skipped tables included.
    EXPECT_EQ(st.m_cSaved, 0);
    // The offset counts source bytes and not tokens, so it takes in the closing brace and the line
    // break after it.
    EXPECT_EQ(st.m_ulOffset, text.size());
    EXPECT_EQ(m_strDebug.find("underflow"), std::string::npos);
}

TEST_F(RichTextReaderTest, GroupsNestFiveDeep)
{
    // The sixth group saves nothing, so its closing brace restores what the fifth saved (bold off
    // before \b), and the outermost closing brace finds the stack empty.
    CRichTextReader rtf;
    // Five groups are saved and six braces close. The first of these brings back the fifth group's
    // state, so y is neither bold nor size 40 and gets a bar. The next four empty the stack and
    // the sixth finds nothing, which leaves the state alone, so z has no bar.
    ASSERT_EQ(rtf.Initialize(StreamOf("{{{{{\\b{\\fs40 x}y}}}}}z")), S_OK);
    EXPECT_EQ(Tokens(rtf), "|x|yz");
    SRichTextState st {};
    rtf.GetState(&st);
    EXPECT_EQ(st.m_cSaved, 0);
    EXPECT_FALSE(st.m_fBold);
#ifdef _DEBUG
    // The traces go through the class library's TRACE, which only debug builds keep.
    EXPECT_EQ(CountTrace("Warning: RTF state stack overflow\n"), 1);
    EXPECT_EQ(CountTrace("Warning: RTF state stack underflow\n"), 1);
#endif

    // The counts below are for the second text only.
    m_strDebug.clear();
    ASSERT_EQ(rtf.Initialize(StreamOf("{\\b x}}y{")), S_OK);
    // The bar before y comes from the first closing brace turning bold off; the second one has
    // nothing to restore.
    EXPECT_EQ(Tokens(rtf), "|x|y");
    rtf.GetState(&st);
    EXPECT_EQ(st.m_cSaved, 1); // the last brace opened a group that never closed
#ifdef _DEBUG
    EXPECT_EQ(CountTrace("Warning: RTF state stack overflow\n"), 0);
    EXPECT_EQ(CountTrace("Warning: RTF state stack underflow\n"), 1);
#endif
}

TEST_F(RichTextReaderTest, GetStateAfterInitializeHasTheDefaults)
{
    CRichTextReader rtf;
    // Sets bold, size and indent inside a group left open, so that a second Initialize has
    // something to undo in each of them.
    ASSERT_EQ(rtf.Initialize(StreamOf("{\\b\\fs40\\li5 x")), S_OK);
    ASSERT_NE(rtf.GetNext(), 0);
    // Initialising again starts over, whatever the reader had read.
    ASSERT_EQ(rtf.Initialize(StreamOf("x")), S_OK);
    SRichTextState st;
    // Filled with a pattern that is no default, so a field GetState does not write would fail its
    // check below.
    std::memset(&st, 0x5A, sizeof(st));
    rtf.GetState(&st);
    EXPECT_EQ(st.m_twFirstIndent, 0);
    EXPECT_EQ(st.m_twLeftIndent, 0);
    EXPECT_FALSE(st.m_fBold);
    EXPECT_EQ(st.m_fsSize, 24);
    EXPECT_EQ(st.m_cSaved, 0);
    // Nothing has been consumed yet, whatever may already be buffered.
    EXPECT_EQ(st.m_ulOffset, 0u);
    EXPECT_EQ(st.m_cchPending, 0);
}

TEST_F(RichTextReaderTest, StreamReadsPerLength)
{
    struct Case {
        size_t cb;
        int cReads;
    };
    // A read shorter than the buffer is the end, so no read follows it.
    const Case cases[] = { { 0, 1 }, { 100, 1 }, { 511, 1 }, { 512, 2 }, { 1500, 3 } };
    // With a buffer of 512 bytes, 511 comes in one short read. 512 fills the buffer exactly, so a
    // second read is needed to find the end. 1500 takes 512, 512 and 476, and the short third read
    // ends it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cb);
        // Declared before the reader, so it is destroyed after it and the reader never outlives
        // its stream.
        CCountingStream counting(StreamOf(std::string(c.cb, 'a')));
        m_pstm = nullptr; // the counting stream releases it
        CRichTextReader rtf;
        ASSERT_EQ(rtf.Initialize(&counting), S_OK);
        EXPECT_EQ(Tokens(rtf).size(), c.cb);
        // Asking again after the end must give zero again. It stands before the count is checked,
        // so a further read it caused would show.
        EXPECT_EQ(rtf.GetNext(), 0);
        EXPECT_EQ(counting.m_cReads, c.cReads);
    }
}

TEST_F(RichTextReaderTest, AStreamErrorEndsTheData)
{
    CCountingStream counting(StreamOf("abc"));
    m_pstm = nullptr;
    counting.m_fFail = true;
    CStreamReader reader(&counting);
    // An error looks like the end of the data to the caller; only GetLastError tells the two
    // apart.
    EXPECT_EQ(reader.GetNext(), 0);
    EXPECT_EQ(reader.GetLastError(), STG_E_READFAULT);
    counting.m_fFail = false;
    // Seeking starts the reader afresh: the next byte is the one at offset 1, and the recorded
    // error is cleared once reading works again.
    reader.SeekTo(1);
    EXPECT_EQ(reader.GetNext(), 'b');
    EXPECT_EQ(reader.GetLastError(), S_OK);
}

TEST_F(RichTextReaderTest, AZeroByteEndsTheDataForGood)
{
    CStreamReader reader(StreamOf(std::string("ab\0cd", 5)));
    std::string text;
    // The third call meets the zero byte, and the two after it must stay there, although c and d
    // follow in the same file.
    for (int i = 0; i < 5; ++i)
        text += reader.GetNext();
    EXPECT_EQ(text, std::string("ab\0\0\0", 5));
    // Only a seek gets past the zero byte, which is at offset 2.
    reader.SeekTo(3);
    EXPECT_EQ(reader.GetNext(), 'c');
}

TEST_F(RichTextReaderTest, SetStateGoesOnFromWhereTheStateWasTaken)
{
    // Every kind of place a state can be taken: inside groups, after a page break, between the
    // bytes of one character, before a skipped table, across the 512-byte buffer.
    std::string text = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs20 ";
    // Each round adds over 40 bytes, so the text fills the reader's buffer several times, and the
    // page breaks come in rounds 0, 7, 14 and so on up to 56.
    for (int i = 0; i < 60; ++i)
        text += "{\\b Line} " + std::to_string(i) + " caf\\u233? \\'80 \xE2\x82\xAC\\tab end\\par "
            + (i % 7 == 0 ? "\\page " : "");
    text += "}";
    CRichTextReader rtf;
    ASSERT_EQ(rtf.Initialize(StreamOf(text)), S_OK);
    ASSERT_GT(text.size(), 2048u);
    // The first reading: the state before each token, and each token as Tokens writes it.
    std::vector<SRichTextState> states;
    std::vector<std::string> pieces;
    // The end is found after its state has been stored, so states has one entry more than pieces.
    for (;;) {
        states.emplace_back();
        rtf.GetState(&states.back());
        WORD w = rtf.GetNext();
        if (w == 0)
            break;
        std::string piece = (w & rtfFlush) ? "|" : "";
        // Page breaks are the only special code this text contains, so no other needs a spelling
        // here.
        piece += rtf.m_nType == rtfSpecial ? std::string("<page>") : std::string(1, rtf.m_ch);
        pieces.push_back(piece);
    }
    std::vector<std::string> tails(states.size()); // the tokens from state i on
    // Built from the back, each tail being its own token and the tail after it. The last entry
    // stays empty, for the state at the end.
    for (size_t i = pieces.size(); i-- > 0;)
        tails[i] = pieces[i] + tails[i + 1];
    // Makes sure the text really gave a page break and a character of several bytes, or the
    // comparisons below would prove less.
    ASSERT_NE(tails[0].find("<page>"), std::string::npos);
    ASSERT_NE(tails[0].find("caf\xC3\xA9"), std::string::npos);

    // Forward, then back, as preview pages are.
    std::vector<size_t> order;
    // Every 37th state is enough, since each one is followed by a reading of all the rest.
    for (size_t i = 0; i < states.size(); i += 37)
        order.push_back(i);
    // The size is taken once, before anything is added, so the list is mirrored: 0, 37, 74 becomes
    // 0, 37, 74, 74, 37, 0. The state at the end is added after that.
    for (size_t i = order.size(); i-- > 0;)
        order.push_back(order[i]);
    order.push_back(states.size() - 1);
    for (size_t i : order) {
        SCOPED_TRACE(i);
        // Tokens has run the reader to its end in the round before, so each SetState must also
        // bring back a reader that is exhausted.
        rtf.SetState(&states[i]);
        EXPECT_EQ(Tokens(rtf), tails[i]);
    }
}

} // namespace
