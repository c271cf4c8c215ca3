// The fixture of the tab control and page host tests: the controls' fixture with the application's
// tab corners and the "Tab" class registered, and a builder of dialog templates registered as
// resources of their own ids.
#pragma once

#include "ControlsTestSupport.h"
#include "controls/TAB.h"
#include "win/ResourceTable.h"

#include <deque>
#include <string>
#include <vector>

// Reaches the tab control's state and geometry.
struct CTabTestAccess {
    static int CyTab(CTab& tab) { return tab.m_cyTab; }
    static HFONT Font(CTab& tab) { return tab.m_hFont; }
    static CRect TabRect(CTab& tab, int nIndex)
    {
        CRect rc;
        tab.GetTabRect(nIndex, &rc);
        return rc;
    }
};

// A binary dialog template: the header (with DS_SETFONT when a face is given), then items on
// 4-byte boundaries with class ordinals or names and optional creation data.
class CTemplateBytes {
public:
    CTemplateBytes(DWORD dwStyle, short cx, short cy, const char* pszFace = nullptr)
    {
        DWord(dwStyle | (pszFace ? DS_SETFONT : 0));
        DWord(0);
        Word(0); // the item count, counted by Item
        for (short s : { short(0), short(0), cx, cy })
            Word(WORD(s));
        Word(0); // no menu
        Word(0); // the standard class
        Text("");
        if (pszFace) {
            Word(8);
            Text(pszFace);
        }
    }
    // pszClass: a class name, or null for the ordinal wOrdinal (0x80 button ... 0x85 combo box).
    CTemplateBytes& Item(WORD wOrdinal, const char* pszClass, WORD wID, DWORD dwStyle, short x, short y,
        short cx, short cy, const char* pszText = "", std::vector<WORD> creationData = {})
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        DWord(dwStyle | WS_CHILD | WS_VISIBLE);
        DWord(0);
        for (short s : { x, y, cx, cy })
            Word(WORD(s));
        Word(wID);
        if (pszClass) {
            Text(pszClass);
        } else {
            Word(0xFFFF);
            Word(wOrdinal);
        }
        Text(pszText);
        // The creation-data word: its low byte counts the words that follow.
        Word(WORD(creationData.size()));
        for (WORD w : creationData)
            Word(w);
        ++m_cItems;
        m_bytes[8] = BYTE(m_cItems & 0xFF);
        m_bytes[9] = BYTE(m_cItems >> 8);
        return *this;
    }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    std::vector<BYTE> Truncated(size_t cb) const
    {
        return std::vector<BYTE>(m_bytes.begin(), m_bytes.begin() + cb);
    }

private:
    void Word(WORD w)
    {
        m_bytes.push_back(BYTE(w & 0xFF));
        m_bytes.push_back(BYTE(w >> 8));
    }
    void DWord(DWORD dw)
    {
        Word(WORD(dw & 0xFFFF));
        Word(WORD(dw >> 16));
    }
    void Text(const char* psz)
    {
        for (; *psz; ++psz)
            Word(static_cast<unsigned char>(*psz));
        Word(0);
    }
    std::vector<BYTE> m_bytes;
    WORD m_cItems = 0;
};

class TabTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_TRUE(CTab::RegisterControlClass());
        CClientDC dc(&m_parent);
        theApp.m_tbmCorners.SetResourceID(IDB_CORNERS);
        CBrush* pbrFace = CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNFACE));
        if (!theApp.m_tbmCorners.GetSafeHandle()) {
            ASSERT_TRUE(theApp.m_tbmCorners.Prepare(&dc, pbrFace, pbrFace));
        }
    }

    // A "Tab" child of the parent with the given captions and the dialog font.
    CTab* MakeTab(const std::vector<const char*>& captions, CRect rc = CRect(0, 0, 300, 200), UINT nID = 1019)
    {
        HWND hWnd = ::CreateWindowEx(0, "Tab", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rc.left, rc.top,
            rc.Width(), rc.Height(), m_parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
            AfxGetInstanceHandle(), nullptr);
        EXPECT_NE(hWnd, nullptr);
        auto* pTab = dynamic_cast<CTab*>(CWnd::FromHandlePermanent(hWnd));
        EXPECT_NE(pTab, nullptr);
        if (!pTab)
            return nullptr;
        pTab->SetFont(theApp.GetDialogFont(), FALSE);
        for (const char* psz : captions)
            pTab->AddString(psz);
        return pTab;
    }

    // The selection-change commands the parent got since the last call.
    int TakeSelChanges(CTab* pTab)
    {
        int c = 0;
        for (const SParentMsg& m : m_parent.m_log)
            if (m.message == WM_COMMAND && m.wParam == MAKEWPARAM(pTab->GetDlgCtrlID(), 1)
                && m.lParam == reinterpret_cast<LPARAM>(pTab->m_hWnd))
                ++c;
        m_parent.m_log.clear();
        return c;
    }
};

// Registers dialog templates as resources of the ids given, for the page hosts to load. The bytes
// live for the whole run, as the resource tables require.
inline void RegisterTestTemplate(WORD wID, std::vector<BYTE> bytes)
{
    static std::deque<std::vector<BYTE>> s_keep;
    static std::deque<tlv::win::ResourceEntry> s_entries;
    s_keep.push_back(std::move(bytes));
    s_entries.push_back({ WORD(5) /* RT_DIALOG */, wID, s_keep.back().data(), DWORD(s_keep.back().size()) });
    tlv::win::RegisterResourceTable(&s_entries.back(), 1);
}
