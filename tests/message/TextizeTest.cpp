// The message rendered as RTF for printing: the exact pieces written for a full message and for
// one without any value, a failing write ending the rendering, and text written as RTF (escapes,
// line breaks, tabs, characters beyond ASCII) read back unchanged by the RTF reader.
#include "MessageFixture.h"
#include "message/MSGRTF.h"
#include "message/RTF.h"
#include "streams/STREAM.h"

#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A stream that keeps every Write as one piece and can fail the write of piece m_iFail.
class CRecordingStream final : public IStream {
public:
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    // Only counts and never deletes, because the tests keep the stream on the stack.
    STDMETHODIMP_(ULONG) Release() override { return --m_cRef; }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcb) override
    {
        // The number of pieces kept so far is the index of the piece now arriving. With m_iFail at
        // 3, pieces 0 to 2 are stored and the fourth write fails, storing nothing.
        if (int(m_astrPieces.size()) == m_iFail)
            return STG_E_MEDIUMFULL;
        m_astrPieces.emplace_back(static_cast<const char*>(pv), cb);
        if (pcb)
            *pcb = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER l, DWORD o, ULARGE_INTEGER* p) override
    {
        // Offset and origin are kept so that a test can check where the rendering started.
        m_aSeeks.push_back({ l.QuadPart, o });
        if (p)
            p->QuadPart = 0;
        return S_OK;
    }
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

    // The pieces joined, for tests that care about the text and not about how it was split into
    // writes.
    std::string Bytes() const
    {
        std::string str;
        for (const std::string& s : m_astrPieces)
            str += s;
        return str;
    }

    Strings m_astrPieces;
    std::vector<std::pair<LONGLONG, DWORD>> m_aSeeks;
    // -1 equals no piece count, so by default no write fails.
    int m_iFail = -1;
    ULONG m_cRef = 1;
};

// The final space ends the control word \fs20 and is not part of the text.
const std::string strPrologue = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\r\n"
                                "{\\colortbl;\\red0\\green0\\blue0;}\r\n\\pard\\plain\\f0\\fs20 ";

class TextizeTest : public MessageTest {
protected:
    // A document on a new message with these values and recipients (not saved).
    void Open(std::vector<SPropValue> values, const std::vector<SNewRecip>& recips)
    {
        IMessage* pMsg = NewMessage(std::move(values), false);
        AddRecips(pMsg, recips);
        m_doc.m_pMsg = pMsg;
    }
    // Used without a frame or view: the rendering needs only the document and its message.
    CMessageDoc m_doc;
};

TEST_F(TextizeTest, AFullMessageGivesItsHeadingLinesAndBodyPieceByPiece)
{
    // The recipients are mixed on purpose. Ann and Bob must come together under To although others
    // stand between them, and Dave, a Bcc recipient, must not appear at all.
    Open({ StringValue(PR_SENDER_NAME, "Ann Smith"), StringValue(PR_SUBJECT, "Budget {Q1} \\ draft"),
             StringValue(PR_BODY, "Line one\r\nLine two") },
        { { MAPI_TO, "Ann", {} }, { MAPI_BCC, "Dave", {} }, { MAPI_CC, "Carol", {} },
            { MAPI_TO, "Bob", {} } });
    CRecordingStream stm;
    ASSERT_EQ(m_doc.TextizeMessage(&stm), S_OK);

    // One seek, to the start of the stream, whatever position the caller left it at.
    EXPECT_EQ(stm.m_aSeeks, (std::vector<std::pair<LONGLONG, DWORD>> { { 0, STREAM_SEEK_SET } }));
    EXPECT_EQ(strPrologue.size(), 99u);
    // Separators and line ends are writes of their own, while a value is a single write with its
    // escapes and line breaks already converted.
    EXPECT_EQ(stm.m_astrPieces,
        (Strings { strPrologue, "\\b ", "From:", "\\plain \\tab ", "Ann Smith", "\\par ", "\\b ",
            "To:", "\\plain \\tab ", "Ann", "; ", "Bob", "\\par ", "\\b ", "Cc:", "\\plain \\tab ", "Carol",
            "\\par ", "\\b ", "Subject:", "\\plain \\tab ", "Budget \\{Q1\\} \\\\ draft", "\\par ", "\\par ",
            "Line one\\par Line two", "}\r\n" }));
    EXPECT_EQ(stm.Bytes(),
        strPrologue
            + "\\b From:\\plain \\tab Ann Smith\\par \\b To:\\plain \\tab Ann; Bob\\par \\b Cc:\\plain \\tab "
              "Carol\\par \\b Subject:\\plain \\tab Budget \\{Q1\\} \\\\ draft\\par \\par Line one\\par Line "
              "two}\r\n");
}

TEST_F(TextizeTest, AMessageWithoutValuesStillGivesTheFourLabels)
{
    // A recipient without a name gives nothing but still counts for the separator.
    Open({}, {});
    CRecordingStream stm;
    // Absent properties are no error: each label stands alone, and the empty line before the body
    // is still written.
    ASSERT_EQ(m_doc.TextizeMessage(&stm), S_OK);
    EXPECT_EQ(stm.Bytes(),
        strPrologue
            + "\\b From:\\plain \\tab \\par \\b To:\\plain \\tab \\par \\b Cc:\\plain \\tab \\par "
              "\\b Subject:\\plain \\tab \\par \\par }\r\n");
}

TEST_F(TextizeTest, ARecipientWithoutANameStillTakesASeparator)
{
    IMessage* pMsg = NewMessage({}, false);
    SPropValue val {};
    val.ulPropTag = PR_RECIPIENT_TYPE;
    val.Value.l = MAPI_TO;
    ADRLIST al {};
    al.cEntries = 1;
    // The row carries its type and no name. It is added before Bob so that his separator shows it
    // was counted.
    al.aEntries[0].cValues = 1;
    al.aEntries[0].rgPropVals = &val;
    ASSERT_EQ(pMsg->ModifyRecipients(MODRECIP_ADD, &al), S_OK);
    AddRecips(pMsg, { { MAPI_TO, "Bob", {} } });
    m_doc.m_pMsg = pMsg;
    CRecordingStream stm;
    // Called directly, which leaves the heading and prologue out of the result.
    ASSERT_EQ(m_doc.WriteRecipients(MAPI_TO, &stm), S_OK);
    EXPECT_EQ(stm.Bytes(), "; Bob");
}

TEST_F(TextizeTest, AFailingWriteEndsTheRenderingWithItsStatus)
{
    // There is no Cc recipient and no subject, and an absent value makes no write. That puts the
    // body at index 22 and the epilogue at 23.
    Open({ StringValue(PR_SENDER_NAME, "Ann Smith"), StringValue(PR_BODY, "Body") },
        { { MAPI_TO, "Ann", {} }, { MAPI_TO, "Bob", {} } });
    // The prologue, a heading line's "\plain \tab ", the separator before Bob, the body and the
    // epilogue (of 24 pieces).
    for (int iFail : { 0, 3, 10, 22, 23 }) {
        SCOPED_TRACE(iFail);
        CRecordingStream stm;
        stm.m_iFail = iFail;
        EXPECT_EQ(m_doc.TextizeMessage(&stm), STG_E_MEDIUMFULL);
        // Exactly iFail pieces were stored, so the rendering got as far as the intended write.
        EXPECT_EQ(int(stm.m_astrPieces.size()), iFail);
    }
}

// Text into RTF, and the reader's characters from it.
TEST_F(TextizeTest, TextIsWrittenAsRtfAndReadsBackUnchanged)
{
    struct Case {
        const char* name;
        const char* text;
        const char* rtf;
        const char* read; // what the reader gives back: line breaks as '\n'
    };
    const Case cases[] = {
        { "plain", "Ann Smith", "Ann Smith", "Ann Smith" },
        { "specials", "a\\b{c}d", "a\\\\b\\{c\\}d", "a\\b{c}d" },
        { "line breaks", "one\r\ntwo\nthree\rfour", "one\\par two\\par three\\par four",
            "one\ntwo\nthree\nfour" },
        { "empty lines", "a\r\n\r\nb", "a\\par \\par b", "a\n\nb" },
        { "tab", "x\ty", "x\\tab y", "x\ty" },
        { "control words in the text", "\\par\\b", "\\\\par\\\\b", "\\par\\b" },
        { "Latin-1", "caf\xC3\xA9", "caf\\u233?", "caf\xC3\xA9" },
        { "beyond 0x7FFF", "\xEF\xBF\xBD\xE2\x82\xAC", "\\u-3?\\u8364?", "\xEF\xBF\xBD\xE2\x82\xAC" },
        { "beyond U+FFFF", "\xF0\x9F\x98\x80!", "\\u-10179?\\u-8704?!", "\xF0\x9F\x98\x80!" },
        { "a digit after a character",
            "\xC3\xA9"
            "1",
            "\\u233?1",
            "\xC3\xA9"
            "1" },
        { "not UTF-8",
            "a\xFF"
            "b\xC3",
            "a\\'ffb\\'c3",
            "a\xC3\xBF"
            "b\xC3\x83" },
        { "control characters",
            "a\x01\x7F"
            "b",
            "ab", "ab" },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPath = dir.filePath("text.rtf").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString strRtf = RtfFromText(c.text);
        EXPECT_EQ(std::string(strRtf), c.rtf);

        IStream* pstm = nullptr;
        ASSERT_EQ(OpenFileStream(strPath.c_str(), 0x1012, &pstm), S_OK);
        // The header turns the fragment into a document. The space after \ansi ends that control
        // word, so it does not show up in the text read back.
        const std::string strDoc = "{\\rtf1\\ansi " + std::string(strRtf) + "}";
        ASSERT_EQ(pstm->Write(strDoc.data(), ULONG(strDoc.size()), nullptr), S_OK);
        CRichTextReader rtf;
        // Nothing rewinds the stream after the write, so the test also relies on Initialize
        // reading from the start.
        ASSERT_EQ(rtf.Initialize(pstm), S_OK);
        std::string strRead;
        // Only character tokens are collected. Line breaks and tabs arrive as characters too,
        // which is why \par is expected as '\n'.
        while (rtf.GetNext())
            if (rtf.m_nType == rtfChar)
                strRead += rtf.m_ch;
        EXPECT_EQ(strRead, c.read);
        // Released in each round, because the next one opens the same path again.
        pstm->Release();
    }
}

} // namespace
