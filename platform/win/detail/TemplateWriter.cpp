// The in-memory dialog template writer of the layer's own dialogs.
#include "win/detail/TemplateWriter_p.h"

#include "win/Styles.h"

#include <cstring>

namespace tlv::win::detail {

TemplateWriter::TemplateWriter(
    DWORD style, short cx, short cy, const std::string& caption, WORD pointSize, const std::string& face)
{
    DLGTEMPLATE header { DWORD(style | DS_SETFONT), 0, 0, 0, 0, cx, cy };
    m_words.resize(sizeof header / sizeof(WORD));
    std::memcpy(m_words.data(), &header, sizeof header);
    Word(0); // no menu
    Word(0); // the dialog class
    Text(caption);
    Word(pointSize);
    Text(face);
}

TemplateWriter& TemplateWriter::Item(
    Class cls, WORD id, DWORD style, short x, short y, short cx, short cy, const std::string& text)
{
    Align();
    DLGITEMTEMPLATE item { DWORD(style | WS_CHILD | WS_VISIBLE), 0, x, y, cx, cy, id };
    const size_t at = m_words.size();
    m_words.resize(at + sizeof item / sizeof(WORD));
    std::memcpy(m_words.data() + at, &item, sizeof item);
    Word(0xFFFF);
    Word(cls);
    Text(text);
    Word(0); // no creation data
    auto* header = reinterpret_cast<DLGTEMPLATE*>(m_words.data());
    ++header->cdit;
    return *this;
}

void TemplateWriter::Text(const std::string& text)
{
    for (unsigned char c : text)
        Word(c);
    Word(0);
}

void TemplateWriter::Align()
{
    // Items start on DWORD boundaries; the vector's storage is at least DWORD-aligned.
    if (m_words.size() % 2)
        Word(0);
}

} // namespace tlv::win::detail
