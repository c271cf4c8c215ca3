// CDialogPage: reading a page's dialog template and creating its controls in the host, and
// showing and hiding them when the host switches pages.
#include "controls/DIALOGPG.h"

#include <cstring>
#include <new>
#include <string>

IMPLEMENT_DYNAMIC(CDialogPage, CObject)

namespace {

// The predefined classes of a template's class ordinals, by the ordinal's low four bits.
const char* const s_aszClasses[] = { "Button", "Edit", "Static", "Listbox", "Scrollbar", "Combobox" };

// Reads a dialog template's words within its size; every read past the end fails the template.
class CTemplateReader {
public:
    CTemplateReader(const BYTE* pb, DWORD cb)
        : m_pb(pb)
        , m_cb(cb)
    {
    }
    bool Ok() const { return m_fOk; }
    DWORD Pos() const { return m_pos; }
    WORD Word()
    {
        if (!Need(2))
            return 0;
        WORD w = WORD(m_pb[m_pos] | (m_pb[m_pos + 1] << 8));
        m_pos += 2;
        return w;
    }
    DWORD DWord()
    {
        DWORD lo = Word();
        DWORD hi = Word();
        return lo | (hi << 16);
    }
    void Skip(DWORD cb)
    {
        if (Need(cb))
            m_pos += cb;
    }
    void AlignDWord()
    {
        DWORD aligned = (m_pos + 3) & ~DWORD(3);
        if (aligned <= m_cb)
            m_pos = aligned;
        else
            m_fOk = false;
    }
    // A string of 16-bit characters up to its terminator, narrowed to their low bytes.
    std::string String()
    {
        std::string str;
        for (;;) {
            WORD w = Word();
            if (!m_fOk || w == 0)
                break;
            str += char(w & 0xFF);
        }
        return str;
    }
    // A menu or class field: none (low byte 0), an ordinal (low byte 0xFF and a word) or a string.
    // out *pwOrdinal: the ordinal, or 0 for none or a string.
    std::string NameOrOrdinal(WORD* pwOrdinal)
    {
        *pwOrdinal = 0;
        if (!Need(2))
            return {};
        BYTE bFirst = m_pb[m_pos];
        if (bFirst == 0) {
            m_pos += 2;
            return {};
        }
        if (bFirst == 0xFF) {
            m_pos += 2;
            *pwOrdinal = Word();
            return {};
        }
        return String();
    }

private:
    bool Need(DWORD cb)
    {
        if (!m_fOk || m_pos + cb > m_cb || m_pos + cb < m_pos) {
            m_fOk = false;
            return false;
        }
        return true;
    }
    const BYTE* m_pb;
    DWORD m_cb;
    DWORD m_pos = 0;
    bool m_fOk = true;
};

} // namespace

CDialogPage::CDialogPage(UINT nIDName, UINT nIDTemplate)
    : m_nIDName(nIDName)
    , m_nIDTemplate(nIDTemplate)
{
}

CDialogPage::~CDialogPage()
{
    if (m_hResource)
        ::FreeResource(m_hResource);
    m_hResource = nullptr;
}

CString CDialogPage::GetName() const
{
    CString str;
    str.LoadString(m_nIDName);
    return str;
}

void CDialogPage::DoDataExchange(CDataExchange*) { }

void CDialogPage::ShowControls()
{
    ShowAll(SW_SHOW);
}

void CDialogPage::HideControls()
{
    ShowAll(SW_HIDE);
}

void CDialogPage::ShowAll(int nCmdShow)
{
    for (int i = 0; i < m_ahwndControls.GetSize(); ++i)
        ::ShowWindow(static_cast<HWND>(m_ahwndControls[i]), nCmdShow);
}

BOOL CDialogPage::LoadControls(CWnd* pHost, CPoint ptOffset, CWnd* pWndInsertAfter, CFont* pFont)
{
    ASSERT(pHost && pHost->GetSafeHwnd());
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hrsrc = ::FindResource(hInst, MAKEINTRESOURCE(m_nIDTemplate), RT_DIALOG);
    if (!hrsrc) {
        TRACE("CDialogPage::LoadControls - cannot find resource 0x%08X\n", m_nIDTemplate);
        return FALSE;
    }
    HGLOBAL hResource = ::LoadResource(hInst, hrsrc);
    if (!hResource) {
        TRACE("CDialogPage::LoadControls - cannot load resource 0x%08X\n", m_nIDTemplate);
        return FALSE;
    }
    const auto* pb = static_cast<const BYTE*>(::LockResource(hResource));
    if (!pb) {
        TRACE("CDialogPage::LoadControls - cannot lock resource 0x%08X\n", m_nIDTemplate);
        ::FreeResource(hResource);
        return FALSE;
    }
    m_hResource = hResource;

    // The header: style, extended style, item count, x, y, cx, cy; then menu, class, caption and,
    // with DS_SETFONT, the point size and face (the page's own font is not used).
    CTemplateReader rd(pb, ::SizeofResource(hInst, hrsrc));
    DWORD dwStyle = rd.DWord();
    rd.DWord();
    m_cControls = rd.Word();
    rd.Skip(8);
    WORD wOrdinal = 0;
    rd.NameOrOrdinal(&wOrdinal);
    rd.NameOrOrdinal(&wOrdinal);
    rd.String();
    if (dwStyle & DS_SETFONT) {
        rd.Word();
        rd.String();
    }

    HWND hWndHost = pHost->GetSafeHwnd();
    HWND hWndAfter = pWndInsertAfter ? pWndInsertAfter->GetSafeHwnd() : HWND_TOP;
    for (int i = 0; i < m_cControls && rd.Ok(); ++i) {
        rd.AlignDWord();
        DWORD dwItemStyle = rd.DWord();
        rd.DWord(); // the extended style is not used
        short x = short(rd.Word());
        short y = short(rd.Word());
        short cx = short(rd.Word());
        short cy = short(rd.Word());
        WORD wID = rd.Word();
        std::string strClass = rd.NameOrOrdinal(&wOrdinal);
        if (wOrdinal != 0) {
            unsigned iClass = wOrdinal & 0x0F;
            strClass = iClass < std::size(s_aszClasses) ? s_aszClasses[iClass] : "";
        }
        std::string strTitle = rd.String();
        // The creation-data word: its low byte counts the words of data that follow it.
        DWORD posCreateData = rd.Pos();
        WORD wCreateData = rd.Word();
        if (!rd.Ok())
            break;
        rd.Skip(2 * DWORD(wCreateData & 0xFF));

        CRect rc(x, y, x + cx, y + cy);
        ::MapDialogRect(hWndHost, &rc);
        rc.OffsetRect(ptOffset);
        HWND hWnd = ::CreateWindowEx(0, strClass.c_str(), strTitle.c_str(), dwItemStyle, rc.left, rc.top,
            rc.Width(), rc.Height(), hWndHost, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wID)),
            AfxGetInstanceHandle(), const_cast<BYTE*>(pb + posCreateData));
        if (!hWnd) {
            TRACE("Warning: failed to create dialog page control (%s:%s)\n", strClass.c_str(),
                strTitle.c_str());
            continue;
        }
        // FIXME: Ctl3dSubclassCtl once the 3-D controls calls are in the platform (the toolkit's
        // style already gives the controls the 3-D look).
        ::SetWindowPos(hWnd, hWndAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (pFont)
            ::SendMessage(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
        try {
            m_ahwndControls.Add(hWnd);
        } catch (CMemoryException* e) {
            e->Delete();
            ::DestroyWindow(hWnd);
            continue;
        } catch (const std::bad_alloc&) {
            ::DestroyWindow(hWnd);
            continue;
        }
        hWndAfter = hWnd;
    }
    if (!rd.Ok())
        TRACE("Warning: dialog page template 0x%08X ends early\n", m_nIDTemplate);
    return TRUE;
}
