// Conversions between an edit control's widget text and its Win32 text.
#include "win/detail/EditText_p.h"

namespace tlv::win::detail {
namespace {

// Bytes the widget character at i stands for in the Win32 text, and how many UTF-16 units it has.
int BytesAt(const QString& text, int i, EditLines lines, int* units)
{
    const char16_t c = text[i].unicode();
    *units = 1;
    // A line break is one widget character, but ToWin32Text writes it as two bytes, CR and LF, for
    // a multi-line edit.
    if (c == '\n')
        return lines == EditLines::Multi ? 2 : 1;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    // A surrogate pair is one character of four UTF-8 bytes, so the callers must step over both
    // units.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *units = 2;
        return 4;
    }
    return 3;
}

} // namespace

std::string ToWin32Text(const QString& text, EditLines lines)
{
    QString t = text;
    if (lines == EditLines::Multi)
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toStdString();
}

QString FromWin32Text(std::string_view text, EditLines lines)
{
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (lines == EditLines::Multi) {
        // Pairs are replaced first; otherwise the CR of each pair would turn into a second line
        // break.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return t;
}

int ToByteOffset(const QString& text, int pos, EditLines lines)
{
    int bytes = 0;
    int units = 1;
    // A pos between the halves of a surrogate pair counts the whole pair.
    for (int i = 0; i < text.size() && i < pos; i += units)
        bytes += BytesAt(text, i, lines, &units);
    return bytes;
}

int FromByteOffset(const QString& text, int offset, EditLines lines)
{
    // A negative offset means the end of the text.
    if (offset < 0)
        return static_cast<int>(text.size());
    int bytes = 0;
    int units = 1;
    for (int i = 0; i < text.size(); i += units) {
        int n = BytesAt(text, i, lines, &units);
        // An offset inside a character gives that character's start. In a multi-line "a\nb",
        // offsets 1 and 2 both give position 1, and offset 3 gives 2.
        if (offset < bytes + n)
            return i;
        bytes += n;
    }
    return static_cast<int>(text.size());
}

} // namespace tlv::win::detail
