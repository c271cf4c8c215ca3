// Conversions between an edit control's widget text (UTF-16, "\n" between lines) and its Win32
// text (UTF-8, "\r\n" between the lines of a multi-line edit), for text and for positions, whose
// Win32 form is a byte offset. Private.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tlv::win::detail {

enum class EditLines { Single, Multi };

std::string ToWin32Text(const QString& text, EditLines lines);
// Multi-line: "\r\n" and lone "\r" become "\n". Invalid UTF-8 becomes replacement characters.
QString FromWin32Text(std::string_view text, EditLines lines);

// The byte offset in the Win32 text of widget position pos (clamped to the text).
int ToByteOffset(const QString& text, int pos, EditLines lines);
// The widget position of a byte offset; an offset inside a character (or between "\r" and "\n")
// means the start of that character, one past the end or negative means the end.
int FromByteOffset(const QString& text, int offset, EditLines lines);

} // namespace tlv::win::detail
