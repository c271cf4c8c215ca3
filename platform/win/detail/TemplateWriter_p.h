// Writes binary dialog templates in memory for the layer's own dialogs: the fixed header with
// DS_SETFONT, then items on 4-byte boundaries with class ordinals and texts. Private.
#pragma once

#include "win/Dialog.h"

#include <string>
#include <vector>

namespace tlv::win::detail {

class TemplateWriter {
public:
    // Class ordinals of the standard controls.
    enum Class : WORD { Button = 0x80, Edit = 0x81, Static = 0x82, ListBox = 0x83, ComboBox = 0x85 };

    TemplateWriter(
        DWORD style, short cx, short cy, const std::string& caption, WORD pointSize, const std::string& face);
    // A visible child control (WS_CHILD | WS_VISIBLE are added).
    TemplateWriter& Item(Class cls, WORD id, DWORD style, short x, short y, short cx, short cy,
        const std::string& text = std::string());
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

private:
    void Word(WORD w) { m_words.push_back(w); }
    void Text(const std::string& text);
    void Align();
    std::vector<WORD> m_words; // templates are sequences of 16-bit words
};

} // namespace tlv::win::detail
