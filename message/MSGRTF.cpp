// CMessageDoc's rendering of the message as RTF for printing: the fixed prologue, the four heading
// lines, the body and the epilogue, each piece written to the stream with one Write.
#include "message/MSGRTF.h"

#include "app/heron.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"
#include "message/MSGDOC.h"
#include "resource.h"

#include <cstring>

namespace {

// Builds an RTF document in a stream from a message: prologue, From, To, Cc and Subject lines, a
// blank line, the body and a closing brace. TextizeMessage sets the order and stops at the first
// failed write. WriteHeading, WriteRecipients and WriteBody fetch the values and pass them through
// RtfFromText before writing, so that a brace or backslash in a name cannot break the document's
// structure. The prologue opens a group that stays open until the epilogue closes it.
constexpr char szPrologue[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\r\n"
                              "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
                              "\\pard\\plain\\f0\\fs20 ";
// The blank ends the control word and is swallowed by the reader; without it, text that follows
// would be read as part of the word.
constexpr char szPar[] = "\\par ";
constexpr char szBold[] = "\\b ";
constexpr char szPlainTab[] = "\\plain \\tab ";
constexpr char szSeparator[] = "; ";
constexpr char szEpilogue[] = "}\r\n";

HRESULT WriteBytes(IStream* pstm, const char* pv, size_t cb)
{
    return pstm->Write(pv, static_cast<ULONG>(cb), nullptr);
}

// One literal piece, without its terminating zero.
template<size_t N> HRESULT WritePiece(IStream* pstm, const char (&sz)[N])
{
    // N counts the array's terminating zero, so N - 1 bytes are written.
    return WriteBytes(pstm, sz, N - 1);
}

HRESULT WriteString(IStream* pstm, const CString& str)
{
    if (str.IsEmpty())
        return S_OK;
    return WriteBytes(pstm, str, static_cast<size_t>(str.GetLength()));
}

// The code point of the UTF-8 sequence at psz and its length in *pcb (out); 0 in *pcb when the
// bytes there are not a valid sequence (overlong forms and surrogates included).
ULONG DecodeUtf8(const unsigned char* pb, int* pcb)
{
    *pcb = 0;
    const unsigned char b = pb[0];
    int cbMore = 0;
    ULONG ul = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        cbMore = 1;
        ul = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        cbMore = 2;
        ul = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        cbMore = 3;
        ul = b & 0x07;
    } else {
        return 0;
    }
    // A terminating zero fails the continuation test, so a sequence cut off by the end of the
    // string is not read past it. Example: E2 82 AC starts as 2, becomes (2 << 6) | 2 = 130, then
    // (130 << 6) | 0x2C = 8364, the euro sign.
    for (int i = 1; i <= cbMore; ++i) {
        if ((pb[i] & 0xC0) != 0x80)
            return 0;
        ul = (ul << 6) | (pb[i] & 0x3F);
    }
    // Two-byte overlong forms are already excluded by starting at 0xC2. Here E0 80 80 fails
    // because it gives 0, and F4 90 80 80 because it gives 0x110000.
    if ((cbMore == 2 && ul < 0x800) || (cbMore == 3 && ul < 0x10000) || ul > 0x10FFFF
        || (ul >= 0xD800 && ul <= 0xDFFF))
        return 0;
    *pcb = cbMore + 1;
    return ul;
}

void AppendUnicode(CString* pstr, unsigned uCodeUnit)
{
    char sz[16];
    ::wsprintf(sz, "\\u%d?", int(static_cast<short>(uCodeUnit)));
    *pstr += sz;
}

} // namespace

// Walks the bytes once, advancing past what each branch handled. A null psz gives an empty string.
CString RtfFromText(LPCSTR psz)
{
    CString str;
    if (!psz)
        return str;
    const auto* pb = reinterpret_cast<const unsigned char*>(psz);
    while (*pb) {
        const unsigned char b = *pb;
        if (b == '\\' || b == '{' || b == '}') {
            str += '\\';
            str += char(b);
            ++pb;
        } else if (b == '\r' || b == '\n') {
            str += szPar;
            // CR LF is taken as a pair, otherwise one line break would give two paragraphs.
            pb += b == '\r' && pb[1] == '\n' ? 2 : 1;
        } else if (b == '\t') {
            str += "\\tab ";
            ++pb;
        } else if (b < 0x20 || b == 0x7F) {
            ++pb;
        } else if (b < 0x80) {
            str += char(b);
            ++pb;
        } else {
            int cb = 0;
            const ULONG ul = DecodeUtf8(pb, &cb);
            // Just this one byte is written as hex, and decoding resumes at the next, so a bad
            // byte does not swallow valid text after it.
            if (cb == 0) {
                char sz[8];
                ::wsprintf(sz, "\\'%02x", unsigned(b));
                str += sz;
                ++pb;
            } else if (ul > 0xFFFF) {
                AppendUnicode(&str, 0xD800 + ((ul - 0x10000) >> 10));
                AppendUnicode(&str, 0xDC00 + ((ul - 0x10000) & 0x3FF));
                pb += cb;
            } else {
                AppendUnicode(&str, unsigned(ul));
                pb += cb;
            }
        }
    }
    return str;
}

HRESULT CMessageDoc::TextizeMessage(IStream* pstm)
{
    // Writing starts at the beginning of the stream, wherever its position was. A failure later on
    // leaves the pieces written so far in the stream.
    LARGE_INTEGER liStart {};
    HRESULT hr = pstm->Seek(liStart, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) {
        TraceMapiResult("Seek", hr);
        return hr;
    }
    if (FAILED(hr = WritePiece(pstm, szPrologue)))
        return hr;
    if (FAILED(hr = WriteHeading(IDS_LABEL_FROM, PR_SENDER_NAME, pstm)))
        return hr;
    if (FAILED(hr = WritePiece(pstm, szPar)))
        return hr;
    // Tag 0 writes the label alone; the names come from the recipient table in the next step.
    if (FAILED(hr = WriteHeading(IDS_LABEL_TO, 0, pstm)))
        return hr;
    if (FAILED(hr = WriteRecipients(MAPI_TO, pstm)))
        return hr;
    if (FAILED(hr = WritePiece(pstm, szPar)))
        return hr;
    if (FAILED(hr = WriteHeading(IDS_LABEL_CC, 0, pstm)))
        return hr;
    if (FAILED(hr = WriteRecipients(MAPI_CC, pstm)))
        return hr;
    if (FAILED(hr = WritePiece(pstm, szPar)))
        return hr;
    if (FAILED(hr = WriteHeading(IDS_LABEL_SUBJECT, PR_SUBJECT, pstm)))
        return hr;
    // The first ends the subject line, the second leaves a blank line before the body.
    if (FAILED(hr = WritePiece(pstm, szPar)) || FAILED(hr = WritePiece(pstm, szPar)))
        return hr;
    if (FAILED(hr = WriteBody(pstm)))
        return hr;
    if (FAILED(hr = WritePiece(pstm, szEpilogue)))
        return hr;
    return S_OK;
}

HRESULT CMessageDoc::WriteHeading(UINT nID, ULONG ulPropTag, IStream* pstm)
{
    HRESULT hr = WritePiece(pstm, szBold);
    if (FAILED(hr))
        return hr;
    CString strLabel;
    strLabel.LoadString(nID);
    if (FAILED(hr = WriteString(pstm, strLabel)))
        return hr;
    if (FAILED(hr = WritePiece(pstm, szPlainTab)))
        return hr;
    if (ulPropTag == 0)
        return S_OK;
    CString strValue;
    // A property that cannot be read leaves the label with nothing after it and does not stop the
    // printing.
    if (FAILED(GetStringProp(ulPropTag, &strValue)))
        return S_OK;
    return WriteString(pstm, RtfFromText(strValue));
}

HRESULT CMessageDoc::WriteRecipients(ULONG ulType, IStream* pstm)
{
    LPMAPITABLE ptbl = nullptr;
    HRESULT hr = m_pMsg->GetRecipientTable(0, &ptbl);
    if (FAILED(hr))
        return hr;
    ULONG cRows = 0;
    if (FAILED(hr = ptbl->GetRowCount(0, &cRows))) {
        ptbl->Release();
        return hr;
    }
    // The column order fixes the places used below: type in pval[0], name in pval[1]. MAPI marks a
    // missing value by an error type in its tag, which is why the full tags are compared before
    // the values are used.
    SizedSPropTagArray(2, tagaCols) = { 2, { PR_RECIPIENT_TYPE, PR_DISPLAY_NAME } };
    if (FAILED(hr = ptbl->SetColumns(LPSPROPTAGARRAY_OF(tagaCols), 0))) {
        TraceMapiResult("SetColumns", hr);
        ptbl->Release();
        return hr;
    }
    BOOL fFirst = TRUE;
    for (ULONG i = 0; i < cRows; ++i) {
        if (FAILED(hr = ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(i), nullptr))) {
            TraceMapiResult("SeekRow", hr);
            ptbl->Release();
            return hr;
        }
        LPSRowSet prws = nullptr;
        if (FAILED(hr = ptbl->QueryRows(1, 0, &prws))) {
            TraceMapiResult("QueryRows", hr);
            ptbl->Release();
            return hr;
        }
        if (prws && prws->cRows == 1 && prws->aRow[0].cValues >= 2) {
            const SPropValue* pval = prws->aRow[0].lpProps;
            if (pval[0].ulPropTag == PR_RECIPIENT_TYPE && ULONG(pval[0].Value.l) == ulType) {
                // The separator goes before a name, never after the last: two matches give "Ann;
                // Bob".
                if (!fFirst)
                    hr = WritePiece(pstm, szSeparator);
                fFirst = FALSE;
                if (SUCCEEDED(hr) && pval[1].ulPropTag == PR_DISPLAY_NAME)
                    hr = WriteString(pstm, RtfFromText(pval[1].Value.lpszA));
                // The row set and the table are both still held here, so both are freed before
                // leaving.
                if (FAILED(hr)) {
                    FreeRowSet(prws);
                    ptbl->Release();
                    return hr;
                }
            }
        }
        if (prws)
            FreeRowSet(prws);
    }
    ptbl->Release();
    return S_OK;
}

HRESULT CMessageDoc::WriteBody(IStream* pstm)
{
    CString strBody;
    // A message without a readable body still prints its headings.
    if (FAILED(GetStringProp(PR_BODY, &strBody)))
        return S_OK;
    return WriteString(pstm, RtfFromText(strBody));
}
