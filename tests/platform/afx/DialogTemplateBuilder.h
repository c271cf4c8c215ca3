// Builds binary dialog templates in memory for the dialog tests: the fixed header, then items on
// 4-byte boundaries with class ordinals, texts as 16-bit units of UTF-8 bytes, no creation data.
#pragma once

#include "afx/Afx.h"

#include <cstring>
#include <string>
#include <vector>

class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(DWORD style, short cx, short cy, const char* caption)
    {
        DLGTEMPLATE header { static_cast<DWORD>(style | DS_SETFONT), 0, 0, 0, 0, cx, cy };
        Append(&header, sizeof header);
        Word(0); // no menu
        Word(0); // the standard dialog class
        Text(caption);
        Word(8);
        Text("MS Sans Serif");
    }

    // Class ordinals: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo.
    DialogTemplateBuilder& Item(
        WORD classOrdinal, WORD id, DWORD style, short x, short y, short cx, short cy, const char* text = "")
    {
        Align();
        DLGITEMTEMPLATE item { static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE), 0, x, y, cx, cy, id };
        Append(&item, sizeof item);
        Word(0xFFFF);
        Word(classOrdinal);
        Text(text);
        Word(0); // no creation data
        ++Header().cdit;
        return *this;
    }

    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_bytes.data()); }

private:
    DLGTEMPLATE& Header() { return *reinterpret_cast<DLGTEMPLATE*>(m_bytes.data()); }
    void Append(const void* p, size_t n)
    {
        const auto* b = static_cast<const char*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void Word(WORD w) { Append(&w, sizeof w); }
    void Text(const char* text)
    {
        for (const char* p = text; *p; ++p)
            Word(static_cast<unsigned char>(*p));
        Word(0);
    }
    void Align()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    std::vector<char> m_bytes;
};
