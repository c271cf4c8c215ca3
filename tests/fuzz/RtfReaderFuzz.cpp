// libFuzzer target for the RTF reader: any bytes must read to an end in bounded steps, the text
// must be valid UTF-8 without control characters other than tab and line feed, the group stack
// must stay within its five entries, and a state taken anywhere must restore to the same tokens.
#include "message/RTF.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A read-only stream over the fuzzer's bytes.
class CBytesStream final : public IStream {
public:
    CBytesStream(const std::uint8_t* pb, std::size_t cb)
        : m_pb(pb)
        , m_cb(cb)
    {
    }
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override { return --m_cRef; }
    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        std::size_t cbLeft = m_ib < m_cb ? m_cb - m_ib : 0;
        std::size_t n = cb < cbLeft ? cb : cbLeft;
        if (n)
            std::memcpy(pv, m_pb + m_ib, n);
        m_ib += n;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD dwOrigin, ULARGE_INTEGER* pNew) override
    {
        if (dwOrigin != STREAM_SEEK_SET || move.QuadPart < 0)
            return E_NOTIMPL;
        m_ib = static_cast<std::size_t>(move.QuadPart);
        if (pNew)
            pNew->QuadPart = m_ib;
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

private:
    const std::uint8_t* m_pb;
    std::size_t m_cb;
    std::size_t m_ib = 0;
    ULONG m_cRef = 1;
};

// Every token from the reader's present place to the end, one entry per token.
std::vector<std::string> ReadToEnd(
    CRichTextReader& rtf, std::size_t cbInput, std::vector<SRichTextState>* pStates)
{
    std::vector<std::string> tokens;
    for (;;) {
        if (pStates) {
            pStates->emplace_back();
            rtf.GetState(&pStates->back());
        }
        WORD w = rtf.GetNext();
        if (w == 0)
            break;
        Check((w & ~(rtfToken | rtfFlush)) == 0 && (w & rtfToken));
        Check(rtf.State().m_cSaved >= 0 && rtf.State().m_cSaved <= 5);
        // A character is its flush mark and its byte; a page break is one letter.
        std::string token;
        if (rtf.m_nType == rtfSpecial) {
            Check(rtf.m_sp == spPageBreak);
            token = { (w & rtfFlush) ? 'P' : 'p' };
        } else {
            Check(rtf.m_nType == rtfChar);
            token = { (w & rtfFlush) ? '|' : '-', rtf.m_ch };
        }
        tokens.push_back(token);
        // Each byte of input gives at most four bytes of text (one character of UTF-8).
        Check(tokens.size() <= 4 * cbInput + 4);
    }
    return tokens;
}

// The text must be UTF-8 of printable characters, tabs and line feeds.
void CheckText(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const std::string& t : tokens)
        if (t.size() == 2)
            text += t[1];
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t cch = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        Check(b < 0x80 || (b >= 0xC2 && b <= 0xF4));
        Check(i + cch <= text.size());
        std::uint32_t ul = cch == 1 ? b : b & (0x7F >> cch);
        for (std::size_t k = 1; k < cch; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            Check((c & 0xC0) == 0x80);
            ul = (ul << 6) | (c & 0x3F);
        }
        Check(ul == '\t' || ul == '\n' || (ul >= 0x20 && ul != 0x7F && (ul < 0x80 || ul >= 0xA0)));
        Check(ul <= 0x10FFFF && (ul < 0xD800 || ul > 0xDFFF));
        Check(cch == 1 || ul >= (cch == 2 ? 0x80u : cch == 3 ? 0x800u : 0x10000u));
        i += cch;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CBytesStream stream(data, size);
    CRichTextReader rtf;
    Check(rtf.Initialize(&stream) == S_OK);
    std::vector<SRichTextState> states;
    std::vector<std::string> tokens = ReadToEnd(rtf, size, &states);
    CheckText(tokens);
    Check(rtf.GetNext() == 0);

    // A state restored gives the tokens that followed it the first time: a few places spread over
    // the text, taken back to front.
    for (std::size_t k = 0; k < 4 && !states.empty(); ++k) {
        std::size_t i = (states.size() - 1) * (3 - k) / 3;
        rtf.SetState(&states[i]);
        std::vector<std::string> again = ReadToEnd(rtf, size, nullptr);
        Check(again.size() == tokens.size() - i);
        for (std::size_t j = 0; j < again.size(); ++j)
            Check(again[j] == tokens[i + j]);
    }
    return 0;
}
